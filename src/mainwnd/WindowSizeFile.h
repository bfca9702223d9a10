#pragma once
#include <optional>
#include <string>

// The main window's size between runs: the file window.xml, `<window width="…" height="…"/>`, in
// logical pixels. The window writes it when it ends and reads it at the next start.
class WindowSizeFile {
public:
    struct Size {
        int width = 0;
        int height = 0;
    };
    // Larger sizes, or a file of more bytes, are not a size this program wrote.
    static constexpr int kMaxSide = 16384;
    static constexpr size_t kMaxFileBytes = 4096;

    // In the user's configuration folder, beside store.xml.
    static std::string DefaultPath();

    explicit WindowSizeFile(std::string path) : path_(std::move(path)) {}

    // The stored size; nothing when the file is missing, damaged or holds no usable size.
    std::optional<Size> Load() const;
    // Saved atomically; false when it could not be written (the old file then stays).
    bool Save(Size size) const;

private:
    std::string path_;
};
