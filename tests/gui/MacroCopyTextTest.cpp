// What the picture and the dialog say of a key holding a macro, over the library group (unchanged,
// changed, renamed, deleted) and what the record knows of the key (whole, being written, damaged).
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "assign/KeyPressText.h"
#include "macro/MacroLimits.h"
#include "macro/MacroRecorder.h"
#include "picture/KeyDetailsText.h"
#include "record/DialogOpening.h"
#include "toolkit/UiLanguage.h"

namespace {

// The group is H with state 0 and a delay of 250, then H with state 1. It is the macro the slot
// records and the library may still hold.
MacroGroup Hello() {
    return MacroGroup{"Hello macro", {{"11", "H", "0", "250"}, {"11", "H", "1", "0"}}};
}

// Library is how the library's group differs from the slot, and Record is how much the record
// knows of the key.
enum class Library { Unchanged, Changed, Renamed, Deleted };
enum class Record { Whole, Writing, Damaged };

// Each case is a library and record pair, with the opening, mark and words expected for it.
struct Case {
    Library library;
    Record record;
    MacroCopyState state;
    int groupRow;
    bool offerAddGroup;
    KeyMark mark;
    const char* words;
};

// "Other" comes first, so Hello sits at row 1. When Hello is deleted, no row matches and groupRow
// is -1.
MacroLibrary LibraryFor(Library kind) {
    MacroLibrary library;
    library.groups.push_back({"Other", {{"4", "A", "0", "0"}}});
    MacroGroup hello = Hello();
    if (kind == Library::Changed) hello.events[0].delay = "500";
    if (kind == Library::Renamed) hello.name = "Greeting";
    if (kind != Library::Deleted) library.groups.push_back(hello);
    return library;
}

// The slot is for key 0x1A and carries the same name and events as Hello.
RecordedSlot SlotFor(Record kind) {
    RecordedSlot slot;
    slot.owner = 0x1A;
    slot.kind = SlotKind::Macro;
    slot.name = "Hello macro";
    slot.repeat = 1;
    slot.events = Hello().events;
    slot.seq = 1;
    if (kind == Record::Writing) {
        // A slot being written keeps only its owner and the writing flag. Name, events and repeat
        // are left empty.
        slot = RecordedSlot{};
        slot.owner = 0x1A;
        slot.writing = true;
    }
    // Damaged differs from Whole only in the code of the second event.
    if (kind == Record::Damaged) slot.events[1].code = "H";
    return slot;
}

TEST(MacroCopyText, TheKeySaysWhichVersionItHoldsAndTheDialogOffersWhatFits) {
    UiLanguage::Install(SourceResources(), "lang_en");
    // The same placeholder name is given for every usage.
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
        // Only a changed group marks the key as older. A renamed or deleted group keeps the plain
        // macro mark.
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
            // A slot being written gets the unknown mark, while a damaged slot keeps the macro
            // mark.
            EXPECT_EQ(KeyDetailsText::MarkFor(slot, &library),
                      r == Record::Writing ? KeyMark::Unknown : KeyMark::Macro);
            EXPECT_EQ(KeyDetailsText::Words("W", slot, nameOf, &library),
                      r == Record::Writing ? "W — details unknown (a write was cut short)"
                                           : "W — macro, details unknown");
        }
    }
}

// Every text that tells a macro's length counts key presses, and every limit is the one number a
// key holds, in both languages.
TEST(MacroCopyText, EveryTextCountsKeyPressesAgainstOneLimit) {
    // Hello's two events plus three more copies make eight events, which the text counts as 4 key
    // presses.
    RecordedSlot eight = SlotFor(Record::Whole);
    const std::vector<MacroEvent> two = Hello().events;
    for (int i = 0; i < 3; ++i) eight.events.insert(eight.events.end(), two.begin(), two.end());
    const auto nameOf = [](uint8_t) { return QString(); };
    // Every expected limit text is built from kKeyboardKeys.
    const std::string limit = std::to_string(kKeyboardKeys);
    struct Row {
        const char* language;
        QString text;
        QString expected;
    };
    UiLanguage::Install(SourceResources(), "lang_en");
    // Each text is made while its language is installed, so it keeps that language when the rows
    // are compared later.
    std::vector<Row> rows = {
        {"en", KeyPressText(1), "1 key press"},
        {"en", KeyDetailsText::What(eight, nameOf),
         "macro “Hello macro”, 4 key presses, repeated 1×"},
        {"en", UiLanguage::Tr(MacroRecorder::kLimitText),
         QString::fromStdString("Recording stopped: a macro holds up to " + limit +
                                " key presses.")},
    };
    UiLanguage::Install(SourceResources(), "lang_cn");
    rows.push_back(
        {"cn", KeyDetailsText::What(eight, nameOf), "宏“Hello macro”，4 次按键，重复 1 次"});
    rows.push_back({"cn", UiLanguage::Tr(MacroRecorder::kLimitText),
                    QString::fromStdString("录制已停止：一个宏最多 " + limit + " 次按键。")});
    // English is installed again, so code run after this test sees English texts.
    UiLanguage::Install(SourceResources(), "lang_en");
    for (const Row& r : rows) EXPECT_EQ(r.text, r.expected) << r.language;
    // The recorder's limit must be the same number as the keyboard's.
    EXPECT_EQ(kRecordKeys, kKeyboardKeys);
}

}  // namespace
