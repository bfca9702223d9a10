#pragma once
#include <QString>
#include <functional>

class MacroHistoryBar;
class MacroLibrary;
class MacroLibraryHistory;
class MacroGroup;
class QWidget;

// The assignment dialog's import and export of macro files (.mcr): asks for the file, says why
// nothing happened when nothing did, remembers the folder of a file that worked and tells what
// was done in the history bar's notice.
class MacroFileTransfer {
public:
    // Called with the row of the first imported group, before the notice says where they came from.
    using ShowImported = std::function<void(int row)>;

    MacroFileTransfer(QWidget* dialog, MacroLibrary& library, MacroLibraryHistory& history,
                      MacroHistoryBar& bar, ShowImported showImported);

    // The file's groups join the library, each under a name of its own, as one step of the
    // history; selectedRow is the row shown before.
    void Import(int selectedRow);
    // The group, or the whole library when group is null.
    void Export(const MacroGroup* group);

private:
    QWidget* dialog_;
    MacroLibrary& library_;
    MacroLibraryHistory& history_;
    MacroHistoryBar& bar_;
    ShowImported showImported_;
};
