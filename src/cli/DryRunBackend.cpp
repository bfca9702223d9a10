#include "cli/DryRunBackend.h"

#include <algorithm>
#include <cstdio>

namespace {

class PrintingHandle : public HidHandle {
public:
    explicit PrintingHandle(std::ostream& out) : out_(out) {}
    int SendFeatureReport(const uint8_t* data, size_t length) override {
        out_ << "set " << DryRunBackend::HexReport(data, length) << '\n';
        return static_cast<int>(length);
    }
    int GetFeatureReport(uint8_t* data, size_t length) override {
        std::fill(data + std::min<size_t>(length, 1), data + length, 0);
        return static_cast<int>(length);
    }
    uint32_t DiagnosticValue() const override { return 0xD0000001u; }

private:
    std::ostream& out_;
};

}  // namespace

std::string DryRunBackend::HexReport(const uint8_t* data, size_t size) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", data[i]);
        s += b;
    }
    return s;
}

std::vector<HidInterfaceInfo> DryRunBackend::Enumerate() {
    char path[64];
    int n = std::snprintf(path, sizeof path, "hid#vid_%04x&pid_%04x", identity_.vid > 0 ? identity_.vid & 0xFFFF : 0,
                          identity_.pid > 0 ? identity_.pid & 0xFFFF : 0);
    if (identity_.interface >= 0)
        n += std::snprintf(path + n, sizeof path - static_cast<size_t>(n), "&mi_%02x", identity_.interface & 0xFF);
    if (identity_.subdevice >= 0)
        std::snprintf(path + n, sizeof path - static_cast<size_t>(n), "&col%02x", identity_.subdevice & 0xFF);
    return {{path, "dry-run", {}, {}}};
}

std::unique_ptr<HidHandle> DryRunBackend::OpenPath(const std::string&) {
    return std::make_unique<PrintingHandle>(out_);
}
