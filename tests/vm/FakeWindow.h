#pragma once
// The main window's side of the protocol functions without a display: its state and the
// protocol tests' fakes of its widgets.
#include "ProtocolFakes.h"
#include "protocol/KeyboardState.h"
#include "protocol/ProtocolContext.h"

struct FakeWindow {
    ProtocolContext Context(HidDevice& device, Pacer& pacer) {
        return {device, pacer, state, picture, prompt, profileCombo, ledModeCombo, lighting};
    }

    KeyboardState state;
    protocol_fakes::Transcript log;
    protocol_fakes::FakePicture picture{log};
    protocol_fakes::FakePrompt prompt{log};
    protocol_fakes::FakeCombo profileCombo, ledModeCombo;
    protocol_fakes::FakeLighting lighting;
};
