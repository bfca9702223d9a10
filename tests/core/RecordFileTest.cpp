#include <gtest/gtest.h>

#include "TestFiles.h"
#include "record/RecordFile.h"
#include "record/RecordXml.h"
#include "record/SetupFile.h"

namespace {

KeyboardRecord FullRecord() {
    KeyboardRecord r;
    r.id = {0x04D9, 0x0407, "AB12"};
    r.activeProfile = 2;
    r.ledMode = 8;
    r.lighting[8] = LightingRecord{{0xF0, 0x12, 0x34, 0x02, 0x00}};
    RecordedSlot macro{26,
                       SlotKind::Macro,
                       "Reload \"F5\" <&>",
                       2,
                       {{"4", "A", "0", "100"}, {"4", "A", "1", "12ms"}},
                       {},
                       0,
                       1};
    RecordedSlot chord{8, SlotKind::Chord, "Copy", 0, {}, {224, 6}, 0, 2};
    RecordedSlot key{57, SlotKind::Key, "", 0, {}, {}, 224, 3};
    RecordedSlot media{58, SlotKind::Media, "音量+", 0, {}, {}, 233, 4};
    RecordedSlot unknown{62, SlotKind::Unknown, "", 0, {}, {}, 0, 0};
    r.profiles[0].macros[2] = macro;
    r.profiles[0].macros[11] = chord;
    r.profiles[2].remaps[0] = key;
    r.profiles[2].remaps[1] = media;
    r.profiles[2].remaps[5] = unknown;
    RecordedSlot writing{63, SlotKind::Unknown, "", 0, {}, {}, 0, 0, true};
    r.profiles[1].macros[4] = writing;
    r.nextSeq = 5;
    return r;
}

TEST(RecordFile, SaveAndLoadKeepEverything) {
    TempFolder dir;
    RecordFile file(dir / "record.xml");
    file.keyboards = {FullRecord()};
    KeyboardRecord other;
    other.id = {1, 2, ""};
    file.keyboards.push_back(other);
    ASSERT_TRUE(file.Save());

    RecordFile back(dir / "record.xml");
    const RecordFile::LoadReport report = back.Load();
    EXPECT_FALSE(report.keptAside);
    EXPECT_EQ(report.skipped, 0u);
    ASSERT_EQ(back.keyboards.size(), 2u);
    EXPECT_EQ(back.keyboards[0], file.keyboards[0]);
    EXPECT_EQ(back.keyboards[1], file.keyboards[1]);

    // A setup file is the same record under its own root.
    ASSERT_TRUE(SaveSetupFile(dir / "setup.xml", FullRecord(), FileRole::NamedByUser));
    const SetupLoad setup = LoadSetupFile(dir / "setup.xml");
    ASSERT_EQ(setup.status, SetupLoad::Status::Ok);
    EXPECT_EQ(*setup.keyboard, FullRecord());
    EXPECT_EQ(LoadSetupFile(dir / "record.xml").status, SetupLoad::Status::NotASetup);
}

TEST(RecordFile, KeyboardsFoundByIdentityAndBounded) {
    RecordFile file("unused");
    file.For({1, 1, ""}).activeProfile = 1;
    file.For({1, 1, "x"}).activeProfile = 2;
    EXPECT_EQ(file.For({1, 1, ""}).activeProfile, 1);
    EXPECT_EQ(file.keyboards.size(), 2u);
    for (int i = 0; i < 40; ++i) file.For({100 + i, 1, ""});
    EXPECT_EQ(file.keyboards.size(), RecordFile::kMaxKeyboards);
    EXPECT_EQ(file.Find({1, 1, ""}), nullptr);  // used longest ago
    EXPECT_NE(file.Find({139, 1, ""}), nullptr);
}

const std::string kHead =
    "<?xml version=\"1.0\"?>\n<kbdrecord version=\"1\"><keyboard vid=\"1\" pid=\"2\" serial=\"\">";
const std::string kTail = "</keyboard></kbdrecord>";

struct BadInput {
    const char* name;
    std::string text;
    bool keptAside;
    size_t keyboards;
    size_t skipped;
};

class RecordFileBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(RecordFileBadInput, LoadsWhatIsValidAndKeepsTheFile) {
    const BadInput& in = GetParam();
    TempFolder dir;
    const std::string path = dir / "record.xml";
    WriteTextFile(path, in.text);
    RecordFile file(path);
    const RecordFile::LoadReport report = file.Load();
    EXPECT_EQ(report.keptAside, in.keptAside);
    EXPECT_EQ(file.keyboards.size(), in.keyboards);
    EXPECT_EQ(report.skipped, in.skipped);
    if (in.keptAside) {
        ASSERT_FALSE(report.keptAs.empty());
        EXPECT_EQ(ReadTextFile(report.keptAs), in.text);
    }
    // The save that follows never costs the kept content.
    ASSERT_TRUE(file.Save());
    RecordFile again(path);
    EXPECT_FALSE(again.Load().keptAside);
}

std::string Slot(const std::string& attrs) {
    return kHead + "<profile number=\"1\"><slot " + attrs + " /></profile>" + kTail;
}

std::string Nested(size_t depth) {
    std::string s = kHead;
    for (size_t i = 0; i < depth; ++i) s += "<a>";
    for (size_t i = 0; i < depth; ++i) s += "</a>";
    return s + kTail;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordFileBadInput,
    ::testing::Values(
        BadInput{"empty", "", false, 0, 0},
        BadInput{"truncated", (kHead + "<profile number=\"1\"><slot table=\"mac").c_str(), true, 0,
                 0},
        BadInput{"not_a_record", "<?xml version=\"1.0\"?><group />", true, 0, 0},
        BadInput{"other_version",
                 "<kbdrecord version=\"2\"><keyboard vid=\"1\" pid=\"2\" /></kbdrecord>", true, 0,
                 0},
        BadInput{"huge", kHead + std::string(RecordXmlLimits::kMaxBytes, ' ') + kTail, true, 0, 0},
        BadInput{"deep_nesting", Nested(100000), true, 0, 0},
        BadInput{"deep_nesting_inside",
                 kHead + "<profile number=\"1\">" + Nested(50000) + "</profile>" + kTail, true, 1,
                 1},
        BadInput{"owner_out_of_range",
                 Slot("table=\"remap\" number=\"1\" key=\"256\" kind=\"unknown\""), true, 1, 1},
        BadInput{"owner_zero", Slot("table=\"remap\" number=\"1\" key=\"0\" kind=\"unknown\""),
                 true, 1, 1},
        BadInput{"slot_out_of_range",
                 Slot("table=\"remap\" number=\"13\" key=\"4\" kind=\"unknown\""), true, 1, 1},
        BadInput{
            "target_out_of_range",
            Slot("table=\"remap\" number=\"1\" key=\"4\" kind=\"key\" target=\"300\" seq=\"1\""),
            true, 1, 1},
        BadInput{
            "macro_in_remap_table",
            Slot("table=\"remap\" number=\"1\" key=\"4\" kind=\"macro\" repeat=\"1\" seq=\"1\""),
            true, 1, 1},
        BadInput{
            "repeat_zero",
            Slot("table=\"macro\" number=\"1\" key=\"4\" kind=\"macro\" repeat=\"0\" seq=\"1\""),
            true, 1, 1},
        BadInput{"chord_code_out_of_range",
                 Slot("table=\"macro\" number=\"1\" key=\"4\" kind=\"chord\" codes=\"224 999\" "
                      "seq=\"1\""),
                 true, 1, 1},
        BadInput{"profile_out_of_range", kHead + "<profile number=\"4\" />" + kTail, true, 1, 1},
        BadInput{
            "active_profile_out_of_range",
            "<kbdrecord version=\"1\"><keyboard vid=\"1\" pid=\"2\" profile=\"0\" /></kbdrecord>",
            true, 1, 1},
        BadInput{
            "led_mode_out_of_range",
            "<kbdrecord version=\"1\"><keyboard vid=\"1\" pid=\"2\" ledmode=\"10\" /></kbdrecord>",
            true, 1, 1},
        BadInput{"lighting_stray_bits",
                 kHead + "<lighting mode=\"1\" bytes=\"09 01 03 03 00\" />" + kTail, true, 1, 1},
        BadInput{"lighting_short", kHead + "<lighting mode=\"1\" bytes=\"01 01 03\" />" + kTail,
                 true, 1, 1},
        BadInput{"same_slot_twice",
                 kHead +
                     "<profile number=\"1\"><slot table=\"remap\" number=\"1\" key=\"4\" "
                     "kind=\"unknown\" />"
                     "<slot table=\"remap\" number=\"1\" key=\"5\" kind=\"unknown\" /></profile>" +
                     kTail,
                 true, 1, 1},
        BadInput{"same_keyboard_twice",
                 "<kbdrecord version=\"1\"><keyboard vid=\"1\" pid=\"2\" /><keyboard vid=\"1\" "
                 "pid=\"2\" /></kbdrecord>",
                 true, 1, 1}),
    [](const auto& test) { return test.param.name; });

TEST(RecordFile, ValidEntriesOfABrokenFileSurvive) {
    TempFolder dir;
    WriteTextFile(
        dir / "record.xml",
        kHead +
            "<profile number=\"2\"><slot table=\"remap\" number=\"3\" key=\"57\" kind=\"key\" "
            "target=\"224\" seq=\"9\" />"
            "<slot table=\"remap\" number=\"99\" key=\"58\" kind=\"unknown\" /></profile>" +
            kTail);
    RecordFile file(dir / "record.xml");
    file.Load();
    ASSERT_EQ(file.keyboards.size(), 1u);
    const RecordedSlot* slot = file.keyboards[0].SlotOfKey(1, 57);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->target, 224);
    EXPECT_EQ(file.keyboards[0].nextSeq, 10u);
}

