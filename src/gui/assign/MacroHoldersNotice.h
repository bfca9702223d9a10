#pragma once
#include <QString>
#include <functional>
#include <vector>

#include "macro/MacroLibrary.h"
#include "record/MacroCopy.h"

class QWidget;

// What the assignment dialog says of the keys that hold the library's macros: which keys hold the
// group shown ("Used by W and F3 in profile 1"), and, once the editing is done, whether to write
// the new version of an edited group to the keys that still hold the old one.
class MacroHoldersNotice {
public:
    // The keys holding macros by the record, and the library as the dialog opens.
    void Set(std::vector<MacroHolder> holders, const MacroLibrary& library);

    // "Used by W and F3 in profile 1" for the group at row of library; "" when no key holds it.
    QString UsedBy(const MacroLibrary& library, int row) const;

    // For each group edited since Set whose keys (all but those skip takes) now hold an older
    // version: asks whether to write the new version to them. Returns the groups to write.
    std::vector<MacroRewrite> AskRewrites(
        QWidget* parent, const MacroLibrary& library,
        const std::function<bool(const MacroHolder&)>& skip) const;

    // "W and F3 in profile 1", "W in profile 1 and F3 in profile 2".
    static QString KeysText(const std::vector<MacroHolder>& holders);

private:
    std::vector<MacroHolder> holders_;
    MacroLibrary before_;
};
