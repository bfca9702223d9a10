#pragma once
#include <array>
#include <cstdint>
#include <iostream>
#include <memory>

#include "base/DeviceIdentity.h"
#include "device/DeviceDiagnostics.h"
#include "device/DeviceGate.h"
#include "device/HidBackend.h"

// Why the last Open failed: no such interface, the user may not open its node (the access rule
// is missing or not applied yet), another program holds it exclusively, or anything else.
enum class OpenError { None, Absent, NoPermission, Busy, Failed };

// What an errno of opening a node means to the user.
OpenError OpenErrorFromErrno(int error);

// The program's one connection to the keyboard: a handle on its command interface, through
// which every command travels as an 8-byte feature report. Every operation first passes the
// cross-process gate; the transfer itself runs outside it.
class HidDevice {
public:
    static constexpr size_t kReportSize = 8;
    using Report = std::array<uint8_t, kReportSize>;

    HidDevice(HidBackend& backend, DeviceGate& gate,
              std::ostream& diagnostics = DeviceDiagnostics());
    ~HidDevice();
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    // Finds the interface and (re)opens it. When nothing is found the channel is left as it was,
    // so an open (perhaps stale) handle stays open. With several keyboards plugged in, it opens
    // the one chosen (by serial number, node or path text), else the first.
    bool Open(const DeviceIdentity& identity);
    void Choose(std::string device) { choice_ = std::move(device); }
    // The interface the last successful Open opened, and how many keyboards it found.
    const HidInterfaceInfo& opened() const { return opened_; }
    int keyboardsFound() const { return keyboardsFound_; }
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    // Why the last Open failed; None after a successful one (and before the first).
    OpenError lastOpenError() const { return lastOpenError_; }
    // A presence test outside Open found nothing: the reason of an earlier failure no longer holds.
    void NoteAbsent() { lastOpenError_ = OpenError::Absent; }

    // false when closed, when the gate could not be passed, or when the transfer did not move
    // exactly 8 bytes. GetFeature expects the report id in byte 0 and fills all 8 bytes.
    bool SetFeature(const Report& report);
    bool GetFeature(Report& buffer);

    // false only when the bounded wait expired.
    bool WaitForDeviceMutex();

    HidBackend& backend() { return backend_; }

private:
    HidBackend& backend_;
    DeviceGate& gate_;
    std::ostream& diagnostics_;
    std::unique_ptr<HidHandle> handle_;
    std::string choice_;
    HidInterfaceInfo opened_;
    int keyboardsFound_ = 0;
    OpenError lastOpenError_ = OpenError::None;
};
