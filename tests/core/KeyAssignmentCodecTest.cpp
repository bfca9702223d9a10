/*
 * Checks how typed macro-step text and chosen key-list entries are packed into a KeyAssignment
 * byte image. EncodeMacroStep turns code, state and delay strings into a MacroStep, whose timing
 * byte holds a delay step with 0x80 added for a release. The Fill*Page functions write the
 * selected key into byte 2, and for macro and function pages also a count into byte 3 and two-byte
 * steps from byte 4. Steps that do not fit are reported back as dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/KeyAssignmentCodec.h"

namespace {

// Each delay is encoded twice, once pressed and once released, so the table also checks that the
// state only adds 0x80 to the same delay byte.
TEST(EncodeMacroStep, DelayTable) {
    struct Case {
        const char* delay;
        uint8_t press;
    };
    // Text that is no number encodes like 0, "60x" reads only its leading digits, and negatives,
    // read as unsigned, land on the top value 0x7F like anything past 31000.
    const Case cases[] = {
        {"0", 0x01},          {"9", 0x01},    {"125", 0x0C},  {"310", 0x1F},  {"311", 0x26},
        {"1550", 0x3F},       {"1551", 0x4F}, {"3100", 0x5F}, {"3101", 0x63}, {"31000", 0x7F},
        {"45000", 0x7F},      {"-5", 0x7F},   {"abc", 0x01},  {"", 0x01},     {"60x", 0x06},
        {"4294967295", 0x7F},  // clamps to the 32-bit range, then counts as unsigned
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeMacroStep("4", "0", c.delay), (MacroStep{4, c.press})) << c.delay;
        EXPECT_EQ(EncodeMacroStep("4", "1", c.delay).timing, c.press | 0x80) << c.delay;
    }
}

// Delays are exact on the band edges 310, 1550, 3100 and 31000, but one past an edge falls to the
// coarser step of the next band (311 plays as 300, 1551 as 1500, 3101 as 3000). Anything under 10
// plays as 10, and anything above 31000 plays as 31000.
TEST(PlayedDelayMs, WhatTheKeyboardPlaysForADelay) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 10},      {5, 10},        {10, 10},       {125, 120},   {310, 310},
        {311, 300},   {333, 300},     {1550, 1550},   {1551, 1500}, {3100, 3100},
        {3101, 3000}, {31000, 31000}, {45000, 31000},
    };
    for (const auto& [delay, played] : cases) EXPECT_EQ(PlayedDelayMs(delay), played) << delay;
}

TEST(EncodeMacroStep, CodeAndState) {
    EXPECT_EQ(EncodeMacroStep("abc", "0", "0").code, 0) << "a code that is no number";
    // 260 is 0x104, so only 4 survives.
    EXPECT_EQ(EncodeMacroStep("260", "0", "0").code, 4) << "the low byte";
    EXPECT_EQ(EncodeMacroStep("224", "0", "0").code, 224);
    EXPECT_EQ(EncodeMacroStep("4", "2", "125").timing, 0x8C) << "any state but 0 releases";
    EXPECT_EQ(EncodeMacroStep("4", "x", "125").timing, 0x0C) << "a state that is no number presses";
}

// Builds a vector from a brace list so the tests can take a span over it.
std::vector<MacroStepText> Events(std::initializer_list<MacroStepText> e) { return e; }

TEST(FillMacroPage, TwoEventMacro) {
    KeyAssignment image;
    const auto events = Events({{"4", "0", "100"}, {"4", "1", "0"}});
    EXPECT_EQ(FillMacroPage(image, 0x3A, 1, std::span<const MacroStepText>(events)).dropped, 0u);
    KeyAssignment want;
    // Key 0x3A goes in byte 2 and repeat 1 in byte 3. Step one is code 4 pressed with delay 100,
    // encoded as 0x0A. Step two is code 4 released with delay 0, which is 0x01 | 0x80.
    want[2] = 0x3A, want[3] = 1, want[4] = 4, want[5] = 0x0A, want[6] = 4, want[7] = 0x81;
    EXPECT_EQ(image.bytes, want.bytes);
}

// An absent selected key leaves the whole image unchanged, while an absent group still writes the
// key and the count.
TEST(FillMacroPage, WhatIsFilledWhenInputIsMissing) {
    const auto events = Events({{"4", "0", "100"}});
    const std::span<const MacroStepText> group(events);
    KeyAssignment image;
    FillMacroPage(image, std::nullopt, 1, group);
    EXPECT_EQ(image.bytes, KeyAssignment{}.bytes) << "empty selected-key set";

    // 258 is 0x102, so byte 3 receives 2.
    FillMacroPage(image, 0x3A, 258, std::nullopt);  // no group row selected
    EXPECT_EQ(image[2], 0x3A);
    EXPECT_EQ(image[3], 2) << "low byte of the repeat count";
    EXPECT_EQ(image[4], 0);

    KeyAssignment zero;
    FillMacroPage(zero, 0, 1, group);
    EXPECT_EQ(zero[3], 1);
    EXPECT_EQ(zero[4], 0) << "key code 0 writes no steps";

    // An empty group leaves every step byte, from 4 to the end, at zero.
    KeyAssignment empty;
    FillMacroPage(empty, 0x3A, 1, std::span<const MacroStepText>());
    for (size_t i = 4; i < KeyAssignment::kSize; ++i) EXPECT_EQ(empty[i], 0);
}

// Steps start at byte 4 and take two bytes each, so step k sits at 4 + 2k. The 82nd step (k = 81)
// lands at 166, and of 90 steps the last 8 are dropped.
TEST(FillMacroPage, KeepsTheFirst82StepsOfALongerGroup) {
    std::vector<std::string> codes;
    for (int i = 0; i < 90; ++i) codes.push_back(std::to_string(i + 1));
    std::vector<MacroStepText> events;
    for (const std::string& c : codes) events.push_back({c, "0", "0"});

    KeyAssignment image;
    EXPECT_EQ(FillMacroPage(image, 5, 1, std::span<const MacroStepText>(events)).dropped, 8u);
    EXPECT_EQ(image[166], 82) << "the 82nd step occupies bytes 166-167";
    // Delay "0" pressed encodes to 0x01, as in the delay table.
    EXPECT_EQ(image[167], 0x01);
    EXPECT_EQ(image[2], 5);
}

TEST(FillRemapPages, SingleKeyAndMediaKey) {
    KeyAssignment image;
    // Pre-filling with 0x55 shows which bytes each page writes and which it leaves alone.
    image.bytes.fill(0x55);
    FillSingleKeyPage(image, 41, 4);
    // A captured key zeroes bytes 0 to 5 and puts the key in byte 2, while byte 6 keeps its old
    // value.
    EXPECT_EQ((std::vector<uint8_t>(image.bytes.begin(), image.bytes.begin() + 7)),
              (std::vector<uint8_t>{0, 0, 4, 0, 0, 0, 0x55}));

    KeyAssignment none;
    none.bytes.fill(0x55);
    FillSingleKeyPage(none, 41, 0);
    EXPECT_EQ(none[2], 0) << "no captured key: only byte 2";
    EXPECT_EQ(none[3], 0x55);

    // Media entries use only the low byte of their first code. An entry with no codes, a null
    // entry or no selected key writes nothing.
    const KeyListEntry mute{"Mute", {226}}, wide{"W", {0x1E9}}, zero{"Z", {0x100}}, noCode{"N", {}};
    KeyAssignment media;
    FillMediaKeyPage(media, 41, &mute);
    EXPECT_EQ(media[2], 226);
    EXPECT_EQ(media[3], 0);
    FillMediaKeyPage(media, 41, &wide);
    EXPECT_EQ(media[2], 0xE9) << "low byte of the first code";

    KeyAssignment untouched;
    untouched.bytes.fill(0x55);
    FillMediaKeyPage(untouched, 41, nullptr);
    FillMediaKeyPage(untouched, 41, &noCode);
    FillMediaKeyPage(untouched, std::nullopt, &mute);
    EXPECT_EQ(untouched[2], 0x55);
    // 0x100 has low byte 0, so byte 2 becomes 0 and the rest stays as it was.
    FillMediaKeyPage(untouched, 41, &zero);
    EXPECT_EQ(untouched[2], 0);
    EXPECT_EQ(untouched[3], 0x55) << "a code with low byte 0 writes only byte 2";
}

// A chord of n codes becomes n presses with timing 0x45 in list order. Then come releases with
// timing 0x81 of codes 2 to n in order, and the first code is released last.
TEST(FillFunctionKeyPage, PressesInOrderThenReleasesTheRestThenTheFirst) {
    const KeyListEntry desktop{"Show desktop", {227, 7}};
    KeyAssignment image;
    FillFunctionKeyPage(image, 0x3A, &desktop);
    KeyAssignment want;
    // Two codes give four steps: 227 and 7 pressed, 7 released, then 227 released, with 1 in byte
    // 3.
    const uint8_t head[] = {0, 0, 0x3A, 1, 227, 0x45, 7, 0x45, 7, 0x81, 227, 0x81};
    std::copy(std::begin(head), std::end(head), want.bytes.begin());
    EXPECT_EQ(image.bytes, want.bytes);

    const KeyListEntry three{"Task manager", {224, 225, 41}};
    KeyAssignment t;
    FillFunctionKeyPage(t, 1, &three);
    const std::vector<MacroStep> steps{{224, 0x45}, {225, 0x45}, {41, 0x45},
                                       {225, 0x81}, {41, 0x81},  {224, 0x81}};
    for (size_t k = 0; k < steps.size(); ++k) EXPECT_EQ(t.Step(k), steps[k]) << k;
    // The step after the six that were written stays zero.
    EXPECT_EQ(t.Step(6), MacroStep{});
}

// An empty code list writes only the key, and a null entry writes nothing. A chord longer than 41
// codes is cut to its first 41, so that its 82 steps still fit.
TEST(FillFunctionKeyPage, MissingInputAndOverlongChord) {
    const KeyListEntry empty{"E", {}};
    KeyAssignment image;
    FillFunctionKeyPage(image, 0x3A, &empty);
    EXPECT_EQ(image[2], 0x3A);
    EXPECT_EQ(image[3], 0) << "an entry without codes writes only byte 2";
    KeyAssignment none;
    FillFunctionKeyPage(none, 0x3A, nullptr);
    EXPECT_EQ(none[2], 0);

    KeyListEntry big{"Big", {}};
    for (int i = 0; i < 50; ++i) big.codes.push_back(10 + i);
    KeyAssignment b;
    // 50 codes minus the 41 kept gives 9 dropped. Presses fill steps 0 to 40, releases of codes 2
    // to 41 fill steps 41 to 80, and the first code's release fills step 81.
    EXPECT_EQ(FillFunctionKeyPage(b, 0x3A, &big).dropped, 9u);
    EXPECT_EQ(b.Step(40), (MacroStep{50, 0x45})) << "the 41st code is the last one pressed";
    EXPECT_EQ(b.Step(41), (MacroStep{11, 0x81}));
    EXPECT_EQ(b.Step(81), (MacroStep{10, 0x81}))
        << "the first code is released last, in bytes 166-167";
}

}  // namespace
