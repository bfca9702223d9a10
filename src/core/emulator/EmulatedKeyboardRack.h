#pragma once
#include <memory>
#include <string>
#include <vector>

#include "device/HidBackend.h"

// Several emulated keyboards plugged in at once, as one backend: each keyboard's nodes and path
// texts are prefixed with its unit ("unit1:emulator:/hidraw1"), and each is a physical device of
// its own, so that keyboards with one serial number (or none) stay apart as on USB.
class EmulatedKeyboardRack : public HidBackend {
public:
    // The backend is plugged in as the next unit (numbered from 1).
    HidBackend& Add(std::unique_ptr<HidBackend> keyboard);

    std::vector<HidInterfaceInfo> Enumerate() override;
    std::unique_ptr<HidHandle> OpenPath(const std::string& openPath) override;
    int LastOpenErrno() const override { return lastOpenErrno_; }

private:
    std::vector<std::unique_ptr<HidBackend>> units_;
    int lastOpenErrno_ = 0;
};
