#include <gtest/gtest.h>

#include "TestFiles.h"
#include "emulator/EmulatedKeyboard.h"
#include "emulator/EmulatorMemory.h"

namespace {

int Send(HidHandle& h, std::initializer_list<uint8_t> bytes) {
    uint8_t r[8] = {};
    std::copy(bytes.begin(), bytes.end(), r);
    return h.SendFeatureReport(r, 8);
}

TEST(EmulatorMemory, AKeyboardWithAFileRemembersAcrossRuns) {
    TempFolder dir;
    const std::string path = dir / "emulator-state";
    {
        EmulatedKeyboard keyboard(EmulatorLog(), path);
        auto h = keyboard.OpenPath(EmulatedKeyboard::kCommandNode);
        Send(*h, {7, 0xFA, 2, 3, 57, 1, 224, 1});   // remap slot 3 of profile 2
        Send(*h, {7, 0xF1, 3, 5, 26, 1, 4, 0x0A});  // macro slot 5 of profile 3 …
        for (int i = 0; i < 27; ++i) Send(*h, {7, 0x00});
        Send(*h, {7, 0xF7, 4, 6, 1, 2, 1, 0});  // lighting of mode 4
        Send(*h, {7, 0xFC, 2});
    }
    EmulatedKeyboard again(EmulatorLog(), path);
    const KeyboardFirmware& fw = again.firmware();
    EXPECT_EQ(fw.activeProfile(), 1);
    EXPECT_EQ(fw.profile(1).remaps[2].owner, 57);
    EXPECT_EQ(fw.profile(1).remaps[2].target, 224);
    EXPECT_EQ(fw.profile(2).macros[4].owner, 26);
    EXPECT_EQ(fw.profile(2).macros[4].image[4], 4);
    EXPECT_EQ(fw.profile(2).macros[4].image[5], 0x0A);
    EXPECT_EQ(fw.lighting(4), (LightingRecord{{6, 1, 2, 1, 0}}));
    EXPECT_EQ(EmulatorMemory::Serialize(fw), ReadTextFile(path));

    // Without a file nothing is kept.
    EmulatedKeyboard forgetful{EmulatorLog()};
    EXPECT_EQ(forgetful.firmware().profile(1).remaps[2].owner, 0);
}

// Two processes on one keyboard share what a transfer leaves pending, as the keyboard has one of
// each: a read-back request made by one is answered to whoever asks next, and a second image
// started in the middle of another discards it.
TEST(EmulatorMemory, TwoProgramsShareThePendingAnswerAndImage) {
    TempFolder dir;
    const std::string path = dir / "emulator-state";
    EmulatedKeyboard first(EmulatorLog(), path), second(EmulatorLog(), path);
    auto a = first.OpenPath(EmulatedKeyboard::kCommandNode);
    auto b = second.OpenPath(EmulatedKeyboard::kCommandNode);
    Send(*a, {7, 0xFA, 1, 1, 57, 1, 224, 1});  // Caps Lock owns remap slot 1
    Send(*a, {7, 0xFB, 1});
    uint8_t part[8] = {7};
    ASSERT_EQ(b->GetFeatureReport(part, 8), 8);  // the other program takes the first part …
    std::array<uint8_t, 8> rest[3];
    for (auto& r : rest) {
        r = {7};
        ASSERT_EQ(a->GetFeatureReport(r.data(), 8), 8);
    }
    EXPECT_EQ(rest[1][1], 57) << "… so the asker's answer is shifted by one part";

    Send(*a, {7, 0xF1, 1, 2, 26, 1, 4, 0x0A});  // W's macro into slot 2 …
    for (int i = 0; i < 10; ++i) Send(*a, {7, 0x00});
    Send(*b, {7, 0xF1, 1, 3, 20, 1, 5, 0x0A});  // … cut off by Q's into slot 3
    for (int i = 0; i < 27; ++i) Send(*b, {7, 0x00});
    for (int i = 0; i < 17; ++i) Send(*a, {7, 0x00});
    EmulatedKeyboard after(EmulatorLog(), path);
    EXPECT_EQ(after.firmware().profile(0).macros[1].owner, 0) << "W's image never completed";
    EXPECT_EQ(after.firmware().profile(0).macros[2].owner, 20);

    // Half an image travels through the file whole.
    Send(*a, {7, 0xF1, 2, 1, 26, 1, 4, 0x0A});
    KeyboardFirmware reread;
    EmulatorMemory::Restore(ReadTextFile(path), reread);
    EXPECT_EQ(reread.pending(), first.firmware().pending());
    EXPECT_EQ(reread.pending().imageBytes, 6u);
}

TEST(EmulatorMemory, BadLinesAreIgnored) {
    KeyboardFirmware fw;
    fw.profile(0).remaps[0].owner = 9;
    EmulatorMemory::Restore(
        "kbdconf-emulator-state 1\nprofile 4\nremap 1 0D 04 05\nremap 1 1 zz 05\n"
        "lighting 0A 01 01 01 01 00\nmacro 1 1 04 01\nremap 2 2 04 05",
        fw);
    EXPECT_EQ(fw.profile(0).remaps[0].owner, 0);  // starts from factory settings
    EXPECT_EQ(fw.activeProfile(), 0);
    EXPECT_EQ(fw.profile(1).remaps[1].owner, 4);  // the last line, without its line feed
    EXPECT_EQ(fw.profile(0).macros[0].owner, 0);
    KeyboardFirmware other;
    other.profile(0).remaps[0].owner = 9;
    EmulatorMemory::Restore("not a state file\nremap 2 2 04 05\n", other);
    EXPECT_EQ(EmulatorMemory::Serialize(other), EmulatorMemory::Serialize(KeyboardFirmware()));
}

}  // namespace
