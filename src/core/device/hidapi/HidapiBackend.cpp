/*
 * Connects hidapi to the HidBackend interface. Enumerate collects hidapi's entries with UTF-8
 * serial numbers and each node's physical device folder from sysfs, then DescribeHidapiEntries
 * gives them Windows-form path text. OpenPath wraps the hid_device in a handle, and on failure
 * reopens the node itself to learn the errno.
 */
#include "device/hidapi/HidapiBackend.h"

#include <fcntl.h>
#include <hidapi.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>

#include "device/HidPath.h"

namespace {

// Owns the hid_device from hid_open_path and closes it when destroyed.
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
        // The pointer is cut to its low 32 bits; this is only for telling handles apart in
        // diagnostics.
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(device_));
    }

private:
    hid_device* device_;
};

// hidapi gives serial numbers as wide strings; the record and the command line keep UTF-8.
std::string Utf8(const wchar_t* text) {
    // Encodes each character as 1 to 4 UTF-8 bytes by its range. For example, U+00E9 becomes C3
    // A9. Values from 0x110000 up are dropped, and a null text gives an empty string.
    std::string out;
    for (; text && *text; ++text) {
        const auto c = static_cast<uint32_t>(*text);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

// Resolves /sys/class/hidraw/<name>/device to its real folder, then climbs to the first ancestor
// with an idVendor file, which is the USB device. It returns empty when the link cannot be
// resolved, and the HID device's own folder when no ancestor qualifies.
std::string HidrawPhysicalDevice(const std::string& node, const std::string& sysfsRoot) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path name = fs::path(node).filename();
    const fs::path hid = fs::canonical(fs::path(sysfsRoot) / "class/hidraw" / name / "device", ec);
    if (ec) return {};
    // Climbing stops at sysfsRoot or at the filesystem root, where parent_path no longer has a
    // relative part.
    for (fs::path p = hid; p.has_relative_path() && p != fs::path(sysfsRoot); p = p.parent_path())
        if (fs::exists(p / "idVendor", ec)) return p.string();
    return hid.string();
}

// hidapi may list one node several times, once per top-level collection. A node listed more than
// once gets collection numbers 1, 2, ... in listing order, so each entry's path text differs; a
// node listed once gets none.
std::vector<HidInterfaceInfo> DescribeHidapiEntries(const std::vector<HidapiEntry>& entries) {
    std::map<std::string, int> perNode;
    // The first pass counts entries per node so the second pass knows whether a node needs
    // collection numbers.
    for (const HidapiEntry& e : entries) ++perNode[e.path];
    std::map<std::string, int> seen;
    std::vector<HidInterfaceInfo> out;
    out.reserve(entries.size());
    for (const HidapiEntry& e : entries) {
        const int position = ++seen[e.path];
        const HidInterfaceId id{e.vendorId, e.productId, e.interfaceNumber,
                                perNode[e.path] > 1 ? position : -1};
        // The fields fill pathText, openPath, serial and device in that order; the node itself is
        // both the instance and the path to open.
        out.push_back({FormatHidPath(id, e.path), e.path, e.serial, e.device});
    }
    return out;
}

HidapiBackend::HidapiBackend() { hid_init(); }

HidapiBackend::~HidapiBackend() { hid_exit(); }

std::vector<HidInterfaceInfo> HidapiBackend::Enumerate() {
    std::vector<HidapiEntry> entries;
    // Vendor and product 0 ask hidapi for every HID device; the identity is matched later.
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* d = list; d; d = d->next) {
        // Entries without a path cannot be opened and are skipped.
        if (!d->path) continue;
        entries.push_back({d->path, d->vendor_id, d->product_id, d->interface_number,
                           Utf8(d->serial_number), HidrawPhysicalDevice(d->path)});
    }
    hid_free_enumeration(list);
    return DescribeHidapiEntries(entries);
}

std::unique_ptr<HidHandle> HidapiBackend::OpenPath(const std::string& openPath) {
    hid_device* device = hid_open_path(openPath.c_str());
    if (!device) {
        // hidapi keeps only a text; the node itself tells why (no permission, gone, busy).
        errno = 0;
        const int fd = open(openPath.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        // If the node opens here although hidapi failed, the cause is unknown and EIO is reported.
        lastOpenErrno_ = fd < 0 ? errno : EIO;
        if (fd >= 0) close(fd);
        return nullptr;
    }
    lastOpenErrno_ = 0;
    return std::make_unique<HidapiHandle>(device);
}
