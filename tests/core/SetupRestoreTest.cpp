// The record following the keyboard through real commands, and a setup written back, against the
// emulated keyboard.
#include <gtest/gtest.h>

#include "ProtocolFakes.h"
#include "TestFiles.h"
#include "emulator/EmulatedKeyboard.h"
#include "macro/AssignmentDialogState.h"
#include "protocol/AssignmentCommands.h"
#include "protocol/FactoryReset.h"
#include "protocol/KeyAssignmentCodec.h"
#include "protocol/LightingCommands.h"
#include "protocol/ProfileCommands.h"
#include "record/AssignmentContent.h"
#include "record/RecordKeeper.h"
#include "record/SetupFile.h"
#include "record/SetupRestore.h"

using namespace protocol_fakes;

namespace {

// Members are built in declaration order, so the emulated keyboard exists before the rig that
// drives it, and the rig's state exists before the keeper that reads it. The keeper writes
// record.xml into the temporary folder.
struct KeyboardRig {
    TempFolder dir;
    EmulatedKeyboard keyboard{EmulatorLog()};
    Rig rig{keyboard};
    RecordKeeper keeper{dir / "record.xml", KeyboardId{0x1A2C, 0x9C01, ""}, rig.state};

    // Makes the keeper the context's observer. It also wires both combos, so
    // SelectWithNotification switches the profile or LED mode through the context, and the keeper
    // sees it.
    KeyboardRig() {
        rig.ctx.observer = &keeper;
        rig.profileCombo.onChange = [this] { OnProfileSelectionChanged(rig.ctx); };
        rig.ledModeCombo.onChange = [this] { OnLedModeChanged(rig.ctx); };
    }

    // The record content is taken from the image before ApplyAssignment is given it, and it is
    // recorded only after the write, for the one key passed as a one-element span.
    void Assign(uint8_t key, const KeyAssignment& filled, const ConfirmedChoice& choice) {
        KeyAssignment image = filled;
        const RecordedSlot content = ContentOfAssignment(image, choice);
        ApplyAssignment(rig.ctx, image, std::span<const uint8_t>(&key, 1));
        keeper.RecordAssignment(std::span<const uint8_t>(&key, 1), content);
    }

