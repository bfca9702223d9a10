/*
 * Tests the emulated keyboard that stands in for the real device: its nodes, and how the shipped
 * configuration's identity picks the command node. It also covers the firmware model that takes
 * and answers 8-byte feature reports with report ID 7, and the assignment protocol run through a
 * Rig of fakes against it. In EndToEnd, ExpectAgreement compares the firmware's slot owners in the
 * active profile with the read-back tables and with the keys marked in the picture. Later tests
 * cover the report log file, instances sharing one memory file, and a rack of two keyboards from
 * which a channel picks one and keeps it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "ProtocolFakes.h"
#include "config/AppConfig.h"
#include "device/KeyboardInterface.h"
#include "emulator/EmulatedKeyboard.h"
#include "emulator/EmulatedKeyboardRack.h"
#include "protocol/AssignmentCommands.h"
#include "protocol/FactoryReset.h"
#include "protocol/KeyAssignmentCodec.h"
#include "protocol/LightingCommands.h"
#include "protocol/ProfileCommands.h"
#include "protocol/ReportExchange.h"

using namespace protocol_fakes;

namespace {

using Report = uint8_t[8];

TEST(EmulatedKeyboard, ShippedIdentitySelectsTheCommandCollection) {
    // Two parent_path steps up from the test data folder, then res/config.xml: the shipped
    // configuration, not a test copy.
    const AppConfig config =
        AppConfig::Load((std::filesystem::path(KBDCONF_TEST_DATA).parent_path().parent_path() /
                         "res" / "config.xml")
                            .string());
    ASSERT_EQ(config.identity.vid, 0x1A2C);
    EmulatedKeyboard keyboard{EmulatorLog()};
    std::ostringstream diag;
    const auto found = FindKeyboardInterface(keyboard, config.identity, diag);
    ASSERT_TRUE(found);
    EXPECT_NE(found->pathText.find("&mi_01&col03"), std::string::npos) << found->pathText;
    EXPECT_EQ(found->openPath, EmulatedKeyboard::kCommandNode);
    EXPECT_EQ(keyboard.Enumerate().size(), 4u);

    // The typing-key node has no report 7.
    auto typing = keyboard.OpenPath(EmulatedKeyboard::kTypingKeysNode);
    ASSERT_TRUE(typing);
    uint8_t r[8] = {7, 0xFC, 2};
    // Had it reached the firmware, 0xFC with 2 would make profile 1 active. The typing node
    // answers -1, and profile 0 stays active. A hidraw path that is not one of the emulator's
    // nodes opens nothing.
    EXPECT_EQ(typing->SendFeatureReport(r, 8), -1);
    EXPECT_EQ(keyboard.firmware().activeProfile(), 0);
    EXPECT_FALSE(keyboard.OpenPath("/dev/hidraw0"));
}

TEST(KeyboardFirmware, ReadKeySlotsAnswersTheActiveProfileInFourParts) {
    KeyboardFirmware fw;
    fw.profile(1).macros[0].owner = 0x3A;
    fw.profile(1).macros[11] = {0xE0, {}};
    fw.profile(1).remaps[0].owner = 41;
    fw.profile(1).remaps[11].owner = 42;
    fw.profile(0).macros[0].owner = 99;
    // 0xFC with 2 selects profile 1, the byte counting from one, so owner 99 in profile 0 never
    // shows. 0xFB with 1 then queues the slot table as the answer.
    Report select = {7, 0xFC, 2}, read = {7, 0xFB, 1};
    ASSERT_TRUE(fw.Set(select));
    ASSERT_TRUE(fw.Set(read));
    std::vector<uint8_t> answer;
    for (int i = 0; i < 4; ++i) {
        Report g = {7};
        fw.Get(g);
        EXPECT_EQ(g[0], 7);
        answer.insert(answer.end(), g + 1, g + 8);
    }
    // Four gets of seven data bytes give 28. Macro slot owners fill bytes 1 to 12 and remap slot
    // owners bytes 14 to 25, so macro slot 11 lands at 12 and remap slot 11 at 25. Every other
    // byte is 0.
    std::vector<uint8_t> want(28, 0);
    want[1] = 0x3A, want[12] = 0xE0, want[14] = 41, want[25] = 42;
    EXPECT_EQ(answer, want);
    // Once all four parts are taken, a fifth get clears the caller's bytes after the ID instead of
    // leaving 1, 2, 3 in place.
    Report extra = {7, 1, 2, 3};
    fw.Get(extra);
    EXPECT_EQ(std::vector<uint8_t>(extra, extra + 8),
              std::vector<uint8_t>({7, 0, 0, 0, 0, 0, 0, 0}))
        << "no answer pending: zeros";
}

TEST(KeyboardFirmware, IgnoresWhatItCannotUse) {
    KeyboardFirmware fw;
    // Set refuses a report ID other than 7, and lengths 9 and 7 as well as 8 with the wrong ID.
    Report wrongId = {6, 0xFC, 2};
    EXPECT_FALSE(fw.Set(wrongId));
    const uint8_t longReport[9] = {7, 0xFC, 2};
    EXPECT_FALSE(fw.Set(std::span<const uint8_t>(longReport, 9))) << "only 8-byte reports";
    EXPECT_FALSE(fw.Set(std::span<const uint8_t>(longReport, 7)));
    // Each of these is accepted (Set returns true) yet changes nothing. They are 0xFC profile
    // bytes 0 and 4 outside 1 to 3, 0xFA with 4 in its first byte or slot 13 past twelve, lighting
    // index 10, a reset byte other than the 0xAA used below, a continuation with no upload
    // started, and an unknown command.
    const std::vector<std::array<uint8_t, 8>> ignored{{7, 0xFC, 0},
                                                      {7, 0xFC, 4},
                                                      {7, 0xFA, 4, 1, 9, 1, 4, 1},
                                                      {7, 0xFA, 1, 13, 9, 1, 4, 1},
                                                      {7, 0xF7, 10, 1},
                                                      {7, 0xF0, 0xAB},
                                                      {7, 0x00, 1, 2, 3, 4, 5, 6},
                                                      {7, 0x42}};
    for (const auto& bytes : ignored) {
        Report r;
        std::copy(bytes.begin(), bytes.end(), r);
        EXPECT_TRUE(fw.Set(r));
    }
    // Profile 0 is still active, and no remap slot of the three profiles has an owner.
    EXPECT_EQ(fw.activeProfile(), 0);
    for (int p = 0; p < 3; ++p)
        for (int s = 0; s < 12; ++s) EXPECT_EQ(fw.profile(p).remaps[s].owner, 0);
}

TEST(KeyboardFirmware, MacroImageIsStoredOnlyWhenAll168BytesArrived) {
    KeyboardFirmware fw;
    KeyAssignment image;
    // The image names its own place. Byte 0 = 2 and byte 1 = 12 put it in profile 1, macro slot
    // 11, both counted from one, and byte 2 gives the owner 0x3A. The 0x81 in the last byte checks
    // that the final chunk is stored too.
    image[0] = 2, image[1] = 12, image[2] = 0x3A, image[3] = 1, image[167] = 0x81;
    auto send = [&](size_t skipChunk) {
        // 28 chunks of 6 bytes make the 168. Chunk 0 goes as 0xF1 and the rest as 0x00
        // continuations, each carrying its six bytes in report bytes 2 to 7. skipChunk leaves one
        // out, and 99 leaves none out.
        for (size_t c = 0; c < 28; ++c) {
            if (c == skipChunk) continue;
            Report r = {7, static_cast<uint8_t>(c == 0 ? 0xF1 : 0x00)};
            std::copy_n(image.bytes.begin() + 6 * c, 6, r + 2);
            fw.Set(r);
        }
    };
    send(0);  // the start lost: continuations alone do nothing
    EXPECT_EQ(fw.profile(1).macros[11].owner, 0);
    send(5);  // one continuation lost: the image stays unfinished
    EXPECT_EQ(fw.profile(1).macros[11].owner, 0);
    send(99);  // a new start discards the unfinished image
    EXPECT_EQ(fw.profile(1).macros[11].owner, 0x3A);
    EXPECT_EQ(fw.profile(1).macros[11].image.bytes, image.bytes);

    Report light = {7, 0xF7, 4, 1, 2, 3, 0, 0};
    fw.Set(light);
    EXPECT_EQ(fw.lighting(4), (LightingRecord{{1, 2, 3, 0, 0}}));
    // 0xF7 stored the five bytes after index 4 as lighting record 4. The reset 0xF0 0xAA then
    // frees the macro slot and returns that record to its initial value.
    Report reset = {7, 0xF0, 0xAA};
    fw.Set(reset);
    EXPECT_EQ(fw.profile(1).macros[11].owner, 0);
    EXPECT_EQ(fw.lighting(4), InitialLightingRecord(4));
}

// The protocol against the emulated keyboard: what it holds and what the read-back marks agree.
struct EndToEnd : ::testing::Test {
    EmulatedKeyboard keyboard{EmulatorLog()};
    // The Rig drives the command code through this keyboard: rig.state holds the read-back slot
    // tables, rig.picture the marked keys, and rig.log the transcript of messages.
    Rig rig{keyboard};

    // Owners in the active profile, macros before remaps, skipping 0 for a free slot. A key owning
    // both kinds of slot appears twice.
    std::vector<uint8_t> MarkedOwners() const {
        std::vector<uint8_t> v;
        const auto& p = keyboard.firmware().profile(keyboard.firmware().activeProfile());
        for (const auto& s : p.macros)
            if (s.owner) v.push_back(s.owner);
        for (const auto& s : p.remaps)
            if (s.owner) v.push_back(s.owner);
        return v;
    }
    void ExpectAgreement() {
        const auto& p = keyboard.firmware().profile(keyboard.firmware().activeProfile());
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(rig.state.macroKeyCodes_[i], p.macros[i].owner) << "macro slot " << i;
            EXPECT_EQ(rig.state.remapKeyCodes_[i], p.remaps[i].owner) << "remap slot " << i;
        }
        // The picture marks each owning key once, so owners are sorted and deduplicated before
        // being compared with the sorted marks.
        std::vector<uint8_t> owners = MarkedOwners(), marked = rig.picture.checked;
        std::sort(owners.begin(), owners.end());
        owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
        std::sort(marked.begin(), marked.end());
        EXPECT_EQ(marked, owners);
    }
    // ApplyAssignment and ClearAssignment take a list of keys; these wrap a single key in a
    // one-element array.
    void Apply(KeyAssignment image, uint8_t key) {
        const uint8_t keys[] = {key};
        ApplyAssignment(rig.ctx, image, keys);
    }
    void Clear(uint8_t key) {
        KeyAssignment image;
        const uint8_t keys[] = {key};
        ClearAssignment(rig.ctx, image, keys);
    }
};

TEST_F(EndToEnd, MacroRemapAndChordAssignedThenCleared) {
    ASSERT_TRUE(rig.device.IsOpen());
    SwitchProfile(rig.ctx);
    const std::vector<MacroStepText> events{{"4", "0", "100"}, {"4", "1", "0"}};
    KeyAssignment macro;
    FillMacroPage(macro, 0x3A, 1, std::span<const MacroStepText>(events));
    Apply(macro, 0x3A);
    const auto& profile = keyboard.firmware().profile(0);
    // The first macro goes to macro slot 0 of the active profile 0, owned by its key.
    EXPECT_EQ(profile.macros[0].owner, 0x3A);
    EXPECT_EQ(profile.macros[0].image[5], 0x0A);
    ExpectAgreement();

    KeyAssignment remap;
    // A single-key remap of key 41 to 4 takes remap slot 0, with the target kept beside the owner.
    FillSingleKeyPage(remap, 41, 4);
    Apply(remap, 41);
    EXPECT_EQ(profile.remaps[0].owner, 41);
    EXPECT_EQ(profile.remaps[0].target, 4);
    ExpectAgreement();

    const KeyListEntry copy{"Copy", {224, 6}};
    KeyAssignment chord;
    // A function-key page built from the Copy entry goes into the next free macro slot, 1.
    FillFunctionKeyPage(chord, 0xE1, &copy);
    Apply(chord, 0xE1);
    EXPECT_EQ(profile.macros[1].owner, 0xE1);
    EXPECT_EQ(profile.macros[1].image.Step(3), (MacroStep{224, 0x81}));
    ExpectAgreement();

    // Re-assigning keeps the slot; the macro key may also own a remap slot.
    Apply(remap, 0x3A);
    // Key 0x3A now owns remap slot 1 beside macro slot 0. Uploading its macro again reuses slot 0
    // and leaves slot 2 free.
    EXPECT_EQ(profile.remaps[1].owner, 0x3A);
    Apply(macro, 0x3A);
    EXPECT_EQ(profile.macros[0].owner, 0x3A);
    EXPECT_EQ(profile.macros[2].owner, 0);
    ExpectAgreement();

    // 0x3A owns two slots and is cleared twice. After the four clears no slot has an owner and
    // nothing is marked.
    for (uint8_t key : {0x3A, 0x3A, 41, 0xE1}) {
        Clear(key);
        ExpectAgreement();
    }
    EXPECT_TRUE(MarkedOwners().empty());
    EXPECT_TRUE(rig.picture.checked.empty());
}

TEST_F(EndToEnd, AllTwelveMacroSlotsThenTheWarning) {
    KeyAssignment macro;
    macro[3] = 1;
    for (uint8_t key = 10; key < 22; ++key) {
        Apply(macro, key);
        ExpectAgreement();
    }
    rig.log.clear();
    Apply(macro, 30);
    EXPECT_EQ(rig.log,
              (Transcript{
                  "message Warning: Insufficient space, please delete the record button first."}));
    // Each of the twelve uploads costs 29 sets: its 28 chunks plus the one read-back request after
    // it. The refused thirteenth adds none, so 12 × 29 = 348.
    EXPECT_EQ(keyboard.firmware().setCount(), 12u * 29);
    // Keys 10 to 21 took slots 0 to 11 in order, so clearing key 15 frees macro slot 5 for key 30.
    Clear(15);
    Apply(macro, 30);
    EXPECT_EQ(keyboard.firmware().profile(0).macros[5].owner, 30) << "the freed slot is reused";
    ExpectAgreement();
}

TEST_F(EndToEnd, ProfilesKeepTheirOwnSlots) {
    KeyAssignment remap;
    FillSingleKeyPage(remap, 41, 4);
    // Changing the combo's selection and running its handler makes profile 1 active on the
    // keyboard, so the remap lands there. Back in profile 0 there are no owners, hence no marks.
    rig.profileCombo.selection = 1;
    OnProfileSelectionChanged(rig.ctx);
    Apply(remap, 41);
    EXPECT_EQ(keyboard.firmware().profile(1).remaps[0].owner, 41);
    ExpectAgreement();
    rig.profileCombo.selection = 0;
    OnProfileSelectionChanged(rig.ctx);
    EXPECT_EQ(keyboard.firmware().activeProfile(), 0);
    EXPECT_TRUE(rig.picture.checked.empty());
    ExpectAgreement();
}

TEST_F(EndToEnd, RefusedSetsAreRetriedPerChunk) {
    KeyAssignment macro;
    macro[3] = 1;
    keyboard.RefuseNextSets(3);  // the first chunk gets through on its fourth attempt
    Apply(macro, 0x3A);
    EXPECT_EQ(keyboard.firmware().profile(0).macros[0].owner, 0x3A);
    ExpectAgreement();

    // The first chunk got through on its fourth attempt, and four refusals lose it, so each chunk
    // is tried four times at most. Without its start the firmware never completes the image, and
    // slot 1 stays free.
    keyboard.RefuseNextSets(4);  // the first chunk is lost: the image never completes
    Apply(macro, 0x3B);
    EXPECT_EQ(keyboard.firmware().profile(0).macros[1].owner, 0);
    ExpectAgreement();
    EXPECT_EQ(rig.state.macroKeyCodes_[1], 0) << "the read-back shows the failure";
}

TEST_F(EndToEnd, ZeroAnswersAndUnplugLeaveEverySlotFree) {
    keyboard.firmware().profile(0).remaps[3].owner = 41;
    ReadBack(rig.ctx);
    EXPECT_EQ(rig.state.remapKeyCodes_[3], 41);

    // All-zero answers read as an empty table rather than an error, so every slot looks free and
    // nothing is marked.
    keyboard.SetGetsAnswerZeros(true);
    ReadBack(rig.ctx);
    EXPECT_EQ(rig.state.remapKeyCodes_[3], 0);
    EXPECT_TRUE(rig.picture.checked.empty());
    keyboard.SetGetsAnswerZeros(false);

    // Unplugged, the keyboard enumerates nothing, and an upload through the kept handle sends no
    // set at all.
    keyboard.Unplug();
    EXPECT_TRUE(keyboard.Enumerate().empty());
    KeyAssignment remap;
    FillSingleKeyPage(remap, 50, 4);
    const size_t sets = keyboard.firmware().setCount();
    Apply(remap, 50);
    EXPECT_EQ(keyboard.firmware().setCount(), sets) << "nothing reaches an unplugged keyboard";
    EXPECT_EQ(rig.state.remapKeyCodes_[3], 0);
    const DeviceIdentity identity{0x1A2C, 0x9C01, -1, 3};
    // Open fails while the keyboard is unplugged, yet it does not close the handle already held.
    EXPECT_FALSE(rig.device.Open(identity));
    EXPECT_TRUE(rig.device.IsOpen()) << "the stale handle stays";

    // After the replug, reads through the handle from before the unplug still see slot 3 free.
    // Only a fresh Open reads owner 41 again.
    keyboard.Replug();
    ReadBack(rig.ctx);
    EXPECT_EQ(rig.state.remapKeyCodes_[3], 0) << "the old handle stays dead after the replug";
    ASSERT_TRUE(rig.device.Open(identity));
    ReadBack(rig.ctx);
    EXPECT_EQ(rig.state.remapKeyCodes_[3], 41);
    ExpectAgreement();
}

TEST_F(EndToEnd, FactoryResetEmptiesTheKeyboard) {
    // With these handlers wired, any selection set on the combos runs the same handlers a user's
    // choice would.
    rig.ledModeCombo.onChange = [this] { OnLedModeChanged(rig.ctx); };
    rig.profileCombo.onChange = [this] { OnProfileSelectionChanged(rig.ctx); };
    rig.ledModeCombo.selection = 4;
    rig.profileCombo.selection = 2;
    OnProfileSelectionChanged(rig.ctx);
    KeyAssignment macro;
    macro[3] = 1;
    Apply(macro, 0x3A);
    EXPECT_EQ(keyboard.firmware().profile(2).macros[0].owner, 0x3A);
    RestoreFactorySettings(rig.ctx);
    // The reset leaves profile 0 active, empties profile 2's macro slot and returns lighting
    // record 0 to its initial value.
    EXPECT_EQ(keyboard.firmware().activeProfile(), 0);
    EXPECT_EQ(keyboard.firmware().profile(2).macros[0].owner, 0);
    EXPECT_EQ(keyboard.firmware().lighting(0), InitialLightingRecord(0));
    ExpectAgreement();
}

TEST(EmulatorLog, OneLinePerReportWithTimeDirectionAndBytes) {
    // The process ID in the name keeps parallel runs from sharing one log file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("kbdconf-emulog-" + std::to_string(::getpid()) + ".log");
    std::filesystem::remove(path);
    setenv(EmulatorLog::kEnvironmentVariable, path.c_str(), 1);
    {
        EmulatedKeyboard keyboard;  // takes the file from the environment
        // Unset right after construction, yet the reports below still reach the file, so the
        // keyboard read the variable in its constructor.
        unsetenv(EmulatorLog::kEnvironmentVariable);
        Rig rig(keyboard);
        // Six lines result: the refused 0xFC select, the 0xFB read request, and its four gets. The
        // refused set is not sent again.
        keyboard.RefuseNextSets(1);
        SwitchProfile(rig.ctx);
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), 6u);
    // Each line is a millisecond count, the direction, eight uppercase hex bytes, and optionally "
    // refused".
    const std::regex shape(R"(\d+ (set|get)( [0-9A-F]{2}){8}( refused)?)");
    for (const std::string& l : lines) EXPECT_TRUE(std::regex_match(l, shape)) << l;
    EXPECT_NE(lines[0].find("set 07 FC 01 00 00 00 00 00 refused"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("set 07 FB 01 00 00 00 00 00"), std::string::npos);
    EXPECT_NE(lines[2].find("get 07 00 00 00 00 00 00 00"), std::string::npos);
    // stol reads the leading millisecond count and stops at the space after it.
    const long first = std::stol(lines[0]), last = std::stol(lines[5]);
    EXPECT_GE(last - first, 0) << "milliseconds since start never go back";
}

}  // namespace

namespace {

// Used twice below, so the uploads for keys 0x3A and 0x3B carry the same image.
KeyAssignment MacroOfOneStep() {
    KeyAssignment macro;
    macro[3] = 1;
    macro.SetStep(0, {0x05, EncodeStepTiming(false, 10)});
    return macro;
}

}  // namespace

// A read-back whose gets fail as transfers knows nothing: taking its empty tables as "all free"
// would put the next macro into a slot another key owns.
TEST_F(EndToEnd, FailedGetsLeaveTheTablesUnknownAndTheNextAssignmentReadsBackFirst) {
    // Key 0x04 owns macro slot 0. One failed get makes the read-back mark the tables unknown
    // rather than empty, even though its table shows slot 0 as 0.
    keyboard.firmware().profile(0).macros[0].owner = 0x04;
    keyboard.FailNextGets(1);
    ReadBack(rig.ctx);
    EXPECT_FALSE(rig.state.slotTablesKnown_);
    EXPECT_EQ(rig.state.macroKeyCodes_[0], 0);

    rig.log.clear();
    // Because the tables were unknown, Apply reads back before writing, sees 0x04 in slot 0 and
    // puts 0x3A in slot 1.
    Apply(MacroOfOneStep(), 0x3A);
    EXPECT_TRUE(rig.state.slotTablesKnown_);
    EXPECT_EQ(rig.Only({"sleep 50"}).size(), 2u) << "a read-back before the write and one after it";
    EXPECT_EQ(keyboard.firmware().profile(0).macros[0].owner, 0x04) << "A keeps its slot";
    EXPECT_EQ(keyboard.firmware().profile(0).macros[1].owner, 0x3A);
    ExpectAgreement();

    // The keyboard still does not answer: a warning, and nothing written.
    keyboard.FailNextGets(1 << 20);
    // 1 << 20 failures is more than these steps can use, so every get fails from here on.
    ReadBack(rig.ctx);
    const size_t sets = keyboard.firmware().setCount();
    rig.log.clear();
    Apply(MacroOfOneStep(), 0x3B);
    Clear(0x3A);
    // Apply and Clear each send only their read-back request. Finding the tables still unknown,
    // each warns and writes nothing, so 0x3A keeps slot 1.
    EXPECT_EQ(keyboard.firmware().setCount(), sets + 2) << "only the two read-back requests";
    EXPECT_EQ(rig.Only({"message"}),
              Transcript(2, std::string("message Warning: ") + kSlotsUnknownMessage));
    EXPECT_EQ(keyboard.firmware().profile(0).macros[1].owner, 0x3A);
    // Ends the failures so that no later get on this keyboard fails.
    keyboard.FailNextGets(0);
}

TEST(EmulatedKeyboard, InstancesNamingOneMemoryFileAreOneKeyboard) {
    const std::string path =
        ::testing::TempDir() + "/emulator-shared-" + std::to_string(::getpid());
    std::remove(path.c_str());
    auto send = [](HidHandle& h, std::initializer_list<uint8_t> bytes) {
        uint8_t r[8]{};
        std::copy(bytes.begin(), bytes.end(), r);
        return h.SendFeatureReport(r, 8);
    };
    // Sends the 0xFB read request and collects four gets into 28 bytes; bytes 14 to 16 are the
    // owners of remap slots 0 to 2.
    auto owners = [](HidHandle& h) {
        uint8_t answer[28]{};
        uint8_t r[8] = {7, 0xFB, 1};
        h.SendFeatureReport(r, 8);
        for (int part = 0; part < 4; ++part) {
            uint8_t g[8] = {7};
            h.GetFeatureReport(g, 8);
            std::copy_n(g + 1, 7, answer + 7 * part);
        }
        return std::vector<uint8_t>(answer + 14, answer + 17);  // remap slots 1-3
    };
    {
        EmulatedKeyboard first{EmulatorLog(), path};
        EmulatedKeyboard second{EmulatorLog(), path};  // opened before the first one writes
        auto a = first.OpenPath(EmulatedKeyboard::kCommandNode);
        auto b = second.OpenPath(EmulatedKeyboard::kCommandNode);
        // Each instance writes a different remap slot, and both then read 0x29 and 0x2B. A set
        // through one instance is seen by the other's next read.
        EXPECT_EQ(send(*a, {7, 0xFA, 1, 1, 0x29, 1, 0x04, 1}), 8);
        EXPECT_EQ(send(*b, {7, 0xFA, 1, 2, 0x2B, 1, 0x05, 1}), 8);
        EXPECT_EQ(owners(*a), (std::vector<uint8_t>{0x29, 0x2B, 0}));
        EXPECT_EQ(owners(*b), (std::vector<uint8_t>{0x29, 0x2B, 0}));
        // An upload keeps its place between the reports of the same instance.
        EXPECT_EQ(send(*a, {7, 0xF1, 1, 1, 0x3A, 1, 4, 0x0A}), 8);
        for (int i = 0; i < 27; ++i) send(*a, {7, 0x00});
        EXPECT_EQ(second.firmware().profile(0).macros[0].owner, 0);  // not read yet
        // A read through b loads the shared memory, and with it a's finished upload.
        owners(*b);
        EXPECT_EQ(second.firmware().profile(0).macros[0].owner, 0x3A);
    }
    // A new instance, made after both others are gone, loads the remap and the macro image from
    // the file.
    EmulatedKeyboard later{EmulatorLog(), path};
    EXPECT_EQ(later.firmware().profile(0).remaps[1].owner, 0x2B);
    EXPECT_EQ(later.firmware().profile(0).macros[0].image[5], 0x0A);
    std::remove(path.c_str());
    std::remove((path + ".lock").c_str());
}

// With two keyboards plugged in, the channel opens the one chosen, else the first, and a reopen
// stays with the keyboard it had while that one is there: another keyboard plugged in ahead of
// it does not take its place.
TEST(EmulatedKeyboardRack, TheChannelOpensTheChosenKeyboardAndStaysWithIt) {
    EmulatedKeyboardRack rack;
    auto& a =
        static_cast<EmulatedKeyboard&>(rack.Add(std::make_unique<EmulatedKeyboard>(EmulatorLog())));
    auto& b =
        static_cast<EmulatedKeyboard&>(rack.Add(std::make_unique<EmulatedKeyboard>(EmulatorLog())));
    // Only A has a serial at first, so B can be chosen only by its open path.
    a.SetSerial("A");
    b.SetSerial("");
    OpenGate gate;
    std::ostringstream quiet;
    const DeviceIdentity identity{0x1A2C, 0x9C01, -1, 3};
    HidDevice device(rack, gate, quiet);
    // With nothing chosen, Open takes the first keyboard, A, and counts both as found.
    ASSERT_TRUE(device.Open(identity));
    EXPECT_EQ(device.opened().serial, "A");
    EXPECT_EQ(device.keyboardsFound(), 2);
    HidDevice::Report report{0x07, 0xF0, 0xAA};
    ASSERT_TRUE(device.SetFeature(report));

    HidDevice chosen(rack, gate, quiet);
    // The open path picks the second unit, B. Choosing serial "B" finds nothing while B has none,
    // and Open reports Absent.
    chosen.Choose("unit2:emulator:/hidraw1");
    ASSERT_TRUE(chosen.Open(identity));
    EXPECT_EQ(chosen.opened().serial, "");
    EXPECT_EQ(chosen.opened().openPath, "unit2:emulator:/hidraw1");
    chosen.Choose("B");
    EXPECT_FALSE(chosen.Open(identity));
    EXPECT_EQ(chosen.lastOpenError(), OpenError::Absent);

    // Held on to by its serial number.
    b.SetSerial("B");
    HidDevice sticky(rack, gate, quiet);
    sticky.Choose("B");
    ASSERT_TRUE(sticky.Open(identity));
    // With the choice cleared, a reopen stays with B rather than returning to the first keyboard
    // A.
    sticky.Choose("");
    ASSERT_TRUE(sticky.Open(identity));
    EXPECT_EQ(sticky.opened().serial, "B");
    // Only once B is gone does a reopen move to A.
    b.Unplug();
    ASSERT_TRUE(sticky.Open(identity));
    EXPECT_EQ(sticky.opened().serial, "A");
}
