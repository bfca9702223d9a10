#pragma once
#include <atomic>
#include <memory>

#include "device/HidBackend.h"

// The backend as the keyboard worker's channel sees it: once a command has been ended (window
// closed, keyboard gone), its remaining transfers fail at once instead of starting a report the
// command will not finish (a slot image cut after its header corrupts the slot).
class GuardedBackend : public HidBackend {
public:
    explicit GuardedBackend(HidBackend& inner)
        : inner_(inner), open_(std::make_shared<std::atomic<bool>>(true)) {}

    // false: every transfer fails until it is set true again.
    void SetTransfersAllowed(bool allowed) { open_->store(allowed); }

    std::vector<HidInterfaceInfo> Enumerate() override { return inner_.Enumerate(); }
    std::unique_ptr<HidHandle> OpenPath(const std::string& openPath) override;
    int LastOpenErrno() const override { return inner_.LastOpenErrno(); }

private:
    HidBackend& inner_;
    std::shared_ptr<std::atomic<bool>> open_;
};
