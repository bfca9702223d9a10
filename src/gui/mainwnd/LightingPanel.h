#pragma once
#include <QPointer>
#include <QSlider>
#include <QString>
#include <array>
#include <functional>

#include "protocol/ILightingControls.h"
#include "toolkit/CheckGroup.h"

class QWidget;
class UiHostWindow;

// The main window's lighting panel: the speed and brightness sliders, the direction, the two
// colour rows and the six zones, and which of them the mode shown uses. The colour rows and zones
// are a deferred part of the layout, made the first time a mode needs them (or the window
// measures itself); until then the values they would show are kept here.
class LightingPanel : public ILightingControls {
public:
    // `problem` tells the user (translated) when the colours cannot be loaded.
    LightingPanel(UiHostWindow& window, std::function<void(const QString&)> problem);

    // Looks up the sliders, the direction and their panels (after the layout is built).
    void Attach();
    // The deferred colour rows and zones: made, their groups built and set to the values shown.
    // false when they could not be loaded (said once).
    bool LoadColourPanels();
    bool coloursLoaded() const { return coloursLoaded_; }

    LightingControlValues Values() const override;
    void SetValues(const LightingControlValues& values) override;
    void ShowPanels(const LightingPanels& panels) override;

    QSlider* speedSlider() const { return speedSlider_; }
    QSlider* brightnessSlider() const { return brightnessSlider_; }
    const CheckGroup& directionGroup() const { return directionGroup_; }
    QWidget* speedPanel() const { return speedPanel_; }
    QWidget* brightnessPanel() const { return brightnessPanel_; }
    QWidget* directionPanel() const { return directionPanel_; }
    // Null until the colours are made.
    QWidget* colorPanel() const { return colorPanel_; }
    QWidget* colorPanelBlack() const { return colorPanelBlack_; }
    QWidget* userAreaPanel() const { return userAreaPanel_; }

private:
    void SetPanelShown(QWidget* panel, bool shown);

    UiHostWindow& window_;
    std::function<void(const QString&)> problem_;
    QPointer<QSlider> speedSlider_;
    QPointer<QSlider> brightnessSlider_;
    CheckGroup directionGroup_;
    CheckGroup colorGroup1_;
    CheckGroup colorGroup2_;
    std::array<CheckGroup, 6> userAreaGroups_;
    QPointer<QWidget> speedPanel_;
    QPointer<QWidget> brightnessPanel_;
    QPointer<QWidget> directionPanel_;
    QPointer<QWidget> colorPanel_;
    QPointer<QWidget> colorPanelBlack_;
    QPointer<QWidget> userAreaPanel_;
    // The values last shown, for the controls that are not made yet.
    LightingControlValues shownValues_;
    bool coloursLoaded_ = false;
};
