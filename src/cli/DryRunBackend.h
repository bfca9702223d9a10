#pragma once
#include <ostream>

#include "base/DeviceIdentity.h"
#include "device/HidBackend.h"

// The keyboard of `kbdctl --dry-run`: one interface with the configured identity that prints each
// report set to it as "set 07 FC 02 00 00 00 00 00" and answers every get with zeros, as a
// keyboard with all slots free would. Nothing reaches a device.
class DryRunBackend : public HidBackend {
public:
    DryRunBackend(const DeviceIdentity& identity, std::ostream& out)
        : identity_(identity), out_(out) {}
    std::vector<HidInterfaceInfo> Enumerate() override;
    std::unique_ptr<HidHandle> OpenPath(const std::string& openPath) override;

    // "07 FC 02 00 00 00 00 00"
    static std::string HexReport(const uint8_t* data, size_t size);

private:
    DeviceIdentity identity_;
    std::ostream& out_;
};
