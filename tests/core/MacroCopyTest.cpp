#include <gtest/gtest.h>

#include "protocol/KeyAssignment.h"
#include "record/MacroCopy.h"

namespace {

RecordedSlot Copy(std::string name, std::vector<MacroEvent> events, uint8_t owner = 26) {
    RecordedSlot s;
    s.owner = owner;
    s.kind = SlotKind::Macro;
    s.name = std::move(name);
    s.repeat = 2;
    s.events = std::move(events);
    s.seq = 1;
    return s;
}

const std::vector<MacroEvent> kA = {{"4", "A", "0", "250"}, {"4", "A", "1", "0"}};
const std::vector<MacroEvent> kB = {{"5", "B", "0", "0"}, {"5", "B", "1", "0"}};

// A copy is tied to its group by name and compared by what the keyboard plays; an old library's
// duplicate names are told apart by content.
TEST(MacroCopy, MatchesByNameThenByContent) {
    MacroLibrary lib;
    lib.groups = {{"Hello", kB}, {"Hello", kA}, {"Renamed", kA}};
    EXPECT_EQ(MatchMacroCopy(Copy("Hello", kA), lib).groupRow, 1);
    EXPECT_EQ(MatchMacroCopy(Copy("Hello", kA), lib).state, MacroCopyState::Current);
    // Key names are only shown: a copy whose names differ is the same macro.
    std::vector<MacroEvent> renamedKeys = kA;
    renamedKeys[0].name = "a";
    EXPECT_EQ(MatchMacroCopy(Copy("Hello", renamedKeys), lib).state, MacroCopyState::Current);
    lib.groups.erase(lib.groups.begin() + 1);
    EXPECT_EQ(MatchMacroCopy(Copy("Hello", kA), lib).state, MacroCopyState::Older);
    EXPECT_EQ(MatchMacroCopy(Copy("Hello", kA), lib).groupRow, 0);

    // A group longer than a key holds is compared by what was written of it.
    MacroGroup longGroup{"Long", {}};
    for (int i = 0; i < 90; ++i) longGroup.events.push_back({"4", "A", i % 2 ? "1" : "0", "0"});
    lib.groups.push_back(longGroup);
    std::vector<MacroEvent> written(longGroup.events.begin(),
                                    longGroup.events.begin() + KeyAssignment::kMaxSteps);
    EXPECT_EQ(MatchMacroCopy(Copy("Long", written), lib).state, MacroCopyState::Current);
}

TEST(MacroCopy, ADamagedOrUnfinishedCopyIsNeverMatched) {
    MacroLibrary lib;
    lib.groups = {{"Hello", kA}};
    std::vector<MacroEvent> badCode = kA;
    badCode[1].code = "A";
    RecordedSlot writing;
    writing.owner = 26;
    writing.writing = true;
    for (const RecordedSlot& slot : {Copy("Hello", {}), Copy("Hello", badCode), writing}) {
        EXPECT_FALSE(IsIntactMacroCopy(slot));
        EXPECT_EQ(MatchMacroCopy(slot, lib).state, MacroCopyState::Unknown);
        EXPECT_EQ(MatchMacroCopy(slot, lib).groupRow, -1);
    }
}

// The keys holding macros, and what an edited group's new version writes to them: only their own
// slots, their own repeat counts, and the profile shown at the end.
TEST(MacroCopy, HoldersAndTheirRewrite) {
    KeyboardRecord record;
    record.profiles[0].macros[3] = Copy("Hello", kA, 26);
    record.profiles[2].macros[0] = Copy("Hello", kA, 60);
    record.profiles[2].macros[1] = Copy("Other", kB, 61);
    RecordedSlot remapLater;
    remapLater.owner = 61;
    remapLater.kind = SlotKind::Key;
    remapLater.target = 4;
    remapLater.seq = 5;
    record.profiles[2].remaps[0] = remapLater;  // 61 now sends A: its macro is not what it does
    const std::vector<MacroHolder> holders = MacroHoldersOf(record);
    ASSERT_EQ(holders.size(), 2u);
    EXPECT_EQ(holders[0].profile, 0);
    EXPECT_EQ(holders[1].key, 60);

    MacroLibrary lib;
    lib.groups = {{"Other", kB}, {"Hello", kB}};
    EXPECT_EQ(HoldersOfGroup(holders, lib, 1).size(), 2u);
    EXPECT_TRUE(HoldersOfGroup(holders, lib, 0).empty());

    const KeyboardRecord setup = RewriteSetup(record.id, {{lib.groups[1], holders}}, 1);
    EXPECT_EQ(setup.activeProfile, 1);
    EXPECT_EQ(setup.ledMode, -1);  // no lighting
    EXPECT_EQ(setup.KnownSlotCount(), 2u);
    ASSERT_TRUE(setup.profiles[2].macros[0]);
    EXPECT_EQ(setup.profiles[2].macros[0]->owner, 60);
    EXPECT_EQ(setup.profiles[2].macros[0]->events, kB);
    EXPECT_EQ(setup.profiles[2].macros[0]->repeat, 2);
}

}  // namespace
