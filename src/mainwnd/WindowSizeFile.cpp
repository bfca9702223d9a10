/*
 * Keeps the main window's size as one XML element in a small file, reading it back under a byte
 * limit with range checks and writing it by atomic replacement.
 */
#include "mainwnd/WindowSizeFile.h"

#include <pugixml.hpp>

#include "app/NumberText.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFileRead.h"

std::string WindowSizeFile::DefaultPath() { return UserConfigFolder() + "/window.xml"; }

std::optional<WindowSizeFile::Size> WindowSizeFile::Load() const {
    std::string text;
    // Anything short of a complete bounded read (a missing, oversized or unreadable file) gives no
    // size.
    if (ReadFileBounded(path_, kMaxFileBytes, text) != FileReadResult::Ok) return std::nullopt;
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return std::nullopt;
    const pugi::xml_node window = doc.child("window");
    const Size size{ParseDecimal32(window.attribute("width").value()), ParseDecimal32(window.attribute("height").value())};
    // Both sides must be within 1..kMaxSide. A width of 0 or of 20000 discards the whole file.
    if (size.width <= 0 || size.height <= 0 || size.width > kMaxSide || size.height > kMaxSide) return std::nullopt;
    return size;
}

bool WindowSizeFile::Save(Size size) const {
    const std::string text = "<?xml version=\"1.0\"?>\n<window width=\"" + std::to_string(size.width) + "\" height=\"" +
                             std::to_string(size.height) + "\"/>\n";
    // The folder is made first. If it cannot be made, or the write fails, false is returned.
    return EnsureFolderFor(path_) && WriteFileAtomically(path_, text);
}
