// Start-up of the whole program: from exec to the main window's first paint, and its peak
// memory, under the offscreen platform with the emulated keyboard. Beside it, a bare Qt Widgets
// program (this same executable with --bare) that builds a window of a comparable number of
// widgets and ends at its first paint.
//
// Targets: kbdconf's whole time at most 1.5 x the bare program's (the keyboard is opened and read
// back after the first paint, on the keyboard worker, so no pause comes before it); peak memory
// at most 40 MiB. kbdconf is measured as it usually starts, after an earlier start has left the
// window's measured fit in window.xml (the colour rows and zones of the lighting panel then follow
// the first paint), and on its very first start, without window.xml, for comparison.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ApplicationFolder.h"

namespace {

constexpr int kBareWidgets = 160;  // about what the main window holds

struct Sample {
    double ms = 0;
    double peakMiB = 0;
    bool ok = false;
};

// Runs a program to its end with the offscreen platform and a private runtime folder.
Sample RunToExit(const std::string& program, const std::vector<std::string>& args) {
    char runtime[] = "/tmp/kbdconf-bench-XXXXXX";
    if (!mkdtemp(runtime)) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // On Qt's own offscreen screen, smaller than the window, the window would start squeezed.
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" KBDCONF_BENCH_SCREEN, 1);
        setenv("XDG_RUNTIME_DIR", runtime, 1);
        unsetenv("KBDCONF_EMULATOR_LOG");
        if (!freopen("/dev/null", "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    Sample s;
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        s.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count();
        s.peakMiB = usage.ru_maxrss / 1024.0;
        s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const std::string cleanup = std::string("rm -rf '") + runtime + "'";
    if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "cannot remove %s\n", runtime);
    return s;
}

std::string Kbdconf() { return ApplicationFolder() + "/../bin/kbdconf"; }
// Where kbdconf keeps its window size in portable mode, beside itself.
std::string WindowFile() { return ApplicationFolder() + "/../bin/window.xml"; }
std::string Self() { return ApplicationFolder() + "/bench_gui_startup"; }

std::vector<Sample> g_kbdconf, g_firstStart, g_bare;

// The three programs take turns within each iteration, so that a load that comes and goes on the
// machine falls on all of them alike instead of on whichever ran at that moment.
void BM_ToFirstPaint(benchmark::State& state) {
    const std::vector<std::string> args{"--demo", "--exit-after-first-paint"};
    // One start first, which measures the window and keeps its fit.
    if (!RunToExit(Kbdconf(), args).ok) {
        state.SkipWithError("the program did not start and end cleanly");
        return;
    }
    for (auto _ : state) {
        const Sample usual = RunToExit(Kbdconf(), args);
        const Sample bare = RunToExit(Self(), {"--bare"});
        std::remove(WindowFile().c_str());
        const Sample first = RunToExit(Kbdconf(), args);  // writes the fit again for the next turn
        if (!usual.ok || !bare.ok || !first.ok) {
            state.SkipWithError("a program did not start and end cleanly");
            return;
        }
        g_kbdconf.push_back(usual);
        g_bare.push_back(bare);
        g_firstStart.push_back(first);
        state.SetIterationTime(usual.ms / 1000.0);
        state.counters["peak_MiB"] = usual.peakMiB;
    }
}

BENCHMARK(BM_ToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

double Median(std::vector<Sample> v, double Sample::*field) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end(),
              [field](const Sample& a, const Sample& b) { return a.*field < b.*field; });
    return v[v.size() / 2].*field;
}

bool ReadWhole(const std::string& path, std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    return true;
}

void WriteWhole(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size())
        std::fprintf(stderr, "cannot restore %s\n", path.c_str());
    if (f) std::fclose(f);
}

// The comparison program: a window of ordinary widgets, gone at its first paint.
int RunBare(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* grid = new QGridLayout(&window);
    for (int i = 0; i < kBareWidgets; ++i) {
        QWidget* w = nullptr;
        switch (i % 6) {
            case 0: w = new QLabel(QStringLiteral("Label %1").arg(i)); break;
            case 1: w = new QPushButton(QStringLiteral("Button %1").arg(i)); break;
            case 2: w = new QRadioButton(QStringLiteral("Radio %1").arg(i)); break;
            case 3: w = new QCheckBox(QStringLiteral("Check %1").arg(i)); break;
            case 4: {
                auto* c = new QComboBox;
                c->addItems({"one", "two", "three"});
                w = c;
                break;
            }
            default: w = new QSlider(Qt::Horizontal); break;
        }
        grid->addWidget(w, i / 8, i % 8);
    }
    struct FirstPaint : QObject {
        bool eventFilter(QObject*, QEvent* e) override {
            // Like kbdconf --exit-after-first-paint: gone once the paint is done.
            if (e->type() == QEvent::Paint) QTimer::singleShot(0, [] { _exit(0); });
            return false;
        }
    } watcher;
    window.installEventFilter(&watcher);
    window.show();
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return RunBare(argc, argv);
    // The developer's own window.xml beside the program comes back afterwards.
    std::string kept;
    const bool hadWindowFile = ReadWhole(WindowFile(), kept);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (hadWindowFile)
        WriteWhole(WindowFile(), kept);
    else
        std::remove(WindowFile().c_str());

    const double kbd = Median(g_kbdconf, &Sample::ms), bare = Median(g_bare, &Sample::ms);
    const double first = Median(g_firstStart, &Sample::ms);
    std::printf("\nkbdconf to first paint: %.1f ms median (started before)\n", kbd);
    std::printf("kbdconf to first paint on its first start: %.1f ms median, peak memory %.1f MiB\n",
                first, Median(g_firstStart, &Sample::peakMiB));
    std::printf("bare Qt Widgets program (%d widgets): %.1f ms median\n", kBareWidgets, bare);
    std::printf("ratio %.2f (target <= 1.5)\n", bare > 0 ? kbd / bare : 0.0);
    std::printf("first start: ratio %.2f\n", bare > 0 ? first / bare : 0.0);
    std::printf("peak memory %.1f MiB (target <= 40)\n", Median(g_kbdconf, &Sample::peakMiB));
    return 0;
}
