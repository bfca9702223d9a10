#pragma once
#include <optional>
#include <string>

// The main window's size and place between runs: the file window.xml, `<window width="…"
// height="…" x="…" y="…" scale="…"/>`, in logical pixels at the device pixel ratio `scale` (x and y
// only where the platform tells where windows are). The window writes it when it ends and reads it
// at the next start.
//
// Beside the size it keeps what the window measured of its layout, `<fit language="…"
// version="…" width="…" height="…" lighting="…"/>`: the smallest size that holds every lighting
// mode and the lighting panel's height. With it the next start of the same version in the same
// language can draw the window before the seldom shown parts of the lighting panel exist.
class WindowSizeFile {
public:
    struct Point {
        int x = 0;
        int y = 0;
    };
    struct Size {
        Size() = default;
        Size(int w, int h) : width(w), height(h) {}

        int width = 0;
        int height = 0;
        // The top-left corner on the desktop; none where it is not known.
        std::optional<Point> position;
        // The device pixel ratio the numbers are counted at; 0 where it is not known (files of
        // earlier versions).
        double scale = 0;
    };
    struct Fit {
        std::string language;
        std::string version;
        int width = 0;
        int height = 0;
        int lighting = 0;

        bool operator==(const Fit&) const = default;
    };
    // Larger sizes, or a file of more bytes, are not a size this program wrote.
    static constexpr int kMaxSide = 16384;
    static constexpr size_t kMaxFileBytes = 4096;
    static constexpr double kMaxScale = 16;

    // In the user's configuration folder, beside store.xml.
    static std::string DefaultPath();

    explicit WindowSizeFile(std::string path) : path_(std::move(path)) {}

    // The stored size; nothing when the file is missing, damaged or holds no usable size.
    std::optional<Size> Load() const;
    // The stored fit; nothing when there is none or it is not one this program wrote.
    std::optional<Fit> LoadFit() const;
    // Saved atomically; false when it could not be written (the old file then stays).
    bool Save(Size size, const std::optional<Fit>& fit = std::nullopt) const;
    // Saves a new fit beside the stored size (`size` where none is stored).
    bool SaveFit(const Fit& fit, Size size) const;

private:
    std::string path_;
};
