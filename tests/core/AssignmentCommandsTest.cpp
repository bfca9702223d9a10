/*
 * Tests ApplyAssignment and ClearAssignment, which turn a KeyAssignment image and a list of key
 * codes into device writes. A recording backend logs every output report, sleep and message as
 * text in a Transcript, and the tests compare that log. The rig's state holds the twelve-entry
 * macro and remap slot tables and the profile index. The profile selector and the picture of
 * checked keys are fakes that the commands read and update. Remaps go out as one "set 07 FA"
 * report, macros as chunked "F1" reports, and a completed write is followed by a read-back.
 */
#include <gtest/gtest.h>

#include "ProtocolFakes.h"
#include "protocol/AssignmentCommands.h"
#include "protocol/KeyAssignmentCodec.h"

using namespace protocol_fakes;

namespace {

// Builds the expected macro upload. The image is cut into 6-byte pieces, and each becomes an
// 8-byte report that starts with 7, then 0xF1 for the first piece or 0x00 for the rest, followed
// by "sleep 8". Offset 0 gives "set 07 F1" plus bytes 0 to 5; offset 6 gives "set 07 00" plus
// bytes 6 to 11.
Transcript Chunks(const KeyAssignment& image) {
    Transcript t;
    for (size_t off = 0; off < KeyAssignment::kSize; off += 6) {
        // The bytes the initializer leaves out start at zero, and copy_n then fills bytes 2 to 7.
        uint8_t r[8] = {7, static_cast<uint8_t>(off == 0 ? 0xF1 : 0x00)};
        std::copy_n(image.bytes.begin() + off, 6, r + 2);
        t.push_back("set " + Hex(r, 8));
        t.push_back("sleep 8");
    }
    return t;
}

// Wires a recording backend to the shared log and builds the rig on it. The constructor clears the
// rig's log, so only traffic from the command under test is compared.
struct AssignmentRig {
    Transcript log;
    RecordingBackend backend{log};
    Rig rig{backend};
    AssignmentRig() { rig.log.clear(); }
};

// The remap table {5, 6, 0, ...} has its first free slot at index 2. Selection 1 and slot 2 go out
// one higher, as 02 and 03, and key 41 goes out as hex 29.
TEST(ApplyAssignment, SingleKeyGoesIntoTheFirstFreeRemapSlotOfTheSelectedProfile) {
    AssignmentRig r;
    r.rig.state.profileIndex_ = 1;
    r.rig.profileCombo.selection = 1;
    r.rig.state.remapKeyCodes_ = {5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::array<uint8_t, 12> remapsAfter = r.rig.state.remapKeyCodes_;
    remapsAfter[2] = 41;
    // The queued answer makes the read-back report 41 in slot 2, which is why the picture ends
    // with 5, 6 and 41 checked.
    QueueSlotAnswer(r.backend, {}, remapsAfter);

    KeyAssignment image;
    FillSingleKeyPage(image, 41, 4);
    const uint8_t keys[] = {41};
    ApplyAssignment(r.rig.ctx, image, keys);
    EXPECT_EQ(r.rig.log, Concat({{"set 07 FA 02 03 29 01 04 01", "sleep 20"},
                                 ReadBackTranscript({}, {5, 6, 41})}));
    EXPECT_EQ(r.rig.picture.checked, (std::vector<uint8_t>{5, 6, 41}));
}

// A macro upload is the chunked image, then one "sleep 20", then the read-back.
TEST(ApplyAssignment, TwoEventMacroUploadIntoTheFirstFreeMacroSlot) {
    AssignmentRig r;
    const std::vector<MacroStepText> events{{"4", "0", "100"}, {"4", "1", "0"}};
    KeyAssignment image;
    FillMacroPage(image, 0x3A, 1, std::span<const MacroStepText>(events));
    const uint8_t keys[] = {0x3A};
    ApplyAssignment(r.rig.ctx, image, keys);

    KeyAssignment sent;
    const uint8_t head[] = {1, 1, 0x3A, 1, 4, 0x0A, 4, 0x81};
    std::copy(std::begin(head), std::end(head), sent.bytes.begin());
    const Transcript want = Concat({Chunks(sent), {"sleep 20"}, ReadBackTranscript()});
    EXPECT_EQ(r.rig.log, want);
    // log[1] is the "sleep 8" after the first chunk, so log[2] is the second chunk, which starts
    // with 00.
    EXPECT_EQ(r.rig.log[0], "set 07 F1 01 01 3A 01 04 0A");
    EXPECT_EQ(r.rig.log[2], "set 07 00 04 81 00 00 00 00");
}

// The macro table already holds 0xE1 at index 4. FindSlotFor therefore returns that owned slot
// rather than the first free one at index 0, and profile index 2 goes out as 03.
TEST(ApplyAssignment, KeyKeepsTheMacroSlotItOwnsAlsoForHighCodes) {
    AssignmentRig r;
    r.rig.state.macroKeyCodes_ = {0, 0, 0, 0, 0xE1, 0, 0, 0, 0, 0, 0, 0};
    r.rig.state.profileIndex_ = 2;
    KeyAssignment image;
    // Setting byte 3 is enough for the image to go out as F1 macro reports, as the expected log
    // shows.
    image[3] = 1;
    const uint8_t keys[] = {0xE1};
    ApplyAssignment(r.rig.ctx, image, keys);
    EXPECT_EQ(r.rig.log[0], "set 07 F1 03 05 E1 01 00 00") << "slot 5 rewritten, profile 3";
}

// Macros take their profile from the state, remaps from the selector. Selection 2 goes out as 03,
// and selection -1 produces no traffic at all.
TEST(ApplyAssignment, MacroProfileFromStateRemapProfileFromTheSelector) {
    AssignmentRig r;
    r.rig.state.profileIndex_ = 5;  // taken as profile 1 for macros
    r.rig.profileCombo.selection = 2;
    KeyAssignment macro;
    macro[3] = 1;
    const uint8_t keys[] = {9};
    ApplyAssignment(r.rig.ctx, macro, keys);
    EXPECT_EQ(r.rig.log[0], "set 07 F1 01 01 09 01 00 00");

    r.rig.log.clear();
    KeyAssignment remap;
    FillSingleKeyPage(remap, 9, 0);  // nothing captured: the key is remapped to code 0
    ApplyAssignment(r.rig.ctx, remap, keys);
    EXPECT_EQ(r.rig.log[0], "set 07 FA 03 01 09 01 00 01");

    r.rig.log.clear();
    r.rig.profileCombo.selection = -1;
    ApplyAssignment(r.rig.ctx, remap, keys);
    EXPECT_TRUE(r.rig.log.empty()) << "no profile selected: no remap write, no read-back";
}

// A repeat count of 256 (0x100) has a zero low byte. The key is then written as a remap of 0x3A to
// itself instead of a macro upload.
TEST(ApplyAssignment, RepeatCountWithLowByteZeroIsWrittenAsARemapToTheKeyItself) {
    AssignmentRig r;
    const std::vector<MacroStepText> events{{"4", "0", "100"}};
    KeyAssignment image;
    FillMacroPage(image, 0x3A, 256, std::span<const MacroStepText>(events));
    const uint8_t keys[] = {0x3A};
    ApplyAssignment(r.rig.ctx, image, keys);
    EXPECT_EQ(r.rig.log[0], "set 07 FA 01 01 3A 01 3A 01");
}

// Twelve nonzero codes leave no free slot, so FindSlotFor gives nothing. One warning is shown and
// the loop stops, so key 42 is never tried. A full remap table gives the same warning.
TEST(ApplyAssignment, NoFreeSlotWarnsAndStopsForEveryKind) {
    AssignmentRig r;
    r.rig.state.macroKeyCodes_ = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    KeyAssignment remap;
    FillSingleKeyPage(remap, 41, 4);
    const uint8_t keys[] = {41, 42};
    ApplyAssignment(r.rig.ctx, remap, keys);
    const Transcript warning{
        "message Warning: Insufficient space, please delete the record button first."};
    EXPECT_EQ(r.rig.log, warning)
        << "the macro table is searched also for a remap; the second key is not tried";

    r.rig.log.clear();
    r.rig.state.macroKeyCodes_.fill(0);
    r.rig.state.remapKeyCodes_ = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ApplyAssignment(r.rig.ctx, remap, keys);
    EXPECT_EQ(r.rig.log, warning);
}

// An exception while one key's read-back updates the picture is caught for that key only. Key 8
// then goes to slot index 1 (02), because the interrupted read-back had already put 7 at index 0.
TEST(ApplyAssignment, ExceptionOnOneKeyIsCaughtAndTheNextKeyIsWritten) {
    AssignmentRig r;
    QueueSlotAnswer(r.backend, {}, {7});  // the first read-back marks key 7, and the picture throws
    bool thrown = false;
    r.rig.picture.onCheck = [&](uint8_t) {
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("widget gone");
        }
    };
    KeyAssignment remap;
    FillSingleKeyPage(remap, 7, 4);
    const uint8_t keys[] = {7, 8};
    ApplyAssignment(r.rig.ctx, remap, keys);
    EXPECT_TRUE(thrown);
    // Keeps only the remap reports, leaving out sleeps and read-back traffic.
    EXPECT_EQ(r.rig.Only({"set 07 FA"}),
              (Transcript{"set 07 FA 01 01 07 01 04 01", "set 07 FA 01 02 08 01 04 01"}))
        << "the second key sees the table the interrupted read-back had already filled";
}

// Clearing a macro slot sends a zeroed image whose first two bytes carry the profile and slot,
// here 02 and 02 for profile index 1 and slot index 1. The 0x55 filler never goes out. No "sleep
// 20" comes between the chunks and the read-back.
TEST(ClearAssignment, MacroSlotGetsAnEmptyImageThenOneReadBack) {
    AssignmentRig r;
    r.rig.state.macroKeyCodes_ = {9, 0x3A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    r.rig.state.profileIndex_ = 1;
    KeyAssignment image;
    image.bytes.fill(0x55);  // whatever the dialog left, the clear sends zeros
    const uint8_t keys[] = {0x3A};
    ClearAssignment(r.rig.ctx, image, keys);
    KeyAssignment sent;
    // The comma operator sets both bytes in one statement.
    sent[0] = 2, sent[1] = 2;
    EXPECT_EQ(r.rig.log, Concat({Chunks(sent), ReadBackTranscript()}));
    EXPECT_EQ(r.rig.log[0], "set 07 F1 02 02 00 00 00 00");
}

// A remap held at index 3 is cleared with slot 04 and profile 03 (selection 2), followed by "sleep
// 10". A key with no slot still gets the single read-back.
TEST(ClearAssignment, RemapSlotAndKeyWithoutSlot) {
    AssignmentRig r;
    r.rig.state.remapKeyCodes_ = {0, 0, 0, 41, 0, 0, 0, 0, 0, 0, 0, 0};
    r.rig.profileCombo.selection = 2;
    KeyAssignment image;
    const uint8_t keys[] = {41};
    ClearAssignment(r.rig.ctx, image, keys);
    EXPECT_EQ(r.rig.log,
              Concat({{"set 07 FA 03 04 00 01 00 01", "sleep 10"}, ReadBackTranscript()}));

    r.rig.log.clear();
    const uint8_t stranger[] = {50};
    ClearAssignment(r.rig.ctx, image, stranger);
    EXPECT_EQ(r.rig.log, ReadBackTranscript()) << "nothing to clear: still one read-back";
}

// A slot already holding the key wins, and the first one counts, so 7 gives index 3 rather than
// 11. Otherwise the first zero slot wins, so 8 gives 0. A full table gives nullopt.
TEST(FindSlotFor, OwnedSlotFirstThenFirstFree) {
    const std::array<uint8_t, 12> t{0, 3, 0, 7, 0, 0, 0, 0, 0, 0, 0, 7};
    EXPECT_EQ(FindSlotFor(t, 7), 3);
    EXPECT_EQ(FindSlotFor(t, 8), 0);
    const std::array<uint8_t, 12> full{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(FindSlotFor(full, 13), std::nullopt);
}

}  // namespace
