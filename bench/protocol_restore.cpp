// A whole keyboard's setup (3 profiles × 12 macro and 12 remap slots, and the lighting) written back
// against the emulated keyboard with the real pacer: (a) onto an empty keyboard, (b) onto the
// keyboard it came from, unchanged. Each is printed as its ratio to the pauses it cannot avoid —
// for (a) every pause of every write, for (b) only the profile switches and their read-backs,
// since the rest is in place — and (b) also in seconds and in reports sent.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>

#include "ProtocolBenchWidgets.h"
#include "emulator/EmulatedKeyboard.h"
#include "platform/linux/FlockDeviceGate.h"
#include "protocol/LightingCommands.h"
#include "protocol/ProfileCommands.h"
#include "protocol/ThreadPacer.h"
#include "record/RecordKeeper.h"
#include "record/SetupRestore.h"

namespace {

// A selector that runs its handler on a change, as the window's do.
class Combo : public IComboSelector {
public:
    int CurrentSelection() const override { return selection; }
    void SelectWithNotification(int item) override {
        if (item == selection) return;
        selection = item;
        if (onChange) onChange();
    }
    int selection = 0;
    std::function<void()> onChange;
};
// Adds up the pauses it is asked for, and sleeps them with the real pacer.
class CountingPacer : public Pacer {
public:
    void Sleep(uint32_t ms) override {
        total += ms;
        real.Sleep(ms);
    }
    ThreadPacer real;
    uint64_t total = 0;
};
class Go : public IRestoreProgress {
public:
    bool Continue(int, int) override { return true; }
};

struct Session {
    EmulatedKeyboard keyboard{EmulatorLog()};
    FlockDeviceGate gate{"/tmp/kbdconf-bench-gate-" + std::to_string(::getpid())};
    std::ostringstream diagnostics;
    HidDevice device{keyboard, gate, diagnostics};
    CountingPacer pacer;
    KeyboardState state;
    NoPicture picture;
    NoPrompt prompt;
    Combo profileCombo, ledModeCombo;
    NoLighting lighting;
    RecordKeeper keeper{"", KeyboardId{0x1A2C, 0x9C01, ""}, state};
    ProtocolContext ctx{device,       pacer,        state,    picture, prompt,
                        profileCombo, ledModeCombo, lighting, &keeper};

    Session() {
        device.Open(DeviceIdentity{0x1A2C, 0x9C01, -1, 3});
        profileCombo.onChange = [this] { OnProfileSelectionChanged(ctx); };
        ledModeCombo.onChange = [this] { OnLedModeChanged(ctx); };
    }
    ~Session() { ::unlink(gate.path().c_str()); }

    RestoreSummary Restore(const KeyboardRecord& setup) {
        Go go;
        const KeyboardRecord current = keeper.record();
        return RestoreSetup(
            ctx, setup, go,
            [this](uint8_t key, const RecordedSlot& s) { keeper.RecordRestored(key, s); },
            &current);
    }
};

// Every slot of every profile: macros on the keys 1-0, Enter, Esc (two events each), remaps on
// F1-F12. The remaps come first: a remap write needs a macro slot it may take, as on the keyboard.
KeyboardRecord FullSetup() {
    KeyboardRecord setup;
    uint32_t seq = 1;
    for (int p = 0; p < kProfileCount; ++p) {
        for (int i = 0; i < kSlotCount; ++i) {
            RecordedSlot macro;
            macro.owner = static_cast<uint8_t>(0x1E + i);
            macro.kind = SlotKind::Macro;
            macro.name = "Burst " + std::to_string(i);
            macro.repeat = 1 + p;
            macro.events = {{"5", "B", "0", "10"}, {"5", "B", "1", "0"}};
            macro.seq = seq + kSlotCount + static_cast<uint32_t>(i);
            setup.profiles[static_cast<size_t>(p)].macros[static_cast<size_t>(i)] = macro;
            RecordedSlot remap;
            remap.owner = static_cast<uint8_t>(0x3A + i);
            remap.kind = SlotKind::Key;
            remap.target = static_cast<uint8_t>(0x04 + i + p);
            remap.seq = seq + static_cast<uint32_t>(i);
            setup.profiles[static_cast<size_t>(p)].remaps[static_cast<size_t>(i)] = remap;
        }
        seq += 2 * kSlotCount;
    }
    setup.activeProfile = 0;
    setup.ledMode = 3;
    setup.lighting[3] = LightingRecord{{0x00, 0x00, 0x02, 0x03, 0x00}};
    return setup;
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_RestoreOntoAnEmptyKeyboard(benchmark::State& st) {
    const KeyboardRecord setup = FullSetup();
    double totalMs = 0, floorMs = 0;
    for (auto _ : st) {
        Session s;
        const auto start = std::chrono::steady_clock::now();
        const RestoreSummary summary = s.Restore(setup);
        totalMs += Ms(std::chrono::steady_clock::now() - start);
        floorMs += static_cast<double>(s.pacer.total);
        if (summary.written != 72 || summary.alreadyInPlace != 0)
            st.SkipWithError("not every slot was written");
    }
    st.counters["ratio"] = totalMs / floorMs;
    st.counters["floor_s"] = floorMs / 1000.0 / static_cast<double>(st.iterations());
}
BENCHMARK(BM_RestoreOntoAnEmptyKeyboard)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RestoreOntoTheSameKeyboard(benchmark::State& st) {
    const KeyboardRecord setup = FullSetup();
    Session s;
    s.Restore(setup);
    double totalMs = 0;
    size_t sets = 0;
    s.pacer.total = 0;
    for (auto _ : st) {
        const size_t before = s.keyboard.firmware().setCount();
        const auto start = std::chrono::steady_clock::now();
        const RestoreSummary summary = s.Restore(setup);
        totalMs += Ms(std::chrono::steady_clock::now() - start);
        sets += s.keyboard.firmware().setCount() - before;
        if (summary.alreadyInPlace != 72 || !summary.lightingInPlace)
            st.SkipWithError("a slot was sent again");
    }
    // Nothing is sent but profile switches and read-backs (sets counts them), so the pauses counted
    // are the ones no restore can avoid.
    const double perRun = totalMs / static_cast<double>(st.iterations());
    st.counters["ratio"] = totalMs / static_cast<double>(s.pacer.total);
    st.counters["seconds"] = perRun / 1000.0;
    st.counters["sets"] = static_cast<double>(sets) / static_cast<double>(st.iterations());
}
BENCHMARK(BM_RestoreOntoTheSameKeyboard)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