    // RestoreSetup calls this for each slot it restores, so the record follows what the restore
    // writes.
    SlotRestored Recorder() {
        return [this](uint8_t key, const RecordedSlot& slot) { keeper.RecordRestored(key, slot); };
    }
};

const MacroGroup kReload{"Reload", {{"21", "R", "0", "120"}, {"21", "R", "1", "0"}}};
const KeyListEntry kVolumeUp{"Volume up", {233}};
const KeyListEntry kCopy{"Copy", {224, 6}};

// W a macro, E a chord (profile 1); Caps Lock → Left Ctrl, F1 → Volume up (profile 3).
void AssignEachKind(KeyboardRig& k) {
    // Filled as the dialog fills them.
    KeyAssignment macro;
    // The steps carry the same values as kReload's events, without their second field, so the
    // recorded events can be compared with kReload.events.
    const MacroStepText steps[] = {{"21", "0", "120"}, {"21", "1", "0"}};
    FillMacroPage(macro, 26, 1, std::span<const MacroStepText>(steps));
    k.Assign(26, macro, {AssignmentPageMacro, &kReload, nullptr});
    KeyAssignment chord;
    FillFunctionKeyPage(chord, 8, &kCopy);
    k.Assign(8, chord, {AssignmentPageFunction, nullptr, &kCopy});
    // Index 2 is profile 3 in the comment's numbering, and the two remaining keys are assigned
    // there.
    k.rig.profileCombo.SelectWithNotification(2);
    KeyAssignment remap;
    // Byte 2 carries the target code: 224 (Left Ctrl) for Caps Lock here, 233 for F1 below.
    remap[2] = 224;
    k.Assign(57, remap, {AssignmentPageSingleKey, nullptr, nullptr});
    KeyAssignment media;
    media[2] = 233;
    k.Assign(58, media, {AssignmentPageMediaKey, nullptr, &kVolumeUp});
}

TEST(RecordKeeper, FollowsWritesReadBacksAndTheFile) {
    KeyboardRig k;
    AssignEachKind(k);
    // Selected after the assignments, so the record holds LED mode 4 next to active profile 2.
    k.rig.ledModeCombo.SelectWithNotification(4);
    const KeyboardRecord& r = k.keeper.record();
    EXPECT_EQ(r.activeProfile, 2);
    EXPECT_EQ(r.ledMode, 4);
    // Slots are looked up by zero-based profile and key code. The macro keeps its name and events,
    // the chord its codes, the remap its target, and the media key its list name.
    ASSERT_NE(r.SlotOfKey(0, 26), nullptr);
    EXPECT_EQ(r.SlotOfKey(0, 26)->name, "Reload");
    EXPECT_EQ(r.SlotOfKey(0, 26)->events, kReload.events);
    EXPECT_EQ(r.SlotOfKey(0, 8)->codes, kCopy.codes);
    EXPECT_EQ(r.SlotOfKey(2, 57)->target, 224);
    EXPECT_EQ(r.SlotOfKey(2, 58)->name, "Volume up");

    // What the file holds after every change is what a new run loads.
    RecordFile file(k.dir / "record.xml");
    file.Load();
    // Exactly one keyboard in a freshly loaded file, equal to the in-memory record.
    ASSERT_EQ(file.keyboards.size(), 1u);
    EXPECT_EQ(file.keyboards[0], r);

    // Another program frees Caps Lock and gives F5 a slot: the read-back wins.
    KeyboardFirmware::Profile& p2 = k.keyboard.firmware().profile(2);
    // The change is made directly in the firmware of profile index 2. Caps Lock's remap is
    // cleared, and slot 11 is given to F5 (62) with target 4.
    for (auto& s : p2.remaps)
        if (s.owner == 57) s = {};
    p2.remaps[11] = {62, 4};
    ReadBack(k.rig.ctx);
    EXPECT_EQ(k.keeper.record().SlotOfKey(2, 57), nullptr);
    // F5 appears with kind Unknown, since the record holds no content for a slot it did not write.
    EXPECT_EQ(k.keeper.record().SlotOfKey(2, 62)->kind, SlotKind::Unknown);

    // A read-back that does not reach the keyboard changes nothing.
    k.keyboard.Unplug();
    ReadBack(k.rig.ctx);
    EXPECT_NE(k.keeper.record().SlotOfKey(2, 58), nullptr);
}

// Records every (done, total) call and runs onStep, so a test can act mid-restore. It returns
// false, cancelling, only when done equals cancelAt.
struct Progress : IRestoreProgress {
    int cancelAt = -1;
    std::vector<std::pair<int, int>> steps;
    std::function<void(int)> onStep;
    bool Continue(int done, int total) override {
        steps.emplace_back(done, total);
        if (onStep) onStep(done);
        return done != cancelAt;
    }
};

TEST(SetupRestore, FactoryResetThenRestoreGivesTheSetupBack) {
    KeyboardRig k;
    AssignEachKind(k);
    k.rig.ledModeCombo.SelectWithNotification(8);
    // A full copy of the firmware, compared slot by slot once the restore is done.
    const KeyboardFirmware before = k.keyboard.firmware();

    // The reset prompt is answered OK. The keeper then holds the setup from before the reset, and
    // the record is left with no known slots.
    k.rig.prompt.answerOk = true;
    RestoreFactorySettings(k.rig.ctx);
    ASSERT_TRUE(k.keeper.setupBeforeReset());
    EXPECT_EQ(k.keeper.record().KnownSlotCount(), 0u);
    // The kept setup is read back from its file and must equal the keeper's copy, so the restore
    // below works from what a later run would load.
    const SetupLoad kept = LoadSetupFile(k.keeper.SetupBeforeResetPath());
    ASSERT_EQ(kept.status, SetupLoad::Status::Ok);
    EXPECT_EQ(*kept.keyboard, *k.keeper.setupBeforeReset());

    Progress progress;
    const RestoreSummary s = RestoreSetup(k.rig.ctx, *kept.keyboard, progress, k.Recorder());
    EXPECT_EQ(s.slotCount, 4);
    EXPECT_EQ(s.written, 4);
    EXPECT_TRUE(s.failures.empty());
    EXPECT_TRUE(s.lightingWritten);
    EXPECT_FALSE(s.cancelled);
    // Four slots plus the lighting make five steps, and the last progress call reports 5 of 5.
    EXPECT_EQ(progress.steps.back(), std::make_pair(5, 5));

    const KeyboardFirmware& after = k.keyboard.firmware();
    EXPECT_EQ(after.activeProfile(), before.activeProfile());
    // Slots are compared by index in every profile, so each one must come back to the same
    // position with the same owner, image bytes and remap target.
    for (int p = 0; p < kProfileCount; ++p) {
        for (int i = 0; i < kSlotCount; ++i) {
            EXPECT_EQ(after.profile(p).macros[i].owner, before.profile(p).macros[i].owner);
            EXPECT_EQ(after.profile(p).macros[i].image.bytes,
                      before.profile(p).macros[i].image.bytes);
            EXPECT_EQ(after.profile(p).remaps[i].owner, before.profile(p).remaps[i].owner);
            EXPECT_EQ(after.profile(p).remaps[i].target, before.profile(p).remaps[i].target);
        }
    }
    for (int m = 0; m < kLedModeCount; ++m) EXPECT_EQ(after.lighting(m), before.lighting(m));
    // The LED mode combo shows mode 8 again, and the record regains its four slots through the
    // Recorder callback.
    EXPECT_EQ(k.rig.ledModeCombo.selection, 8);
    EXPECT_EQ(k.keeper.record().KnownSlotCount(), 4u);
    EXPECT_EQ(k.keeper.record().SlotOfKey(0, 26)->name, "Reload");
}

// A setup written onto the keyboard it came from sends only what the keyboard does not hold by the
// read-backs and the record: nothing for an unchanged keyboard but the profile switches and their
// read-backs, one slot where another program took one away, everything for an emptied one.
TEST(SetupRestore, OnlyWhatTheKeyboardDoesNotHoldIsSent) {
    struct Case {
        const char* name;
        std::function<void(KeyboardFirmware&)> changeElsewhere;
        // The number of setup slots the restore finds already on the keyboard, and whether the
        // lighting needs no write.
        int alreadyInPlace;
        bool lightingInPlace;
        size_t sets;  // reports sent by the restore
    };
    const Case cases[] = {
        {"unchanged", [](KeyboardFirmware&) {}, 4, true, 4},
        {"Caps Lock freed elsewhere",
         [](KeyboardFirmware& f) {
             for (auto& s : f.profile(2).remaps)
                 if (s.owner == 57) s = {};
         },
         3, false, 4 + 2 + kLedModeCount},
        {"emptied", [](KeyboardFirmware& f) { f.ForgetMemory(); }, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardRig k;
        AssignEachKind(k);
        k.rig.ledModeCombo.SelectWithNotification(8);
        // The setup is the record taken after the assignments. The change elsewhere then touches
        // only the firmware, not the record.
        const KeyboardRecord setup = k.keeper.record();
        c.changeElsewhere(k.keyboard.firmware());
        const size_t setsBefore = k.keyboard.firmware().setCount();
        Progress progress;
        // The record as the keeper holds it before the restore, not re-read from the changed
        // firmware. It is handed to RestoreSetup as the keyboard's current contents.
        const KeyboardRecord current = k.keeper.record();
        const RestoreSummary s = RestoreSetup(k.rig.ctx, setup, progress, k.Recorder(), &current);
        EXPECT_EQ(s.written, 4);
        EXPECT_TRUE(s.failures.empty());
        EXPECT_EQ(s.alreadyInPlace, c.alreadyInPlace);
        EXPECT_EQ(s.lightingInPlace, c.lightingInPlace);
        EXPECT_TRUE(s.lightingWritten);
        // A zero in the table means the report count is not checked, as for the emptied keyboard.
        if (c.sets) {
            EXPECT_EQ(k.keyboard.firmware().setCount() - setsBefore, c.sets);
        }
        // Whatever was skipped, the keyboard ends holding the setup.
        const KeyboardFirmware& after = k.keyboard.firmware();
        EXPECT_EQ(after.activeProfile(), 2);
        // Each assigned key must own a macro or a remap slot in its profile, whichever kind it was
        // given.
        for (const auto& [profile, key] : {std::pair{0, 26}, {0, 8}, {2, 57}, {2, 58}}) {
            const KeyboardFirmware::Profile& p = after.profile(profile);
            const bool owned = std::any_of(p.macros.begin(), p.macros.end(),
                                           [&](auto& m) { return m.owner == key; }) ||
                               std::any_of(p.remaps.begin(), p.remaps.end(),
                                           [&](auto& r) { return r.owner == key; });
            EXPECT_TRUE(owned) << "key " << key;
        }
        EXPECT_EQ(k.keeper.record().KnownSlotCount(), 4u);
    }
}

TEST(SetupRestore, FullSlotsCancelAndUnplugEndInTheSummary) {
    KeyboardRig k;
    AssignEachKind(k);
    const KeyboardRecord setup = k.keeper.record();

    // Profile 1's macro slots all taken by other keys: W and E find no room.
    KeyboardFirmware::Profile& p1 = k.keyboard.firmware().profile(0);
    // Owners 100 and up fill every macro slot of profile index 0. W's macro and E's chord find no
    // room there, while the two slots of profile index 2 are still written.
    for (int i = 0; i < kSlotCount; ++i) p1.macros[i].owner = static_cast<uint8_t>(100 + i);
    Progress progress;
    RestoreSummary s = RestoreSetup(k.rig.ctx, setup, progress, k.Recorder());
    EXPECT_EQ(s.written, 2);
    ASSERT_EQ(s.failures.size(), 2u);
    EXPECT_EQ(s.failures[0].why, RestoreSummary::Failure::Why::NoSpace);
    // No log entry starts with "message": the failures are reported only in the summary.
    EXPECT_TRUE(std::none_of(k.rig.log.begin(), k.rig.log.end(),
                             [](const std::string& e) { return e.rfind("message", 0) == 0; }));

    // Cancel after the first slot.
    Progress cancel;
    // Returning false at done == 1 cancels after the first slot, so the lighting is never written.
    cancel.cancelAt = 1;
    s = RestoreSetup(k.rig.ctx, setup, cancel, k.Recorder());
    EXPECT_TRUE(s.cancelled);
    EXPECT_FALSE(s.lightingWritten);

    // Unplugged during the restore: it stops, and the record still matches the keyboard.
    p1 = {};
    ReadBack(k.rig.ctx);
    Progress unplug;
    // The keyboard goes away while the first slot is reported done, so the summary counts one slot
    // written and marks the keyboard gone.
    unplug.onStep = [&](int done) {
        if (done == 1) k.keyboard.Unplug();
    };
    s = RestoreSetup(k.rig.ctx, setup, unplug, k.Recorder());
    EXPECT_TRUE(s.keyboardGone);
    EXPECT_EQ(s.written, 1);
    k.keyboard.Replug();
    // Reopens with the same identity, then switches to profile index 0, whose read-back brings the
    // record back in line with the firmware.
    k.rig.device.Open(DeviceIdentity{0x1A2C, 0x9C01, -1, 3});
    k.rig.state.profileIndex_ = 0;
    SwitchProfile(k.rig.ctx);
    const KeyboardRecord& r = k.keeper.record();
    // Every macro key listed in the state after the switch has a slot in the record. E (8) has
    // none.
    for (uint8_t key : k.rig.state.macroKeyCodes_)
        if (key) {
            EXPECT_NE(r.SlotOfKey(0, key), nullptr);
        }
    EXPECT_EQ(r.SlotOfKey(0, 8), nullptr);
}

}  // namespace
