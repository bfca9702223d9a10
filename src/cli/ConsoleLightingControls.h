#pragma once
#include "protocol/ILightingControls.h"

// The lighting panel of kbdctl: plain values, no panels to show.
class ConsoleLightingControls : public ILightingControls {
public:
    LightingControlValues Values() const override { return values_; }
    void SetValues(const LightingControlValues& values) override { values_ = values; }
    void ShowPanels(const LightingPanels&) override {}

private:
    LightingControlValues values_;
};
