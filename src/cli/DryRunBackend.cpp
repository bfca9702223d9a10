/*
 * Backs --dry-run: Enumerate offers one interface built from the configured identity, and every
 * OpenPath, whatever the path, returns a handle that writes each set report to the one shared
 * stream through HexReport.
 */
#include "DryRunBackend.h"

#include <algorithm>
#include <cstdio>

#include "device/HidPath.h"

namespace {

class PrintingHandle : public HidHandle {
public:
    explicit PrintingHandle(std::ostream& out) : out_(out) {}
    int SendFeatureReport(const uint8_t* data, size_t length) override {
        out_ << "set " << DryRunBackend::HexReport(data, length) << '\n';
        return static_cast<int>(length);
    }
    // Byte 0 is kept as the caller filled it and the rest is zeroed; a length of 0 touches
    // nothing, and the full length always counts as read.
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
    // Room for three characters and the terminator: " 07" for each byte after the first, which
    // gets no leading space, so {0x07, 0xFC} gives "07 FC".
    char b[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", data[i]);
        s += b;
    }
    return s;
}

std::vector<HidInterfaceInfo> DryRunBackend::Enumerate() {
    // A vid or pid of "any" (0 or less) is written as 0000.
    const HidInterfaceId id{std::max(identity_.vid, 0), std::max(identity_.pid, 0),
                            identity_.interface, identity_.subdevice};
    return {{FormatHidInterface(id), "dry-run", {}, {}}};
}

std::unique_ptr<HidHandle> DryRunBackend::OpenPath(const std::string&) {
    return std::make_unique<PrintingHandle>(out_);
}
