/*
 * Lists HID devices through hidapi, turns each into a Windows-style path text paired with its
 * hidraw node, and opens a node into a handle that owns the hidapi device. The backend's life
 * brackets hidapi's: hid_init on construction, hid_exit on destruction. A failed open leaves an
 * errno in lastOpenErrno_, which a later successful open resets to zero.
 */
#include "device/hidapi/HidapiBackend.h"

#include <hidapi.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>

namespace {

class HidapiHandle : public HidHandle {
public:
    explicit HidapiHandle(hid_device* device) : device_(device) {}
    ~HidapiHandle() override { hid_close(device_); }
    int SendFeatureReport(const uint8_t* data, size_t length) override {
        return hid_send_feature_report(device_, data, length);
    }
    int GetFeatureReport(uint8_t* data, size_t length) override {
        return hid_get_feature_report(device_, data, length);
    }
    uint32_t DiagnosticValue() const override {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(device_));
    }

private:
    hid_device* device_;
};

}  // namespace

std::vector<HidInterfaceInfo> DescribeHidapiEntries(const std::vector<HidapiEntry>& entries) {
    // The first pass counts entries per node. The second numbers each entry on its node from 1, so
    // two collections on one node give &col01 and &col02, while a lone one gets no &col.
    std::map<std::string, int> perNode;
    for (const HidapiEntry& e : entries) ++perNode[e.path];
    std::map<std::string, int> seen;
    std::vector<HidInterfaceInfo> out;
    out.reserve(entries.size());
    for (const HidapiEntry& e : entries) {
        char text[64];
        int n = std::snprintf(text, sizeof text, "hid#vid_%04x&pid_%04x", e.vendorId, e.productId);
        if (e.interfaceNumber >= 0)
            n += std::snprintf(text + n, sizeof text - n, "&mi_%02x", static_cast<unsigned>(e.interfaceNumber) & 0xFF);
        const int position = ++seen[e.path];
        if (perNode[e.path] > 1) std::snprintf(text + n, sizeof text - n, "&col%02x", position & 0xFF);
        out.push_back({std::string("\\\\?\\") + text + "#" + e.path, e.path});
    }
    return out;
}

HidapiBackend::HidapiBackend() { hid_init(); }

HidapiBackend::~HidapiBackend() { hid_exit(); }

std::vector<HidInterfaceInfo> HidapiBackend::Enumerate() {
    std::vector<HidapiEntry> entries;
    // Vendor and product 0 ask hidapi for every device. Entries without a path cannot be opened
    // and are left out.
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* d = list; d; d = d->next) {
        if (!d->path) continue;
        entries.push_back({d->path, d->vendor_id, d->product_id, d->interface_number});
    }
    hid_free_enumeration(list);
    return DescribeHidapiEntries(entries);
}

std::unique_ptr<HidHandle> HidapiBackend::OpenPath(const std::string& openPath) {
    hid_device* device = hid_open_path(openPath.c_str());
    if (!device) {
        // hidapi keeps only a text; the node itself tells why (no permission, gone, busy).
        errno = 0;
        // O_NONBLOCK keeps this probe from waiting. If the node opens here, hidapi failed for
        // another reason, which is reported as EIO.
        const int fd = open(openPath.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        lastOpenErrno_ = fd < 0 ? errno : EIO;
        if (fd >= 0) close(fd);
        return nullptr;
    }
    lastOpenErrno_ = 0;
    return std::make_unique<HidapiHandle>(device);
}
