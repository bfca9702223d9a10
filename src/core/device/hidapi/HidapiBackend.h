#pragma once
#include <string>
#include <vector>

#include "device/HidBackend.h"

// One entry of hid_enumerate, reduced to what the path text needs.
struct HidapiEntry {
    std::string path;  // the hidraw node, shared by all collections of one interface
    unsigned short vendorId = 0;
    unsigned short productId = 0;
    int interfaceNumber = -1;  // -1 when there is no USB interface (virtual devices)
    std::string serial;        // UTF-8; empty when the device has none
    std::string device;        // HidInterfaceInfo::device
};

// The USB device a hidraw node belongs to: the first folder above the node's HID device in sysfs
// that carries an idVendor attribute; otherwise the HID device's own folder (uhid, Bluetooth).
// Empty when sysfs does not know the node. sysfsRoot is "/sys" outside tests.
std::string HidrawPhysicalDevice(const std::string& node, const std::string& sysfsRoot = "/sys");

// Writes each entry's path text in the Windows form (FormatHidPath): hid#vid_%04x&pid_%04x, then &mi_%02x when
// the interface number is known, then &col%02x (1-based position on its node) when the node has
// more than one collection. An identity written for the Windows program then selects the same
// collection here.
std::vector<HidInterfaceInfo> DescribeHidapiEntries(const std::vector<HidapiEntry>& entries);

// The real keyboard through hidapi's hidraw backend.
class HidapiBackend : public HidBackend {
public:
    HidapiBackend();
    ~HidapiBackend() override;
    std::vector<HidInterfaceInfo> Enumerate() override;
    std::unique_ptr<HidHandle> OpenPath(const std::string& openPath) override;
    int LastOpenErrno() const override { return lastOpenErrno_; }

private:
    int lastOpenErrno_ = 0;
};
