// How long the window's event loop stalls while the keyboard works: the real main window against
// the emulated keyboard with the real pauses and the real gate, under the offscreen platform. A
// 1 ms timer on the window's thread measures its worst lateness during each operation: an upload
// with its read-back, a factory reset, a profile switch, and a 20-step drag of the speed slider.
// Target: no stall above 16 ms (one frame at 60 Hz). The upload, timed from its click to the end
// of its read-back, also stays within 1.03 of its pauses.
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/ProgramClasses.h"
#include "config/AppConfig.h"
#include "emulator/EmulatedKeyboard.h"
#include "mainwnd/CMainDlg.h"
#include "platform/ApplicationFolder.h"
#include "platform/linux/FlockDeviceGate.h"
#include "protocol/AssignmentCommands.h"
#include "protocol/KeyAssignmentCodec.h"
#include "protocol/ThreadPacer.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/UiEventHub.h"
#include "toolkit/UiLanguage.h"
#include "toolkit/UiResources.h"

namespace {

constexpr int kRuns = 5;
constexpr double kUploadPausesMs = 28 * 8 + 20 + 100;

// Runs the window's event loop while `operation` (started on the window's thread) keeps the
// keyboard busy, and returns the worst lateness of a 1 ms timer in ms, and the whole time.
struct Measured {
    double stallMs = 0;
    double totalMs = 0;
};
Measured Measure(
    CMainDlg& window, const std::function<void()>& operation,
    const std::function<bool()>& allAsked = [] { return true; }) {
    window.WaitForKeyboard();
    QElapsedTimer clock;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    qint64 last = 0;
    double worst = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, (now - last) / 1e6 - 1.0);
        last = now;
    });
    QEventLoop loop;
    QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
        if (allAsked() && window.IsKeyboardIdle()) loop.quit();
    });
    clock.start();
    probe.start();
    operation();
    last = clock.nsecsElapsed();
    loop.exec();
    return {worst, clock.nsecsElapsed() / 1e6};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Report(const char* operation, const std::vector<Measured>& runs) {
    std::vector<double> stalls;
    for (const Measured& m : runs) stalls.push_back(m.stallMs);
    std::printf("longest stall during %s: %.1f ms (target <= 16); worst of %d runs %.1f ms\n",
                operation, Median(stalls), kRuns, *std::max_element(stalls.begin(), stalls.end()));
}

}  // namespace

int main(int argc, char** argv) {
    // The program's files sit in build/bin, beside kbdconf; this program, in build/bench, reads
    // them from there (and, in portable mode like kbdconf, writes nothing outside the build tree).
    const std::string bin = ApplicationFolder() + "/../bin";
    if (chdir(bin.c_str()) != 0) return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    UiResources resources;
    QString problem;
    if (!resources.Load(QDir::current().absoluteFilePath("uires"), &problem)) {
        std::fprintf(stderr, "%s\n", problem.toUtf8().constData());
        return 1;
    }
    UiResources::SetCurrent(&resources);
    app.setStyleSheet(resources.StyleSheet());
    AppConfig::instance("config.xml");
    UiLanguage::Install(resources, "lang_en");
    RegisterProgramClasses();
    ModalSeam::SetScripted(true);

    EmulatedKeyboard keyboard{EmulatorLog()};
    FlockDeviceGate gate("/tmp/kbdconf-bench-stall-gate-" + std::to_string(::getpid()));
    ThreadPacer pacer;
    std::vector<Measured> upload, reset, profile, drag;
    {
        CMainDlg window(resources, keyboard, gate, pacer);
        if (!window.Create(resources, &problem) || !window.OnInitDialog()) return 1;
        window.show();
        window.WaitForKeyboard();

        const std::vector<MacroStepText> events{{"4", "0", "100"}, {"4", "1", "0"}};
        KeyAssignment image;
        FillMacroPage(image, 0x3A, 1, std::span<const MacroStepText>(events));
        auto* profileCombo = window.profileCombo();
        QSlider* slider = window.lighting().speedSlider();
        for (int run = 0; run < kRuns; ++run) {
            // What a confirmed assignment dialog posts for F1.
            upload.push_back(Measure(window, [&] {
                window.RunOnKeyboard(
                    [image](ProtocolContext& ctx) mutable {
                        const uint8_t keys[] = {0x3A};
                        ApplyAssignment(ctx, image, keys);
                    },
                    static_cast<uint32_t>(kUploadPausesMs));
            }));
            if (keyboard.firmware().profile(keyboard.firmware().activeProfile()).macros[0].owner !=
                0x3A) {
                std::fprintf(stderr, "the upload did not arrive\n");
                return 1;
            }
            reset.push_back(Measure(window, [&] {
                ModalSeam::QueueAnswer(ModalSeam::IdOk);
                window.RestoreFactorySettings();
            }));
            profile.push_back(Measure(window, [&] {
                const int next = (profileCombo->currentIndex() + 1) % 3;
                profileCombo->setCurrentIndex(next);
                emit profileCombo->activated(next);
            }));
            // Twenty slider steps, one every 8 ms, as a drag delivers them.
            int steps = 0;
            drag.push_back(Measure(
                window,
                [&] {
                    for (int step = 0; step < 20; ++step)
                        QTimer::singleShot(8 * step, slider, [slider, step, &steps] {
                            slider->triggerAction(step % 2 ? QAbstractSlider::SliderSingleStepAdd
                                                           : QAbstractSlider::SliderSingleStepSub);
                            ++steps;
                        });
                },
                [&] { return steps == 20; }));
        }
        window.DestroyWindow();
    }
    ::unlink(("/tmp/kbdconf-bench-stall-gate-" + std::to_string(::getpid())).c_str());
    Report("upload and read-back", upload);
    Report("factory reset", reset);
    Report("profile switch", profile);
    Report("a 20-step slider drag", drag);
    std::vector<double> ratios;
    for (const Measured& m : upload) ratios.push_back(m.totalMs / kUploadPausesMs);
    std::printf(
        "upload and read-back through the worker: ratio %.3f to its pauses (target <= 1.03)\n",
        Median(ratios));
    return 0;
}