TEST(SetupFile, BadInputs) {
    TempFolder dir;
    EXPECT_EQ(LoadSetupFile(dir / "none.xml").status, SetupLoad::Status::Missing);
    EXPECT_EQ(LoadSetupFile(dir.path()).status, SetupLoad::Status::Unreadable);
    WriteTextFile(dir / "big.xml", std::string(RecordXmlLimits::kMaxBytes + 1, ' '));
    EXPECT_EQ(LoadSetupFile(dir / "big.xml").status, SetupLoad::Status::TooLarge);
    EXPECT_EQ(ParseSetupText("").status, SetupLoad::Status::NotASetup);
    EXPECT_EQ(ParseSetupText("<kbdsetup version=\"7\" />").status, SetupLoad::Status::OtherVersion);
    EXPECT_EQ(ParseSetupText("<kbdsetup version=\"1\" />").status, SetupLoad::Status::Empty);
    const SetupLoad two = ParseSetupText(
        "<kbdsetup version=\"1\"><keyboard vid=\"1\" pid=\"2\" /><keyboard vid=\"3\" pid=\"4\" "
        "/></kbdsetup>");
    EXPECT_EQ(two.status, SetupLoad::Status::Ok);
    EXPECT_EQ(two.keyboard->id.vid, 1);
    EXPECT_EQ(two.skipped, 1u);
}

}  // namespace
