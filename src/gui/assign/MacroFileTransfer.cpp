#include "assign/MacroFileTransfer.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>

#include "assign/MacroHistoryBar.h"
#include "macro/ExtensionMatches.h"
#include "macro/MacroLibrary.h"
#include "macro/MacroLibraryHistory.h"
#include "toolkit/FileProblem.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/RecentFolders.h"
#include "toolkit/UiLanguage.h"

namespace {

// "mcr文件(mcr) (*.mcr)" in Chinese, as it always read there.
constexpr const char* kMacroFileFilter = "Macro files (*.mcr)";

QString MacroFileFilter() {
    return UiLanguage::Tr(kMacroFileFilter) + ";;" + UiLanguage::Tr("All files (*)");
}

// The group's name as a file name: what no file system takes is left out.
QString SuggestedMacroFileName(const std::string& groupName) {
    QString name = QString::fromStdString(groupName).trimmed();
    name.remove(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")));
    while (name.startsWith('.')) name.remove(0, 1);
    if (name.isEmpty()) name = QStringLiteral("kbdconf-macros");
    return name + QStringLiteral(".mcr");
}

constexpr const char* kWarning = "Warning";

}  // namespace

MacroFileTransfer::MacroFileTransfer(QWidget* dialog, MacroLibrary& library,
                                     MacroLibraryHistory& history, MacroHistoryBar& bar,
                                     ShowImported showImported)
    : dialog_(dialog),
      library_(library),
      history_(history),
      bar_(bar),
      showImported_(std::move(showImported)) {}

void MacroFileTransfer::Import(int selectedRow) {
    RecentFolders& folders = RecentFolders::instance();
    const QString path =
        ModalSeam::OpenFileName(dialog_, UiLanguage::Tr("Import macros"), MacroFileFilter(),
                                folders.StartFolder(RecentFolders::Kind::Macros));
    if (path.isEmpty()) return;
    if (!ExtensionMatches(path.toStdString())) {
        ModalSeam::MessageBox(
            dialog_, UiLanguage::Tr("%1 is not a macro file: macro files end in .mcr.").arg(path),
            UiLanguage::Tr(kWarning), ModalSeam::Buttons::Ok);
        return;
    }
    if (const QString why = FileReadProblem(path); !why.isEmpty()) {
        ModalSeam::MessageBox(
            dialog_, UiLanguage::Tr("The macro file %1 could not be read: %2.").arg(path, why),
            UiLanguage::Tr(kWarning), ModalSeam::Buttons::Ok);
        return;
    }
    // The file's groups join the library, each under a name of its own; asks nothing: the import
    // is one step that Undo takes back.
    MacroLibrary file;
    const bool loaded = file.LoadMacroFile(path.toStdString());
    int first = -1;
    if (loaded && file.GroupCount() > 0)
        history_.Edit("Import", selectedRow, [&] {
            first = library_.AddGroupsOf(file);
            library_.Save();
            return true;
        });
    if (!loaded) {
        // The library is as it was; say why nothing changed.
        ModalSeam::MessageBox(dialog_,
                              UiLanguage::Tr("%1 is not a macro file that can be read.").arg(path),
                              UiLanguage::Tr(kWarning), ModalSeam::Buttons::Ok);
        return;
    }
    folders.Remember(RecentFolders::Kind::Macros, path);
    if (first < 0) {
        ModalSeam::MessageBox(
            dialog_, UiLanguage::Tr("%1 holds no macro groups: nothing was imported.").arg(path),
            UiLanguage::Tr(kWarning), ModalSeam::Buttons::Ok);
        return;
    }
    // The first imported group is shown, so that the user sees what came in.
    showImported_(first);
    bar_.Notify("Macros imported from “%1”", QFileInfo(path).fileName());
}

void MacroFileTransfer::Export(const MacroGroup* group) {
    RecentFolders& folders = RecentFolders::instance();
    const QString path = ModalSeam::SaveFileName(
        dialog_, UiLanguage::Tr("Export macros"), MacroFileFilter(), "mcr",
        folders.StartPath(RecentFolders::Kind::Macros,
                          SuggestedMacroFileName(group ? group->name : std::string())));
    if (path.isEmpty()) return;
    if (!ExtensionMatches(path.toStdString())) {
        // Written anyway, Import could never read it back: say so instead of nothing.
        ModalSeam::MessageBox(dialog_,
                              UiLanguage::Tr("Macro files end in .mcr: nothing was written."),
                              UiLanguage::Tr(kWarning), ModalSeam::Buttons::Ok);
        return;
    }
    if (QFileInfo::exists(path) &&
        ModalSeam::MessageBox(
            dialog_,
            UiLanguage::Tr("“%1” already exists. Replace it?").arg(QFileInfo(path).fileName()),
            UiLanguage::Tr("Export macros"),
            ModalSeam::Buttons::OkCancelDefaultCancel) != ModalSeam::IdOk)
        return;
    MacroLibrary selected;
    if (group) selected.groups.push_back(*group);
    errno = 0;
    if (!(group ? selected : library_).SaveMacroFile(path.toStdString(), FileRole::NamedByUser)) {
        // The old file, if any, is as it was, and the next dialog does not start in a folder that failed.
        ModalSeam::MessageBox(dialog_,
                              UiLanguage::Tr("The macro file %1 could not be written: %2.")
                                  .arg(path, FileErrorReason(errno)),
                              UiLanguage::Tr(kWarning), ModalSeam::Buttons::Ok);
        return;
    }
    folders.Remember(RecentFolders::Kind::Macros, path);
    bar_.Notify("Macros exported to “%1”", QFileInfo(path).fileName());
}
