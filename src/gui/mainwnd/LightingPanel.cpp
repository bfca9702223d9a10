/*
 * Finds the lighting controls by name in the host window's layout, groups the direction, colour
 * and zone choices into check groups, and reads or writes all of them as one
 * LightingControlValues. Attach must run once the layout is built; the colour rows and zones are
 * loaded on demand, once, by LoadColourPanels, which ShowPanels calls when a mode needs any of
 * them. Until then shownValues_ carries the values set, so Values reports them and loading applies
 * them. SetPanelShown hides or shows each panel and, before the window is first shown, makes its
 * layouts measure again.
 */
#include "mainwnd/LightingPanel.h"

#include <QLayout>
#include <QSlider>
#include <string>
#include <vector>

#include "base/NamedIdTable.h"
#include "toolkit/UiHostWindow.h"
#include "toolkit/UiLanguage.h"

namespace {

// Ids come back in the order of the names, so index i of a group built from them is the i-th name.
std::vector<int> Ids(std::initializer_list<const char*> names) {
    std::vector<int> ids;
    for (const char* n : names) ids.push_back(NamedIdForName(n));
    return ids;
}

// For area 3 these are the ids of udef_area3_color2 through udef_area3_color8: seven ids, and
// index 0 is cell 2.
std::vector<int> AreaIds(int area) {
    std::vector<int> ids;
    for (int cell = 2; cell <= 8; ++cell)
        ids.push_back(
            NamedIdForName("udef_area" + std::to_string(area) + "_color" + std::to_string(cell)));
    return ids;
}

}  // namespace

LightingPanel::LightingPanel(UiHostWindow& window, std::function<void(const QString&)> problem)
    : window_(window), problem_(std::move(problem)) {}

void LightingPanel::Attach() {
    UiHost& h = window_.host();
    speedSlider_ = qobject_cast<QSlider*>(h.FindByName("bar_speed", "sliderbar"));
    brightnessSlider_ = qobject_cast<QSlider*>(h.FindByName("bar_brightness", "sliderbar"));
    directionGroup_ =
        BuildCheckGroup(&window_, Ids({"radio_direction_left", "radio_direction_right"}));
    speedPanel_ = h.FindByName("bar_speed_parent", "window");
    brightnessPanel_ = h.FindByName("bar_brightness_parent", "window");
    directionPanel_ = h.FindByName("radio_direction_parent", "window");
}

bool LightingPanel::LoadColourPanels() {
    // A failed load also sets coloursLoaded_, so later calls neither retry nor report again; they
    // return whether any of the three panels was found.
    if (coloursLoaded_) return colorPanel_ || colorPanelBlack_ || userAreaPanel_;
    coloursLoaded_ = true;
    UiHost& h = window_.host();
    QString problem;
    // A missing holder is not a failure: the groups are still built from whatever controls exist.
    if (QWidget* holder = h.FindByName("lighting_colour_panels", "window");
        holder && !h.LoadDeferred(holder, &problem)) {
        if (problem_)
            problem_(UiLanguage::Tr("The lighting colours cannot be shown: %1").arg(problem));
        return false;
    }
    // The groups are built only after the load, so that the deferred controls their ids name
    // exist.
    colorGroup1_ =
        BuildCheckGroup(&window_, Ids({"bar_color1", "bar_color2", "bar_color3", "bar_color4",
                                       "bar_color5", "bar_color6", "bar_color7"}));
    colorGroup2_ =
        BuildCheckGroup(&window_, Ids({"bar_color11", "bar_color22", "bar_color33", "bar_color44",
                                       "bar_color55", "bar_color66", "bar_color77"}));
    // Area 1 goes to userAreaGroups_[0] and area 6 to userAreaGroups_[5].
    for (int area = 1; area <= 6; ++area)
        userAreaGroups_[static_cast<size_t>(area - 1)] = BuildCheckGroup(&window_, AreaIds(area));
    colorPanel_ = h.FindByName("bar_color_parent", "window");
    colorPanelBlack_ = h.FindByName("bar_color_parent_black", "window");
    userAreaPanel_ = h.FindByName("udef_area_parent", "window");
    // They start hidden; ShowPanels decides which ones the mode shows.
    for (QWidget* panel : {colorPanel_.data(), colorPanelBlack_.data(), userAreaPanel_.data()})
        if (panel) panel->setVisible(false);
    // Applies the values set before the colours existed.
    SetValues(shownValues_);
    return true;
}

