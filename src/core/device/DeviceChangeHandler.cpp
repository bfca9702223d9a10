/*
 * Reacts to device-change messages by testing for the keyboard and then reopening it through
 * HidDevice. The outcome is named for diagnostic lines.
 */
#include "device/DeviceChangeHandler.h"

#include "device/KeyboardInterface.h"

DeviceChangeHandler::DeviceChangeHandler(HidDevice& device, const DeviceIdentity& identity,
                                         std::ostream& diagnostics)
    : device_(device), identity_(identity), diagnostics_(diagnostics) {}

DeviceChangeOutcome DeviceChangeHandler::OnDeviceChange() {
    // The presence test runs without the gate. When nothing matches, NoteAbsent replaces the
    // earlier open error, and the handle is left alone.
    if (!FindKeyboardInterface(device_.backend(), identity_, diagnostics_)) {
        device_.NoteAbsent();
        return DeviceChangeOutcome::Absent;
    }
    return device_.Open(identity_) ? DeviceChangeOutcome::Connected
                                   : DeviceChangeOutcome::OpenFailed;
}

const char* DeviceChangeOutcomeName(DeviceChangeOutcome outcome) {
    switch (outcome) {
        case DeviceChangeOutcome::Connected: return "connected";
        case DeviceChangeOutcome::OpenFailed: return "open failed";
        case DeviceChangeOutcome::Absent: return "absent";
    }
    // Reached only for a value outside the enum.
    return "?";
}
