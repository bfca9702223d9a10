#include <gtest/gtest.h>

#include "macro/AssignmentDialogState.h"
#include "record/AssignmentContent.h"
#include "record/KeyboardRecord.h"

namespace {

using Owners = std::array<uint8_t, kSlotCount>;

RecordedSlot Macro(std::string name) {
    RecordedSlot s;
    s.kind = SlotKind::Macro;
    s.name = std::move(name);
    s.repeat = 1;
    s.events = {{"4", "A", "0", "100"}, {"4", "A", "1", "0"}};
    return s;
}

RecordedSlot Remap(uint8_t target) {
    RecordedSlot s;
    s.kind = SlotKind::Key;
    s.target = target;
    return s;
}

TEST(KeyboardRecord, ReadBackWinsOverTheRecord) {
    KeyboardRecord record;
    Owners macros{}, remaps{};
    macros[0] = 26;  // W
    remaps[2] = 57;  // Caps Lock
    record.Reconcile(1, macros, remaps);
    ASSERT_TRUE(record.RecordWritten(1, macros, 26, Macro("Reload")));
    ASSERT_TRUE(record.RecordWritten(1, remaps, 57, Remap(224)));

    // Another program frees W's slot, gives slot 1 to Q and assigns F5 a remap slot.
    macros = {};
    macros[1] = 20;
    remaps[4] = 62;
    EXPECT_TRUE(record.Reconcile(1, macros, remaps));
    EXPECT_EQ(record.SlotOfKey(1, 26), nullptr);
    ASSERT_NE(record.SlotOfKey(1, 57), nullptr);
    EXPECT_EQ(record.SlotOfKey(1, 57)->kind, SlotKind::Key);
    EXPECT_EQ(record.SlotOfKey(1, 57)->target, 224);
    for (uint8_t key : {uint8_t{20}, uint8_t{62}}) {
        ASSERT_NE(record.SlotOfKey(1, key), nullptr);
        EXPECT_EQ(record.SlotOfKey(1, key)->kind, SlotKind::Unknown);
    }
    // The same read-back again changes nothing; other profiles are untouched.
    EXPECT_FALSE(record.Reconcile(1, macros, remaps));
    EXPECT_TRUE(record.profiles[0].Empty());
    EXPECT_TRUE(record.profiles[2].Empty());

    // A slot now owned by a different key is not the recorded one any more.
    remaps[2] = 58;
    record.Reconcile(1, macros, remaps);
    EXPECT_EQ(record.SlotOfKey(1, 57), nullptr);
    EXPECT_EQ(record.SlotOfKey(1, 58)->kind, SlotKind::Unknown);
}

TEST(KeyboardRecord, WriteRecordedOnlyWhereTheReadBackShowsIt) {
    KeyboardRecord record;
    Owners macros{}, remaps{};
    EXPECT_FALSE(record.RecordWritten(0, macros, 26, Macro("Lost")));  // the write did not arrive
    macros[5] = 26;
    EXPECT_FALSE(record.RecordWritten(0, remaps, 26, Remap(4)));        // wrong table
    EXPECT_FALSE(record.RecordWritten(3, macros, 26, Macro("x")));      // no such profile
    EXPECT_FALSE(record.RecordWritten(0, macros, 26, RecordedSlot{}));  // nothing known to record
    ASSERT_TRUE(record.RecordWritten(0, macros, 26, Macro("Reload")));
    EXPECT_EQ(record.profiles[0].macros[5]->owner, 26);
    EXPECT_EQ(record.profiles[0].macros[5]->name, "Reload");
}

TEST(KeyboardRecord, TheLaterOfAMacroAndARemapDescribesTheKey) {
    KeyboardRecord record;
    Owners macros{}, remaps{};
    macros[0] = 26;
    remaps[0] = 26;
    record.Reconcile(0, macros, remaps);
    EXPECT_EQ(record.SlotOfKey(0, 26)->kind, SlotKind::Unknown);
    record.RecordWritten(0, macros, 26, Macro("Reload"));
    EXPECT_EQ(record.SlotOfKey(0, 26)->kind, SlotKind::Macro);
    record.RecordWritten(0, remaps, 26, Remap(5));
    EXPECT_EQ(record.SlotOfKey(0, 26)->kind, SlotKind::Key);
    record.RecordWritten(0, macros, 26, Macro("Again"));
    EXPECT_EQ(record.SlotOfKey(0, 26)->name, "Again");
    EXPECT_EQ(record.KnownSlotCount(), 2u);
}

// A slot is marked before its write and described again only once a read-back confirms the write:
// a record saved in between never claims the slot's old content.
TEST(KeyboardRecord, ASlotBeingWrittenClaimsNothingUntilConfirmed) {
    KeyboardRecord record;
    Owners macros{}, remaps{};
    remaps[3] = 20;  // Q
    macros[1] = 20;
    record.Reconcile(0, macros, remaps);
    ASSERT_TRUE(record.RecordWritten(0, remaps, 20, Remap(26)));     // Q sends W
    ASSERT_TRUE(record.RecordWritten(0, macros, 20, Macro("Old")));  // … or did, before a macro

    EXPECT_FALSE(record.MarkWriting(0, false, 12, 20));  // no such slot
    EXPECT_FALSE(record.MarkWriting(3, false, 3, 20));   // no such profile
    ASSERT_TRUE(record.MarkWriting(0, false, 3, 20));    // Q's remap slot is about to be written
    for (int pass = 0; pass < 2; ++pass) {
        const RecordedSlot* q = record.SlotOfKey(0, 20);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->kind, SlotKind::Unknown) << "neither the old remap nor the older macro";
        EXPECT_TRUE(q->writing);
        // The program ended before the read-back; the next read-back shows Q still owning the slot.
        record.Reconcile(0, macros, remaps);
    }
    ASSERT_TRUE(record.RecordWritten(0, remaps, 20, Remap(8)));  // the write of E, confirmed
    EXPECT_EQ(record.SlotOfKey(0, 20)->kind, SlotKind::Key);
    EXPECT_EQ(record.SlotOfKey(0, 20)->target, 8);
    EXPECT_FALSE(record.SlotOfKey(0, 20)->writing);

