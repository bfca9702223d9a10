#include <gtest/gtest.h>

#include "TestFiles.h"
#include "macro/MacroEventEditor.h"
#include "macro/MacroGroupEditor.h"
#include "macro/MacroLibraryHistory.h"

namespace {

class MacroHistory : public ::testing::Test {
protected:
    TempFolder dir;
    MacroLibrary lib{dir / "macro.xml"};
    MacroLibraryHistory history{lib};
    MacroGroupEditor groups{lib};
    MacroEventEditor events{lib};

    void SetUp() override {
        groups.SetHistory(&history);
        events.SetHistory(&history);
        lib.AddGroup("g");
        events.ShowGroup(lib.Group(0));
    }
    std::string OnDisk() {
        MacroLibrary disk;
        disk.LoadMacroFile(lib.path);
        return disk.Serialize();
    }
};

TEST_F(MacroHistory, KeystrokesAndRecordingsMergeOtherEditsDoNot) {
    groups.Rename(0, "R");
    groups.Rename(0, "Re");
    groups.Rename(0, "Rel");  // one rename
    events.AddEvent(4, 0, "A", 0, "record 1");
    events.AddEvent(4, 1, "A", 0, "record 1");  // one recording
    events.AddEvent(5, 0, "B", 0, "record 2");  // the next one
    events.EditDelay(0, "2");
    events.EditDelay(0, "25");  // one delay
    events.EditDelay(1, "7");   // another cell
    EXPECT_EQ(history.UndoLabel(), "Delay");
    for (const char* label : {"Delay", "Delay", "Record", "Record", "Rename group"}) {
        const MacroLibraryHistory::Result r = history.Undo();
        EXPECT_TRUE(r.done);
        EXPECT_EQ(r.label, label);
        EXPECT_EQ(r.row, 0);
        EXPECT_EQ(OnDisk(), lib.Serialize());
    }
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(lib.groups[0].name, "g");
    EXPECT_TRUE(lib.groups[0].events.empty());
    // Undo ends a merge: typing on after it is a step of its own, and it drops what could be
    // redone.
    history.Redo();
    groups.Rename(0, "Relo");
    EXPECT_FALSE(history.CanRedo());
    history.Undo();
    EXPECT_EQ(lib.groups[0].name, "Rel");
}

TEST_F(MacroHistory, EditsThatChangeNothingAreNoStepsAndTheOldestStepsGo) {
    events.MoveUp(0);              // refused
    events.MoveDown(-1);           // refused
    groups.Rename(0, "g");         // the same name
    events.AddEvent(0, 0, "", 0);  // no code
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.Undo().done);
    for (size_t i = 0; i < MacroLibraryHistory::kMaxSteps + 5; ++i) groups.AddDefaultGroup();
    size_t undone = 0;
    while (history.Undo().done) ++undone;
    EXPECT_EQ(undone, MacroLibraryHistory::kMaxSteps);
    EXPECT_EQ(lib.GroupCount(), 6);
}

}  // namespace
