/*
 * Owns the one handle on the keyboard. Open finds the keyboards, prefers the one chosen or opened
 * before, and records why an open failed. Every other call first passes the cross-process gate,
 * and the transfers must move exactly 8 bytes.
 */
#include "device/HidDevice.h"

#include <cerrno>
#include <cstdio>

#include "device/KeyboardInterface.h"

HidDevice::HidDevice(HidBackend& backend, DeviceGate& gate, std::ostream& diagnostics)
    : backend_(backend), gate_(gate), diagnostics_(diagnostics) {}

HidDevice::~HidDevice() = default;

bool HidDevice::WaitForDeviceMutex() { return gate_.Pass(); }

// Errors meaning the node is gone count as Absent; anything not listed counts as Failed.
OpenError OpenErrorFromErrno(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return OpenError::NoPermission;
        case EBUSY: return OpenError::Busy;
        case ENOENT:
        case ENODEV:
        case ENXIO: return OpenError::Absent;
        default: return OpenError::Failed;
    }
}

bool HidDevice::Open(const DeviceIdentity& identity) {
    // When the gate times out, the failure is recorded as Failed and the handle is not touched.
    if (!WaitForDeviceMutex()) {
        lastOpenError_ = OpenError::Failed;
        return false;
    }
    const std::vector<FoundKeyboard> keyboards = FindKeyboards(backend_, identity, diagnostics_);
    // Without a choice, a reopen stays with the keyboard opened before while it is there: a second
    // keyboard plugged in meanwhile does not take its place.
    const FoundKeyboard* found =
        ChooseKeyboard(keyboards, choice_.empty() ? opened_.serial : choice_);
    // Without a choice, if the keyboard opened before is gone, the first keyboard found is taken.
    // With a choice, a missing keyboard fails instead.
    if (!found && choice_.empty()) found = ChooseKeyboard(keyboards, {});
    if (!found) {
        lastOpenError_ = OpenError::Absent;
        return false;
    }
    // The old handle is closed before the new open. A failed OpenPath therefore leaves the device
    // closed, not on the old handle.
    handle_.reset();
    handle_ = backend_.OpenPath(found->chosen().openPath);
    lastOpenError_ = handle_ ? OpenError::None : OpenErrorFromErrno(backend_.LastOpenErrno());
    if (handle_) {
        // opened_ and the keyboard count change only on success, so they keep describing the last
        // good open.
        opened_ = found->chosen();
        keyboardsFound_ = static_cast<int>(keyboards.size());
    }
    char line[32];
    // 0xFFFFFFFF marks a failed open in the diagnostic line.
    std::snprintf(line, sizeof line, "open dev: %08x\n",
                  handle_ ? handle_->DiagnosticValue() : 0xFFFFFFFFu);
    diagnostics_ << line << std::flush;
    return handle_ != nullptr;
}

void HidDevice::Close() {
    // Closing must not depend on the gate: a handle is ours to drop whatever others do.
    WaitForDeviceMutex();
    handle_.reset();
}

bool HidDevice::SetFeature(const Report& report) {
    if (!WaitForDeviceMutex() || !handle_) return false;
    // A short transfer or -1 counts as failure just like a closed handle.
    return handle_->SendFeatureReport(report.data(), report.size()) ==
           static_cast<int>(kReportSize);
}

bool HidDevice::GetFeature(Report& buffer) {
    if (!WaitForDeviceMutex() || !handle_) return false;
    return handle_->GetFeatureReport(buffer.data(), buffer.size()) == static_cast<int>(kReportSize);
}