    // A write that never arrived: the slot reads back free and the mark goes with it.
    ASSERT_TRUE(record.MarkWriting(0, true, 7, 21));
    EXPECT_TRUE(record.Reconcile(0, macros, remaps));
    EXPECT_EQ(record.SlotOfKey(0, 21), nullptr);
}

TEST(KeyboardRecord, LightingProfileAndFactoryReset) {
    KeyboardRecord record;
    auto lighting = InitialLightingModes();
    lighting[4][0] = 6;
    record.RecordLighting(4, lighting);
    record.RecordLighting(10, InitialLightingModes());  // no such mode: ignored
    record.RecordActiveProfile(2);
    record.RecordActiveProfile(7);
    EXPECT_EQ(record.ledMode, 4);
    EXPECT_EQ(record.lighting, lighting);
    EXPECT_EQ(record.activeProfile, 2);

    Owners macros{};
    macros[0] = 26;
    record.Reconcile(2, macros, Owners{});
    record.RecordFactoryReset();
    EXPECT_TRUE(record.profiles[2].Empty());
    EXPECT_EQ(record.activeProfile, 0);
    EXPECT_EQ(record.ledMode, 0);
    EXPECT_EQ(record.lighting, InitialLightingModes());
}

TEST(AssignmentContent, TheImageDecidesTheKind) {
    MacroGroup group{"Reload", {{"21", "R", "0", "10"}, {"21", "R", "1", "0"}}};
    KeyListEntry volume{"Volume up", {233}};
    KeyListEntry copy{"Copy", {224, 6}};

    KeyAssignment image;
    image[2] = 26;
    image[3] = 3;
    RecordedSlot slot = ContentOfAssignment(image, {AssignmentPageMacro, &group, nullptr});
    EXPECT_EQ(slot.kind, SlotKind::Macro);
    EXPECT_EQ(slot.name, "Reload");
    EXPECT_EQ(slot.repeat, 3);
    EXPECT_EQ(slot.events, group.events);

    image[3] = 1;
    slot = ContentOfAssignment(image, {AssignmentPageFunction, nullptr, &copy});
    EXPECT_EQ(slot.kind, SlotKind::Chord);
    EXPECT_EQ(slot.name, "Copy");
    EXPECT_EQ(slot.codes, copy.codes);

    image[2] = 233;
    image[3] = 0;
    slot = ContentOfAssignment(image, {AssignmentPageMediaKey, nullptr, &volume});
    EXPECT_EQ(slot.kind, SlotKind::Media);
    EXPECT_EQ(slot.target, 233);
    EXPECT_EQ(slot.name, "Volume up");

    // A macro whose repeat count has a low byte of 0 is sent as a remap to the key's own code.
    image[2] = 26;
    slot = ContentOfAssignment(image, {AssignmentPageMacro, &group, nullptr});
    EXPECT_EQ(slot.kind, SlotKind::Key);
    EXPECT_EQ(slot.target, 26);
}

}  // namespace
