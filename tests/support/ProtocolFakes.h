/*
 * Recording fakes of the backend, pacer, key picture, prompt, combos and lighting controls, each
 * appending to one Transcript held by reference. Rig wires them into a ProtocolContext over a
 * HidDevice that it opens. ReadBackTranscript and QueueSlotAnswer build a read-back's expected
 * transcript and its queued answers. A test sets RecordingBackend's fields (failSets, answers,
 * failGets) before acting and then compares the log. The Transcript must outlive every fake that
 * refers to it.
 */
#pragma once
// Recording fakes of the channel, the pacer and the window's widgets. Everything they see goes
// into one transcript, so a test states the exact sequence of reports, pauses and marks.
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device/DeviceGate.h"
#include "device/HidBackend.h"
#include "device/HidDevice.h"
#include "protocol/ProtocolContext.h"

namespace protocol_fakes {

using Transcript = std::vector<std::string>;

// The first byte has no leading space: {0x07, 0xFB} gives "07 FB". b holds a space, two digits and
// the terminator.
inline std::string Hex(const uint8_t* data, size_t size) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", data[i]);
        s += b;
    }
    return s;
}

// The channel's far end: logs every set ("set 07 FB …") and get ("get"), answers gets from a
// queue of seven-byte answers (zeros when empty).
class RecordingBackend : public HidBackend {
public:
    Transcript& log;
    // Counts down only while positive: 2 fails the next two sets and then sets succeed again,
    // while -1 is never decremented and so fails for good.
    int failSets = 0;   // this many sets fail next (-1: every set fails)
    int setResult = 8;  // bytes a successful set reports as moved
    // Each answer fills data[1] onward, up to length - 1 bytes; a shorter answer leaves the rest
    // zero.
    std::deque<std::vector<uint8_t>> answers;
    // Only used with failGets: the buffer after the first byte is filled with 0xEE instead of
    // being left as passed.
    bool garbageOnFailedGet = false;
    bool failGets = false;

    explicit RecordingBackend(Transcript& t) : log(t) {}

    std::vector<HidInterfaceInfo> Enumerate() override {
        // A single interface is listed, and OpenPath ignores the path it is given, so every handle
        // shares this backend's log, counters and queue.
        return {{"hid#vid_1a2c&pid_9c01&mi_01&col03", "/dev/rec", {}, {}}};
    }
    std::unique_ptr<HidHandle> OpenPath(const std::string&) override {
        return std::make_unique<Handle>(*this);
    }

private:
    class Handle : public HidHandle {
    public:
        explicit Handle(RecordingBackend& b) : b_(b) {}
        int SendFeatureReport(const uint8_t* data, size_t length) override {
            b_.log.push_back("set " + Hex(data, length));
            if (b_.failSets != 0) {
                if (b_.failSets > 0) --b_.failSets;
                return -1;
            }
            return b_.setResult;
        }
        int GetFeatureReport(uint8_t* data, size_t length) override {
            // The buffer is logged as the caller passed it, before it is filled, so the entry
            // shows the request (see kGet), not the answer.
            b_.log.push_back("get " + Hex(data, length));
            if (b_.failGets) {
                if (b_.garbageOnFailedGet)
                    for (size_t i = 1; i < length; ++i) data[i] = 0xEE;
                // A failed get reports 3 bytes moved rather than the full length.
                return 3;
            }
            // Byte 0, the report id, is kept; the rest is zeroed, so an empty queue answers zeros.
            for (size_t i = 1; i < length; ++i) data[i] = 0;
            if (!b_.answers.empty()) {
                const std::vector<uint8_t> a = b_.answers.front();
                b_.answers.pop_front();
                for (size_t i = 0; i < a.size() && i + 1 < length; ++i) data[i + 1] = a[i];
            }
            return static_cast<int>(length);
        }
        uint32_t DiagnosticValue() const override { return 1; }

    private:
        RecordingBackend& b_;
    };
};

class RecordingPacer : public Pacer {
public:
    Transcript& log;
    // The sum of every pause in milliseconds, for tests that bound a command's total wait.
    uint64_t total = 0;
    explicit RecordingPacer(Transcript& t) : log(t) {}
    void Sleep(uint32_t ms) override {
        total += ms;
        log.push_back("sleep " + std::to_string(ms));
    }
};

class OpenGate : public DeviceGate {
public:
    bool Pass() override { return true; }
};

class FakePicture : public IKeyPicture {
public:
    Transcript& log;
    // CheckKey logs every call but stores a code once. onCheck runs before the duplicate test, so
    // it fires on repeats too.
    std::vector<uint8_t> checked;  // in checking order, no duplicates
    std::function<void(uint8_t)> onCheck;
    explicit FakePicture(Transcript& t) : log(t) {}
    void UncheckAllKeys() override {
        checked.clear();
        log.push_back("uncheck all");
    }
    void CheckKey(uint8_t code) override {
        log.push_back("check " + std::to_string(code));
        if (onCheck) onCheck(code);
        for (uint8_t c : checked)
            if (c == code) return;
        checked.push_back(code);
    }
};

