#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/HidBackend.h"

// The emulated keyboard as a USB device on the kernel's virtual host controller: a configfs
// gadget (1a2c:9c01 with a serial number) bound to dummy_hcd, whose one function is played here
// through FunctionFS. Interface 0 is a boot keyboard; interface 1 carries three top-level
// collections (media keys, system keys, and the vendor collection with feature report 7, so
// that is col03). usbhid binds both and turns every feature report into a control transfer on
// ep0, which this class answers: GET_DESCRIPTOR of the report descriptors, SET_REPORT and
// GET_REPORT of report 7 through `commandInterface` (the emulated keyboard's command interface).
// A transfer the interface refuses is stalled.
//
// Unplug is unbinding the gadget from the controller, as pulling the cable is to the host.
// dummy_hcd offers as many controllers as its `num` parameter asks; gadget n binds to
// dummy_udc.n, so that several keyboards can be plugged at once.
class UsbGadgetKeyboard {
public:
    UsbGadgetKeyboard(HidHandle& commandInterface, std::string serial, int controller = 0);
    ~UsbGadgetKeyboard();
    UsbGadgetKeyboard(const UsbGadgetKeyboard&) = delete;
    UsbGadgetKeyboard& operator=(const UsbGadgetKeyboard&) = delete;

    // Makes the gadget and writes the function's descriptors; "" when done, else what failed.
    std::string Create();
    // Binds to / unbinds from the controller: plug and unplug.
    bool Plug();
    bool Unplug();
    // The serial number the next plug reports (the strings cannot change while bound).
    bool SetSerial(const std::string& serial);

    // Held while the command interface answers.
    std::mutex& mutex() { return mutex_; }
    // Feature reports 7 set so far; once it reaches `count`, the gadget unplugs itself from its
    // own thread (before answering that report), as a cable pulled in the middle of an upload.
    int setCount() const { return sets_; }
    void UnplugAtSet(int count) { unplugAt_ = count; }
    // Firmware faults, until called again with -1 / false: every SET_REPORT of report 7 from the
    // `count`th on is stalled; GET_REPORT of report 7 is answered with only part of the report.
    void StallSetsFrom(int count) { stallFrom_ = count; }
    void AnswerGetsShort(bool on) { shortGets_ = on; }

private:
    void Answer();
    bool WriteFile(const std::string& path, const std::string& text);

    HidHandle& commandInterface_;
    std::string serial_;
    std::string name_;
    std::string controller_;
    std::string function_;
    std::string gadget_;
    std::string mountPoint_;
    int ep0_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::atomic<int> sets_{0};
    std::atomic<int> unplugAt_{-1};
    std::atomic<int> stallFrom_{-1};
    std::atomic<bool> shortGets_{false};
};
