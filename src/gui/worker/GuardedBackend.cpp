/*
 * Wraps each handle the inner backend opens so that its report transfers check a flag shared with
 * this backend.
 */
#include "worker/GuardedBackend.h"

namespace {

class GuardedHandle : public HidHandle {
public:
    GuardedHandle(std::unique_ptr<HidHandle> inner, std::shared_ptr<std::atomic<bool>> open)
        : inner_(std::move(inner)), open_(std::move(open)) {}
    // The flag is read at each transfer, so turning transfers off reaches handles that are already
    // open; -1 is returned without touching the device.
    int SendFeatureReport(const uint8_t* data, size_t length) override {
        return open_->load() ? inner_->SendFeatureReport(data, length) : -1;
    }
    int GetFeatureReport(uint8_t* data, size_t length) override {
        return open_->load() ? inner_->GetFeatureReport(data, length) : -1;
    }
    uint32_t DiagnosticValue() const override { return inner_->DiagnosticValue(); }

private:
    std::unique_ptr<HidHandle> inner_;
    std::shared_ptr<std::atomic<bool>> open_;
};

}  // namespace

std::unique_ptr<HidHandle> GuardedBackend::OpenPath(const std::string& openPath) {
    std::unique_ptr<HidHandle> handle = inner_.OpenPath(openPath);
    if (!handle) return nullptr;
    return std::make_unique<GuardedHandle>(std::move(handle), open_);
}
