#pragma once
#include <functional>
#include <optional>
#include <string>

#include "mainwnd/WindowSizeFile.h"

class LightingPanel;
class UiHostWindow;
class WindowOnScreen;

// The main window's size: as large as the largest lighting mode needs, so that choosing a mode
// never changes it, with the lighting panel at one height, so that the picture above it never
// moves; and the size and place the user left it at. Measuring shows every mode's panels once,
// which is slow before the colour panels are made: a fit measured at an earlier start is drawn
// first, and the window measures again after its first paint.
class WindowFit {
public:
    // `modeShown` is the lighting mode the selector shows (its panels are shown again after a
    // measure).
    WindowFit(UiHostWindow& window, LightingPanel& lighting, std::function<int()> modeShown);
    ~WindowFit();

    // Before Start: the fit measured at an earlier start (WindowSizeFile), kept there again.
    void RememberFrom(const std::string& path);
    // Sizes the window: at the remembered fit when it is of this version and language (the
    // measuring is then pending), else measured now.
    void Start();
    // The measure a remembered fit put off is still to come.
    bool pending() const { return pending_; }
    // After the first paint: the deferred panels, then the measured fit.
    void Complete();

    // The size and place the user left the window at, where they still apply; without them (or
    // with no path), the window's natural size centred on the primary screen.
    void Place(const std::string& path);
    bool Save(const std::string& path) const;

private:
    WindowSizeFile::Fit Measure();
    void Apply(const WindowSizeFile::Fit& fit);
    // Saves a fit that differs from the remembered one beside the stored size.
    void Keep();
    void MeasureAndKeep();

    UiHostWindow& window_;
    LightingPanel& lighting_;
    std::function<int()> modeShown_;
    WindowOnScreen* onScreen_ = nullptr;
    std::optional<WindowSizeFile::Fit> remembered_;
    std::optional<WindowSizeFile::Fit> fit_;
    std::string path_;
    bool pending_ = false;
};
