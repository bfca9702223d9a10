#pragma once
#include <QString>
#include <functional>

#include "toolkit/NoticeKind.h"

class QMenu;
class ShellNotifyIcon;
class UiHostWindow;
class UiResources;

// The main window's chrome: the title bar's buttons (menu, minimise, maximise, restore), the
// "more" menu and the tray's, the language, About, the maker's site and the updater's program.
// Menu commands it does not run itself go to `command` (the window's OnCommand ids).
class ChromeCommands {
public:
    static constexpr int kTrayIconId = 110;
    static constexpr int kMoreButtonId = 65537;
    static constexpr int kUpdateCommandId = 1;

    struct Window {
        std::function<void(int)> command;                        // a menu command id
        std::function<void(const QString&, NoticeKind)> notice;  // a passing notice in the window
        std::function<int()> profileShown;                       // for the menus' check marks
    };

    ChromeCommands(UiHostWindow& window, const UiResources& resources, Window side);

    // Runs the chrome's command of that widget name; false when it is not one.
    bool Handle(const QString& name);
    ShellNotifyIcon* trayIcon() const;
    // Readies the tray icon and its menu, where the layout has one.
    void AttachTray();

    void ShowMoreMenu();
    void SwitchLanguage(bool chinese);
    // The program's version, licence and where to report problems.
    void ShowAbout();
    void OpenMakerSite();
    // A second copy of the program asks for the window.
    void BringToFront();
    // Runs the updater and waits for it to end; false when it could not be started.
    bool RunUpdater();

    // Seams for tests: what opens web addresses, and where the updater is.
    void SetUrlOpener(std::function<void(const QString&)> opener) {
        urlOpener_ = std::move(opener);
    }
    void SetUpdaterPath(QString path) { updaterPath_ = std::move(path); }

private:
    // Check marks on the current language and profile in a menu.
    void MarkChoices(QMenu* menu) const;
    // "Check for updates" only where an updater sits beside the program (an unpacked, portable
    // copy); an installed kbdconf is updated by the package manager.
    void HideUpdateWithoutUpdater(QMenu* menu) const;

    UiHostWindow& window_;
    const UiResources& resources_;
    Window side_;
    std::function<void(const QString&)> urlOpener_;
    QString updaterPath_;
};