LightingControlValues LightingPanel::Values() const {
    LightingControlValues v;
    v.speed = speedSlider_ ? speedSlider_->value() : 0;
    v.brightness = brightnessSlider_ ? brightnessSlider_->value() : 0;
    v.direction = directionGroup_.CheckedIndex();
    if (!coloursLoaded_) {
        // Not made yet: what they would show.
        v.colorRow1 = shownValues_.colorRow1;
        v.colorRow2 = shownValues_.colorRow2;
        v.areas = shownValues_.areas;
        return v;
    }
    v.colorRow1 = colorGroup1_.CheckedIndex();
    v.colorRow2 = colorGroup2_.CheckedIndex();
    for (size_t i = 0; i < v.areas.size(); ++i) v.areas[i] = userAreaGroups_[i].CheckedIndex();
    return v;
}

void LightingPanel::SetValues(const LightingControlValues& v) {
    // Values set from code raise no events, so nothing is sent from here.
    shownValues_ = v;
    if (speedSlider_) speedSlider_->setValue(v.speed);
    if (brightnessSlider_) brightnessSlider_->setValue(v.brightness);
    directionGroup_.CheckOnly(v.direction);
    // Before the colours are loaded these groups are not built yet; shownValues_ keeps the values
    // until LoadColourPanels applies them.
    colorGroup1_.CheckOnly(v.colorRow1);
    colorGroup2_.CheckOnly(v.colorRow2);
    for (size_t i = 0; i < v.areas.size(); ++i) userAreaGroups_[i].CheckOnly(v.areas[i]);
}

void LightingPanel::ShowPanels(const LightingPanels& p) {
    // Loading first, before the table below is filled, lets the table hold the colour panels
    // rather than nulls.
    const bool colours = p.colorRow1 || p.colorRow2 || p.areas;
    if (colours) LoadColourPanels();
    const std::pair<QWidget*, bool> panels[] = {
        {directionPanel_, p.direction},   {speedPanel_, p.speed},
        {brightnessPanel_, p.brightness}, {colorPanel_, p.colorRow1},
        {colorPanelBlack_, p.colorRow2},  {userAreaPanel_, p.areas},
    };
    UiHost& h = window_.host();
    // The holder of the colour rows and zones takes no room (nor spacing) when none is shown.
    SetPanelShown(h.FindByName("lighting_colour_panels", "window"), colours);
    for (const auto& [panel, shown] : panels) SetPanelShown(panel, shown);
    // Modes without a colour to choose say so, rather than leave the colour column blank.
    SetPanelShown(h.FindByName("lighting_colour_hint", "text"), !colours);
}

void LightingPanel::SetPanelShown(QWidget* panel, bool shown) {
    // Skips a null panel and one already in the wanted state: with shown true and the panel not
    // hidden, nothing is done.
    if (!panel || panel->isHidden() == !shown) return;
    panel->setVisible(shown);
    if (window_.isVisible()) return;
    // Before the first showing nothing tells the layouts that an item came or went: the layouts
    // from the panel up to the window measure again, every other size stays as measured.
    for (QWidget* w = panel->parentWidget(); w; w = w->parentWidget()) {
        if (QLayout* layout = w->layout()) {
            layout->invalidate();
            for (QLayout* nested : layout->findChildren<QLayout*>()) nested->invalidate();
        }
        w->updateGeometry();
        // The walk stops at the window, so no layout above it is touched.
        if (w == &window_) break;
    }
}