class FakePrompt : public IUserPrompt {
public:
    Transcript& log;
    bool answerOk = true;
    explicit FakePrompt(Transcript& t) : log(t) {}
    void ShowMessage(const std::string& text, const std::string& caption) override {
        log.push_back("message " + caption + ": " + text);
    }
    bool AskOkCancel(const std::string& text, const std::string& caption) override {
        log.push_back("ask " + caption + ": " + text);
        return answerOk;
    }
};

class FakeCombo : public IComboSelector {
public:
    int selection = 0;
    std::function<void()> onChange;
    int CurrentSelection() const override { return selection; }
    void SelectWithNotification(int item) override {
        // As with a real combo, re-selecting the current item changes nothing and does not notify.
        if (item == selection) return;
        selection = item;
        if (onChange) onChange();
    }
};

class FakeLighting : public ILightingControls {
public:
    LightingControlValues values;
    LightingPanels panels;
    LightingControlValues Values() const override { return values; }
    void SetValues(const LightingControlValues& v) override { values = v; }
    void ShowPanels(const LightingPanels& p) override { panels = p; }
};

// The whole window side of the protocol over any backend, with the device open.
struct Rig {
    Transcript ownLog;
    // Declared before pacer, picture and prompt, which bind to it in declaration order; moving it
    // below them would bind them to an uninitialised reference.
    Transcript& log;  // the recording backend's, so that reports and pauses interleave
    RecordingPacer pacer{log};
    OpenGate gate;
    std::ostringstream diagnostics;
    HidDevice device;
    KeyboardState state;
    FakePicture picture{log};
    FakePrompt prompt{log};
    FakeCombo profileCombo, ledModeCombo;
    FakeLighting lighting;
    // Declared after everything it refers to, so all of those exist before it is built.
    ProtocolContext ctx{device, pacer,        state,        picture,
                        prompt, profileCombo, ledModeCombo, lighting};

    // With a RecordingBackend, the fakes write into the backend's own log, so sets, gets, pauses
    // and checks interleave in one sequence; any other backend gets ownLog.
    explicit Rig(RecordingBackend& backend, bool open = true) : Rig(backend, backend.log, open) {}
    explicit Rig(HidBackend& backend, bool open = true) : Rig(backend, ownLog, open) {}
    Rig(HidBackend& backend, Transcript& transcript, bool open)
        : log(transcript), device(backend, gate, diagnostics) {
        // open = false leaves the device closed for tests of opening itself.
        if (open) device.Open(DeviceIdentity{0x1A2C, 0x9C01, -1, 3});
    }
    // Only the entries that start with one of the prefixes.
    Transcript Only(std::initializer_list<const char*> prefixes) const {
        Transcript out;
        for (const std::string& e : log)
            for (const char* p : prefixes)
                if (e.rfind(p, 0) == 0) {
                    out.push_back(e);
                    break;
                }
        return out;
    }
};

// A get as logged: report id 07 and seven zero bytes, the buffer the read-back passes in.
inline constexpr const char* kGet = "get 07 00 00 00 00 00 00 00";

// A read-back whose answer checks the given owners (in slot order, macro table first).
inline Transcript ReadBackTranscript(const std::vector<uint8_t>& macroOwners = {},
                                     const std::vector<uint8_t>& remapOwners = {}) {
    Transcript t{"sleep 50", "uncheck all", "set 07 FB 01 00 00 00 00 00",
                 "sleep 10", "sleep 10",    kGet,
                 "sleep 10", kGet};
    // Zero owners add no check: macroOwners {0, 5} adds only "check 5", after the second get.
    for (uint8_t c : macroOwners)
        if (c) t.push_back("check " + std::to_string(c));
    t.insert(t.end(), {"sleep 10", kGet, "sleep 10", kGet});
    for (uint8_t c : remapOwners)
        if (c) t.push_back("check " + std::to_string(c));
    return t;
}

inline Transcript Concat(std::initializer_list<Transcript> parts) {
    Transcript out;
    for (const Transcript& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Queues the four answer reports of a read-back for the given tables.
inline void QueueSlotAnswer(RecordingBackend& b, const std::array<uint8_t, 12>& macros,
                            const std::array<uint8_t, 12>& remaps) {
    // Four answers of seven bytes each. Macros go to a[1..12] and remaps to a[14..25]; a[0],
    // a[13], a[26] and a[27] stay zero.
    std::vector<uint8_t> a(28, 0);
    for (int i = 0; i < 12; ++i) a[1 + i] = macros[i], a[14 + i] = remaps[i];
    // Answer p is a[7p .. 7p + 6]; for example, remaps[0] at a[14] becomes the first byte of the
    // third answer.
    for (int p = 0; p < 4; ++p) b.answers.emplace_back(a.begin() + 7 * p, a.begin() + 7 * p + 7);
}

}  // namespace protocol_fakes
