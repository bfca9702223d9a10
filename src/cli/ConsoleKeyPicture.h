#pragma once
#include <vector>

#include "protocol/IKeyPicture.h"

// The keyboard picture of kbdctl: remembers which keys the last read-back marked.
class ConsoleKeyPicture : public IKeyPicture {
public:
    void UncheckAllKeys() override { checked_.clear(); }
    void CheckKey(uint8_t code) override {
        for (uint8_t c : checked_)
            if (c == code) return;
        checked_.push_back(code);
    }
    const std::vector<uint8_t>& checked() const { return checked_; }

private:
    std::vector<uint8_t> checked_;
};
