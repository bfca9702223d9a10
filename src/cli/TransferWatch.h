#pragma once
#include <memory>

#include "device/DeviceGate.h"
#include "device/HidBackend.h"

// Counts what went wrong on the way to the keyboard while a command ran, since the protocol itself
// carries on past failed reports: transfers that did not move 8 bytes, and gate waits that expired.
// kbdctl wraps its backend and gate in one, so that "done" is never said after a lost report.
class TransferWatch : public HidBackend, public DeviceGate {
public:
    TransferWatch(HidBackend& backend, DeviceGate& gate) : backend_(backend), gate_(gate) {}

    std::vector<HidInterfaceInfo> Enumerate() override { return backend_.Enumerate(); }
    std::unique_ptr<HidHandle> OpenPath(const std::string& openPath) override {
        std::unique_ptr<HidHandle> inner = backend_.OpenPath(openPath);
        if (!inner) return nullptr;
        return std::make_unique<Handle>(std::move(inner), *this);
    }
    int LastOpenErrno() const override { return backend_.LastOpenErrno(); }
    bool Pass() override {
        const bool passed = gate_.Pass();
        if (!passed) ++gateExpired;
        return passed;
    }

    int failedTransfers = 0;
    int gateExpired = 0;

private:
    class Handle : public HidHandle {
    public:
        Handle(std::unique_ptr<HidHandle> inner, TransferWatch& watch)
            : inner_(std::move(inner)), watch_(watch) {}
        int SendFeatureReport(const uint8_t* data, size_t length) override {
            return Count(inner_->SendFeatureReport(data, length), length);
        }
        int GetFeatureReport(uint8_t* data, size_t length) override {
            return Count(inner_->GetFeatureReport(data, length), length);
        }
        uint32_t DiagnosticValue() const override { return inner_->DiagnosticValue(); }

    private:
        int Count(int moved, size_t length) {
            if (moved != static_cast<int>(length)) ++watch_.failedTransfers;
            return moved;
        }
        std::unique_ptr<HidHandle> inner_;
        TransferWatch& watch_;
    };

    HidBackend& backend_;
    DeviceGate& gate_;
};
