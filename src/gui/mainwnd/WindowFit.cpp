#include "mainwnd/WindowFit.h"

#include <algorithm>
#include <vector>

#include "mainwnd/LightingPanel.h"
#include "mainwnd/WindowOnScreen.h"
#include "protocol/LightingRecord.h"
#include "toolkit/UiHostWindow.h"
#include "toolkit/UiLanguage.h"

WindowFit::WindowFit(UiHostWindow& window, LightingPanel& lighting, std::function<int()> modeShown)
    : window_(window), lighting_(lighting), modeShown_(std::move(modeShown)) {}

WindowFit::~WindowFit() = default;

void WindowFit::RememberFrom(const std::string& path) {
    path_ = path;
    remembered_ = WindowSizeFile(path).LoadFit();
}

void WindowFit::Start() {
    UiHost& h = window_.host();
    onScreen_ = new WindowOnScreen(&window_, h.FindByName("titlebar", "window"),
                                   h.FindByName("body", "window"));
    const std::string language = UiLanguage::Current().toStdString();
    if (remembered_ && remembered_->language == language &&
        remembered_->version == KBDCONF_VERSION && !lighting_.coloursLoaded()) {
        // Drawn at the fit of the last start; the rest follows the first paint.
        Apply(*remembered_);
        pending_ = true;
        return;
    }
    lighting_.LoadColourPanels();
    MeasureAndKeep();
}

void WindowFit::Complete() {
    if (!pending_) return;
    pending_ = false;
    const int mode = modeShown_();
    lighting_.LoadColourPanels();
    if (mode >= 0 && mode < kLedModeCount) lighting_.ShowPanels(PanelsForMode(mode));
    // Fonts or the layouts may have changed since the fit was remembered: the window follows
    // what it measures now (unchanged, nothing moves).
    MeasureAndKeep();
}

void WindowFit::MeasureAndKeep() {
    fit_ = Measure();
    Apply(*fit_);
    Keep();
}

WindowSizeFile::Fit WindowFit::Measure() {
    const int shown = std::max(modeShown_(), 0);
    // Sizes count with the style sheet's paddings and borders, which apply once polished.
    window_.ensurePolished();
    QSize least(0, 0);
    QWidget* lighting = window_.host().FindByName("lighting_card", "window");
    // The height it has now is one it was given, not one it needs.
    if (lighting) lighting->setMinimumHeight(0);
    int lightingHeight = 0;
    std::vector<LightingPanels> measured;
    for (int mode = 0; mode < kLedModeCount; ++mode) {
        const LightingPanels panels = PanelsForMode(mode);
        if (std::find(measured.begin(), measured.end(), panels) != measured.end()) continue;
        measured.push_back(panels);
        // Measured only: laying the panels out at a size smaller than they need would squeeze
        // the hidden ones for good.
        lighting_.ShowPanels(panels);
        onScreen_->ContentChanged();
        least = least.expandedTo(window_.minimumSizeHint());
        if (lighting)
            lightingHeight = std::max(lightingHeight, lighting->minimumSizeHint().height());
    }
    lighting_.ShowPanels(PanelsForMode(shown));
    return {UiLanguage::Current().toStdString(), KBDCONF_VERSION, least.width(), least.height(),
            lightingHeight};
}

void WindowFit::Apply(const WindowSizeFile::Fit& fit) {
    if (QWidget* lighting = window_.host().FindByName("lighting_card", "window"))
        lighting->setMinimumHeight(fit.lighting);
    onScreen_->SetLeast(QSize(fit.width, fit.height));
    window_.resize(window_.size().expandedTo(window_.minimumSize()));
}

void WindowFit::Keep() {
    // Kept as soon as it is measured: a start that is ended by force still leaves it for the next.
    if (path_.empty() || !fit_ || (remembered_ && *fit_ == *remembered_)) return;
    if (WindowSizeFile(path_).SaveFit(*fit_, {window_.width(), window_.height()}))
        remembered_ = fit_;
}

void WindowFit::Place(const std::string& path) {
    onScreen_->Place(path.empty() ? std::nullopt : WindowSizeFile(path).Load());
}

bool WindowFit::Save(const std::string& path) const {
    // A start that ended before it measured keeps the fit it was drawn at.
    return WindowSizeFile(path).Save(onScreen_->ToStore(), fit_ ? fit_ : remembered_);
}
