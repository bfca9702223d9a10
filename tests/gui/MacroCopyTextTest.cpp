// What the picture and the dialog say of a key holding a macro, over the library group (unchanged,
// changed, renamed, deleted) and what the record knows of the key (whole, being written, damaged).
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "mainwnd/KeyDetailsText.h"
#include "record/DialogOpening.h"
#include "ui/UiLanguage.h"

namespace {

MacroGroup Hello() {
    return MacroGroup{"Hello macro", {{"11", "H", "0", "250"}, {"11", "H", "1", "0"}}};
}

enum class Library { Unchanged, Changed, Renamed, Deleted };
enum class Record { Whole, Writing, Damaged };

struct Case {
    Library library;
    Record record;
    MacroCopyState state;
    int groupRow;
    bool offerAddGroup;
    KeyMark mark;
    const char* words;
};

MacroLibrary LibraryFor(Library kind) {
    MacroLibrary library;
    library.groups.push_back({"Other", {{"4", "A", "0", "0"}}});
    MacroGroup hello = Hello();
    if (kind == Library::Changed) hello.events[0].delay = "500";
    if (kind == Library::Renamed) hello.name = "Greeting";
    if (kind != Library::Deleted) library.groups.push_back(hello);
    return library;
}

RecordedSlot SlotFor(Record kind) {
    RecordedSlot slot;
    slot.owner = 0x1A;
    slot.kind = SlotKind::Macro;
    slot.name = "Hello macro";
    slot.repeat = 1;
    slot.events = Hello().events;
    slot.seq = 1;
    if (kind == Record::Writing) slot = RecordedSlot{.owner = 0x1A, .writing = true};
    if (kind == Record::Damaged) slot.events[1].code = "H";
    return slot;
}

TEST(MacroCopyText, TheKeySaysWhichVersionItHoldsAndTheDialogOffersWhatFits) {
    UiLanguage::Install(SourceResources(), "lang_en");
    const auto nameOf = [](uint8_t) { return QStringLiteral("?"); };
    const Case cases[] = {
        {Library::Unchanged, Record::Whole, MacroCopyState::Current, 1, false, KeyMark::Macro,
         "W — macro “Hello macro”, 1 key press, repeated 1×"},
        {Library::Changed, Record::Whole, MacroCopyState::Older, 1, false, KeyMark::MacroOlder,
         "W holds an older version of “Hello macro” (1 key press, repeated 1×)"},
        {Library::Renamed, Record::Whole, MacroCopyState::Renamed, 1, false, KeyMark::Macro,
         "W — macro “Hello macro”, now named “Greeting”, 1 key press, repeated 1×"},
        {Library::Deleted, Record::Whole, MacroCopyState::Gone, -1, true, KeyMark::Macro,
         "W — macro “Hello macro” (no longer in the library), 1 key press, repeated 1×"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        const MacroLibrary library = LibraryFor(c.library);
        const RecordedSlot slot = SlotFor(c.record);
        const DialogOpening o = OpeningFor(&slot, library, {}, {});
        EXPECT_EQ(o.macroCopy, c.state);
        EXPECT_EQ(o.groupRow, c.groupRow);
        EXPECT_EQ(o.offerAddGroup, c.offerAddGroup);
        EXPECT_EQ(KeyDetailsText::MarkFor(slot, &library), c.mark);
        EXPECT_EQ(KeyDetailsText::Words("W", slot, nameOf, &library), c.words);
    }
    // Whatever the library holds, a key the record does not know whole is never matched to a
    // group: nothing chosen, nothing offered.
    for (Library l : {Library::Unchanged, Library::Changed, Library::Renamed, Library::Deleted}) {
        const MacroLibrary library = LibraryFor(l);
        for (Record r : {Record::Writing, Record::Damaged}) {
            const RecordedSlot slot = SlotFor(r);
            const DialogOpening o = OpeningFor(&slot, library, {}, {});
            EXPECT_EQ(o.macroCopy, MacroCopyState::Unknown);
            EXPECT_EQ(o.groupRow, -1);
            EXPECT_FALSE(o.offerAddGroup);
            EXPECT_EQ(KeyDetailsText::MarkFor(slot, &library), r == Record::Writing ? KeyMark::Unknown : KeyMark::Macro);
            EXPECT_EQ(KeyDetailsText::Words("W", slot, nameOf, &library),
                      r == Record::Writing ? "W — details unknown (a write was cut short)" : "W — macro, details unknown");
        }
    }
}

}  // namespace
