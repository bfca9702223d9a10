#pragma once
#include <optional>
#include <string>

// The language chosen in the menu, kept for the next start in the user's configuration folder
// (installed mode only: in portable mode config.xml beside the program is the user's own to edit,
// and nothing new is written there). config.xml's language stays the default.
class RememberedLanguage {
public:
    explicit RememberedLanguage(std::string path);
    // The file used by the program: "language" in the user's configuration folder; empty in
    // portable mode.
    static std::string DefaultPath();

    // true for Chinese, false for English; nothing when no choice was kept (or it is unreadable).
    std::optional<bool> Load() const;
    // Keeps the choice. false (errno set) when it could not be saved; nothing to do without a path.
    bool Save(bool chinese) const;

private:
    std::string path_;
};
