/*
 * Remembers, per kind of file, the folder last used: the constructor reads both folders from an
 * XML file, and Remember writes the whole file again whenever one changes. StartFolder falls back
 * from the remembered folder to Documents to home, and instance makes the one shared object from
 * DefaultPath on first use.
 */
#include "toolkit/RecentFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <pugixml.hpp>

#include "base/XmlText.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFileRead.h"

namespace {
// A folders file larger than this is not read, so nothing is remembered.
constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr const char* kMacros = "macros";
constexpr const char* kSetups = "setups";

bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// Attribute text is written escaped by pugixml; a folder name holds any character but NUL.
std::string Serialize(const QString& macros, const QString& setups) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("folders");
    // An empty folder is left out of the file, so reading it back gives an empty string again.
    if (!macros.isEmpty()) root.append_attribute(kMacros) = macros.toUtf8().constData();
    if (!setups.isEmpty()) root.append_attribute(kSetups) = setups.toUtf8().constData();
    return XmlText(doc);
}
}  // namespace

RecentFolders::RecentFolders(std::string path) : path_(std::move(path)) {
    std::string text;
    if (ReadFileBounded(path_, kMaxFileBytes, text) != FileReadResult::Ok) return;
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return;
    // Without a folders element root is an empty node whose attributes read as "", so both folders
    // stay empty.
    const pugi::xml_node root = doc.child("folders");
    macros_ = QString::fromUtf8(root.attribute(kMacros).value());
    setups_ = QString::fromUtf8(root.attribute(kSetups).value());
}

RecentFolders& RecentFolders::instance() {
    // Never freed: the dialogs of the whole run share it.
    static RecentFolders* folders = new RecentFolders(DefaultPath());
    return *folders;
}

std::string RecentFolders::DefaultPath() { return UserConfigFolder() + "/folders.xml"; }

QString RecentFolders::StartFolder(Kind kind) const {
    if (IsFolder(Of(kind))) return Of(kind);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a Documents folder of its own Qt names the home folder itself.
    if (IsFolder(documents)) return QDir::cleanPath(documents);
    return QDir::homePath();
}

QString RecentFolders::StartPath(Kind kind, const QString& suggestedName) const {
    return QDir(StartFolder(kind)).filePath(suggestedName);
}

bool RecentFolders::Remember(Kind kind, const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    // The same folder as before: nothing is written and the call counts as saved.
    if (Of(kind) == folder) return true;
    // Set before saving, so the new folder holds for this run even when the write below fails.
    Of(kind) = folder;
    return EnsureFolderFor(path_) &&
           WriteFileAtomically(path_, Serialize(macros_, setups_), FileRole::Own);
}
