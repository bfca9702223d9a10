/*
 * Keeps the menu's language in a small file as "cn" or "en". Load reads it back leniently, and
 * Save replaces it atomically; an empty path turns both into no-ops.
 */
#include "config/RememberedLanguage.h"

#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFileRead.h"

RememberedLanguage::RememberedLanguage(std::string path) : path_(std::move(path)) {}

std::string RememberedLanguage::DefaultPath() {
    return IsPortableMode() ? std::string() : UserConfigFolder() + "/language";
}

std::optional<bool> RememberedLanguage::Load() const {
    if (path_.empty()) return std::nullopt;
    std::string text;
    // At most 64 bytes are read. Trailing newlines and spaces are then stripped, so the "cn\n"
    // that Save writes reads back as "cn".
    if (ReadFileBounded(path_, 64, text) != FileReadResult::Ok) return std::nullopt;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text == "cn") return true;
    if (text == "en") return false;
    return std::nullopt;
}

bool RememberedLanguage::Save(bool chinese) const {
    // An empty path (portable mode) counts as success: there is nothing to keep.
    if (path_.empty()) return true;
    return EnsureFolderFor(path_) &&
           WriteFileAtomically(path_, chinese ? "cn\n" : "en\n", FileRole::Own);
}
