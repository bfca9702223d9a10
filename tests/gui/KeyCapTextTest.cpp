// The few characters a keycap shows under its legend for what the key now does, in both languages.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "picture/KeyDetailsText.h"
#include "picture/KeyMarkPainter.h"
#include "toolkit/UiLanguage.h"

namespace {

// Each row's slot shares the owner 0x1A and seq 1, so the rows differ only in kind, name and
// target.
RecordedSlot Slot(SlotKind kind, std::string name, uint8_t target = 0) {
    RecordedSlot slot;
    slot.owner = 0x1A;
    slot.kind = kind;
    slot.name = std::move(name);
    slot.target = target;
    slot.seq = 1;
    return slot;
}

// Both events use the same code, so Macro("") with the default "11" gives exactly the events of
// the library group built below.
RecordedSlot Macro(std::string name, const char* code = "11") {
    RecordedSlot slot = Slot(SlotKind::Macro, std::move(name));
    slot.repeat = 1;
    slot.events = {{code, "", "0", "250"}, {code, "", "1", "0"}};
    return slot;
}

TEST(KeyCapText, EachKindShowsItsNewFunctionShortlyInBothLanguages) {
    // Only the three key codes the rows use are answered; any other code, such as 0x28, gets
    // "Enter".
    const auto nameOf = [](uint8_t code) {
        return code == 0xE0   ? QStringLiteral("Ctrl Left")
               : code == 0xE4 ? QStringLiteral("Ctrl Right")
                              : QStringLiteral("Enter");
    };
    MacroLibrary library;
    // A group whose events equal those of a macro with code "11": Macro("Hello") shows "Greeting",
    // while Macro("Hello macro", "4") matches no group and keeps its own name.
    library.groups.push_back({"Greeting", Macro("").events});  // the group "Hello" was renamed to
    RecordedSlot damaged = Macro("Hello");
    // The second event's altered code keeps this copy from matching the group, and its row expects
    // the kind word.
    damaged.events[1].code = "H";
    // A slot with no kind but writing set expects empty text, like one of kind Unknown.
    RecordedSlot writing;
    writing.owner = 0x1A;
    writing.writing = true;
    struct Row {
        const char* what;
        RecordedSlot slot;
        const char* en;
        const char* cn;
    };
    const Row rows[] = {
        {"the left one of a pair is the key", Slot(SlotKind::Key, "", 0xE0), "Ctrl", "Ctrl"},
        {"the right one says so", Slot(SlotKind::Key, "", 0xE4), "R Ctrl", "R Ctrl"},
        {"any other key by its name", Slot(SlotKind::Key, "", 0x28), "Enter", "Enter"},
        {"a disabled key", Slot(SlotKind::Key, "", 0), "Off", "禁用"},
        {"a media symbol", Slot(SlotKind::Media, "Play/Pause", 205), "▶❚❚", "▶❚❚"},
        {"a media word", Slot(SlotKind::Media, "Volume up", 233), "Vol +", "音量+"},
        {"a media key of no table, by its entry", Slot(SlotKind::Media, "Volume up", 0x70),
         "Volume up", "音量加"},
        {"a chord without its keys", Slot(SlotKind::Chord, "Copy (Ctrl+C)"), "Copy", "复制"},
        {"a macro by its name", Macro("Hello macro", "4"), "Hello macro", "Hello macro"},
        {"a renamed group by its new name", Macro("Hello"), "Greeting", "Greeting"},
        {"a damaged copy by its kind, never a group's name", damaged, "Macro", "宏"},
        {"a key assigned elsewhere shows its badge only", Slot(SlotKind::Unknown, ""), "", ""},
        {"a write cut short likewise", writing, "", ""},
    };
    // The language is installed before its rows run, so CapText reads that language's words.
    for (const char* language : {"lang_en", "lang_cn"}) {
        UiLanguage::Install(SourceResources(), language);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(language) + ": " + row.what);
            EXPECT_EQ(KeyDetailsText::CapText(row.slot, nameOf, &library),
                      QString::fromUtf8(std::string(language) == "lang_en" ? row.en : row.cn));
        }
    }
    // English goes back so tests that follow see English text.
    UiLanguage::Install(SourceResources(), "lang_en");
}

TEST(KeyCapText, ALongNameIsElidedToTheKeyAndAWideKeyShowsMore) {
    const QString name = QStringLiteral("Reload all tabs and clear the cache");
    // Both rectangles are 36 high; only the width changes from 36 to 96, and "Ctrl" must come back
    // whole at 36.
    const QString narrow = KeyMarkPainter::ElideCapText(name, QRectF(0, 0, 36, 36));
    const QString wide = KeyMarkPainter::ElideCapText(name, QRectF(0, 0, 96, 36));
    EXPECT_TRUE(narrow.endsWith(QChar(0x2026))) << narrow.toStdString();
    EXPECT_GT(wide.size(), narrow.size());
    EXPECT_EQ(KeyMarkPainter::ElideCapText(QStringLiteral("Ctrl"), QRectF(0, 0, 36, 36)), "Ctrl");
}

}  // namespace
