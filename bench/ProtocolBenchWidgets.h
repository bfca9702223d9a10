/*
 * Empty implementations of the key picture, prompt and lighting interfaces, enough to build a
 * protocol context with no window.
 */
#pragma once
// The window's widgets as the protocol benchmarks need them: there, and doing nothing.
#include <string>

#include "protocol/IKeyPicture.h"
#include "protocol/ILightingControls.h"
#include "protocol/IUserPrompt.h"

class NoPicture : public IKeyPicture {
public:
    void UncheckAllKeys() override {}
    void CheckKey(uint8_t) override {}
};
class NoPrompt : public IUserPrompt {
public:
    void ShowMessage(const std::string&, const std::string&) override {}
    // Every question comes back as cancelled, so a caller testing the answer goes down its cancel
    // path.
    bool AskOkCancel(const std::string&, const std::string&) override { return false; }
};
class NoLighting : public ILightingControls {
public:
    LightingControlValues Values() const override { return {}; }
    void SetValues(const LightingControlValues&) override {}
    void ShowPanels(const LightingPanels&) override {}
};
