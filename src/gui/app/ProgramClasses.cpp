#include "app/ProgramClasses.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <future>
#include <iterator>
#include <map>
#include <mutex>

#include "config/DemoKeyboardMemory.h"
#include "emulator/EmulatedKeyboard.h"
#include "emulator/EmulatorMemory.h"
#include "mainwnd/CMainDlg.h"
#include "picture/CoordButtonImage.h"
#include "platform/AppPaths.h"
#include "platform/linux/UdevDeviceWatcher.h"
#include "record/KeyboardRecord.h"
#include "toolkit/ShellNotifyIcon.h"
#include "toolkit/UiLoader.h"
#include "toolkit/UiResources.h"

namespace {
// The file behind one of the picture's image resources. The images are drawn for 2x screens;
// where every screen is 1x, the copy drawn at 1x beside them (folder 1x/) is a quarter of the
// pixels to decode and keep.
// An id that names no resource is a file, as the picture itself would read it.
QString PictureImagePath(const QString& id) {
    if (id.isEmpty()) return {};
    const UiResources* resources = UiResources::Current();
    QString path = resources ? resources->Path(id) : QString();
    if (path.isEmpty()) {
        const QString folder = QString::fromStdString(ResourceFolder());
        for (const QString& candidate : {id, folder + "/uires/" + id, folder + '/' + id}) {
            if ((candidate == id) != QFileInfo(id).isAbsolute()) continue;
            if (QFileInfo(candidate).isFile()) return candidate;
        }
        return {};
    }
    if (!qApp || qApp->devicePixelRatio() > 1.0) return path;
    const QFileInfo file(path);
    const QString single = file.absolutePath() + "/1x/" + file.fileName();
    return QFileInfo::exists(single) ? single : path;
}
// Decodes started ahead by PreloadPictureImage, by file; each is taken once.
std::mutex& PreloadMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<QString, std::future<QImage>>& Preloads() {
    static std::map<QString, std::future<QImage>> preloads;
    return preloads;
}

QImage TakePreloaded(const QString& path) {
    std::future<QImage> pending;
    {
        std::lock_guard lock(PreloadMutex());
        auto it = Preloads().find(path);
        if (it == Preloads().end()) return QImage();
        pending = std::move(it->second);
        Preloads().erase(it);
    }
    return pending.get();
}

}  // namespace

std::function<void()> PreloadPictureImage(const char* imageId) {
    const QString path = PictureImagePath(QString::fromLatin1(imageId));
    if (path.isEmpty()) return [] {};
    // A promise, not std::async: its result is there as soon as the image is, while the thread
    // that made it may go on with other work.
    auto decoded = std::make_shared<std::promise<QImage>>();
    {
        std::lock_guard lock(PreloadMutex());
        Preloads().emplace(path, decoded->get_future());
    }
    return [path, decoded] { decoded->set_value(CoordButtonImage::LoadImageFile(path)); };
}

void RegisterProgramClasses() {
    UiLoader::RegisterClass("shellnotifyicon",
                            [](QWidget* parent) { return new ShellNotifyIcon(parent); });
    UiLoader::RegisterClass(CoordButtonImage::kClassName,
                            [](QWidget* parent) { return new CoordButtonImage(parent); });
    UiLoader::RegisterToolkitClasses();

    // The picture's images are named by resource (main:img_keboard_normal_png).
    CoordButtonImage::SetImageResolver([](const QString& id) {
        const QString path = PictureImagePath(id);
        if (path.isEmpty()) return QImage();
        QImage preloaded = TakePreloaded(path);
        return preloaded.isNull() ? CoordButtonImage::LoadImageFile(path) : preloaded;
    });
    // The overlays are decoded on first use; a readable header is enough to accept them.
    CoordButtonImage::SetImageProbe([](const QString& id) {
        const QString path = PictureImagePath(id);
        return !path.isEmpty() && CoordButtonImage::CanLoadImageFile(path);
    });
    CoordButtonImage::SetStringResolver([](const QString& text) {
        const UiResources* resources = UiResources::Current();
        return resources ? resources->ExpandString(text) : text;
    });
}

std::unique_ptr<HidBackend> MakeDemoBackend(bool keepMemory) {
    return std::make_unique<EmulatedKeyboard>(
        EmulatorLog::FromEnvironment(),
        keepMemory ? DemoKeyboardMemoryPath() : EmulatorMemory::PathFromEnvironment());
}

void SeedDemoAssignments(HidBackend& backend, KeyboardRecord* record) {
    auto* keyboard = dynamic_cast<EmulatedKeyboard*>(&backend);
    if (!keyboard) return;
    // One key of each kind, and one assigned by some other program (F5).
    KeyboardFirmware::Profile& profile = keyboard->firmware().profile(0);
    profile.macros[0].owner = 0x1A;    // W: a macro
    profile.macros[1].owner = 0x3B;    // F2: a key chord
    profile.remaps[0] = {0x39, 0xE0};  // Caps Lock → Left Ctrl
    profile.remaps[1] = {0x3A, 0xE9};  // F1 → Volume up
    profile.remaps[2] = {0x3E, 0x52};  // F5, not in the record
    if (!record) return;
    RecordedSlot reload{0x1A, SlotKind::Macro, "Reload", 1, {}, {}, 0, 1};
    for (int i = 0; i < 6; ++i) {
        const std::string code = std::to_string(i % 2 ? 0x15 : 0xE0);  // Ctrl, R, …
        reload.events.push_back({code, "", "0", "20"});
        reload.events.push_back({code, "", "1", "20"});
    }
    KeyboardRecord::Profile& p = record->profiles[0];
    p.macros[0] = reload;
    p.macros[1] = RecordedSlot{0x3B, SlotKind::Chord, "Copy (Ctrl+C)", 0, {}, {224, 6}, 0, 2};
    p.remaps[0] = RecordedSlot{0x39, SlotKind::Key, "", 0, {}, {}, 0xE0, 3};
    p.remaps[1] = RecordedSlot{0x3A, SlotKind::Media, "Volume up", 0, {}, {}, 0xE9, 4};
    record->nextSeq = 5;
}

std::unique_ptr<UdevDeviceWatcher> StartDeviceWatch(CMainDlg& window, bool demo) {
    if (demo) return nullptr;
    auto watcher = std::make_unique<UdevDeviceWatcher>();
    if (!watcher->IsValid()) {
        std::fprintf(stderr,
                     "kbdconf: device changes cannot be followed (no kernel device events); "
                     "plug the keyboard in before starting\n");
        return nullptr;
    }
    UdevDeviceWatcher* w = watcher.get();
    window.WatchDeviceChanges(w->fd(), [w] { return static_cast<int>(w->Drain().size()); });
    return watcher;
}
