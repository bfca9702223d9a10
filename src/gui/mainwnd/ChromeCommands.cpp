/*
 * Runs the main window's title-bar and menu commands. Handle maps a widget name to an action and
 * returns false for any name it does not know, so the caller can pass that name on. Menu entries
 * that are not chrome commands go to side_.command as window command ids, both from the tray's
 * menu and from the "more" menu. MarkChoices sets the language and profile check marks each time a
 * menu opens. HideUpdateWithoutUpdater hides the update entry when no executable updater sits at
 * updaterPath_.
 */
#include "mainwnd/ChromeCommands.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QUrl>

#include "config/RememberedLanguage.h"
#include "mainwnd/MakerSite.h"
#include "platform/ApplicationFolder.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/ShellNotifyIcon.h"
#include "toolkit/UiHostWindow.h"
#include "toolkit/UiLanguage.h"
#include "toolkit/UiMenu.h"
#include "toolkit/UiResources.h"

// The URL opener defaults to the desktop's handler, and the updater path is fixed here as the
// application folder plus "/update". Both can be replaced through the test setters.
ChromeCommands::ChromeCommands(UiHostWindow& window, const UiResources& resources, Window side)
    : window_(window),
      resources_(resources),
      side_(std::move(side)),
      urlOpener_([](const QString& url) { QDesktopServices::openUrl(QUrl(url)); }),
      updaterPath_(QString::fromStdString(ApplicationFolder()) + "/update") {}

ShellNotifyIcon* ChromeCommands::trayIcon() const {
    // qobject_cast yields null both when no widget has this id and when the widget found is not a
    // ShellNotifyIcon, so every caller checks the result.
    return qobject_cast<ShellNotifyIcon*>(window_.host().FindById(kTrayIconId, "shellnotifyicon"));
}

void ChromeCommands::AttachTray() {
    ShellNotifyIcon* tray = trayIcon();
    if (!tray) return;
    tray->Init(resources_, &window_.hub());
    // Tray menu ids go to the same side_.command as the "more" menu's, so both menus share the
    // window's command ids.
    QObject::connect(tray, &ShellNotifyIcon::command, &window_,
                     [this](int id) { side_.command(id); });
    QObject::connect(tray, &ShellNotifyIcon::noticeWithoutTray, &window_,
                     [this](const QString& text) { side_.notice(text, NoticeKind::Error); });
    // Check marks are set again on every aboutToShow, so a language or profile changed since the
    // menu last opened shows correctly.
    if (QMenu* menu = tray->menu())
        QObject::connect(menu, &QMenu::aboutToShow, &window_, [this, menu] { MarkChoices(menu); });
    // The tray menu is checked once, at attach time; the "more" menu is loaded afresh and checked
    // on every opening.
    HideUpdateWithoutUpdater(tray->menu());
}

// Names are matched exactly. "zh_cn" installs lang_cn and "jp" installs lang_en, because that is
// how SwitchLanguage maps its flag.
bool ChromeCommands::Handle(const QString& name) {
    if (name == "btn_more") {
        ShowMoreMenu();
    } else if (name == "btn_min") {
        // With no tray to bring it back, a hidden window would be lost: iconify instead.
        ShellNotifyIcon* tray = trayIcon();
        if (tray && tray->HasTray())
            window_.hide();
        else
            window_.showMinimized();
    } else if (name == "btn_max") {
        window_.showMaximized();
    } else if (name == "btn_restore") {
        window_.showNormal();
    } else if (name == "zh_cn") {
        SwitchLanguage(true);
    } else if (name == "jp") {
        SwitchLanguage(false);
    } else if (name == "logo_link") {
        OpenMakerSite();
    } else if (name == "tray_show") {
        BringToFront();
    } else if (name == "about") {
        ShowAbout();
    } else {
        return false;
    }
    return true;
}

void ChromeCommands::HideUpdateWithoutUpdater(QMenu* menu) const {
    // isExecutable is false for a missing file too, so a missing updater hides the entry. A null
    // menu is ignored.
    if (!menu || QFileInfo(updaterPath_).isExecutable()) return;
    // Only the menu's own top-level actions are scanned, matched by WidgetTree::Id against
    // kUpdateCommandId.
    for (QAction* action : menu->actions())
        if (WidgetTree::Id(action) == kUpdateCommandId) action->setVisible(false);
}

void ChromeCommands::ShowMoreMenu() {
    QWidget* button = window_.host().FindById(kMoreButtonId, "imgbtn");
    if (!button) return;
    // The menu is built from the resources on each click, and its commands are forwarded to
    // side_.command.
    QMenu* menu = UiMenu::Load(
        resources_, "smenuex:menu_more", &window_, [this](int id) { side_.command(id); },
        &window_.hub());
    if (!menu) return;
    HideUpdateWithoutUpdater(menu);
    // WA_DeleteOnClose frees each freshly loaded menu when it closes, so repeated clicks do not
    // accumulate menus.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    MarkChoices(menu);
    // The popup's top-left corner is the button's bottom-left corner in screen coordinates.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void ChromeCommands::MarkChoices(QMenu* menu) const {
    const QString language = UiLanguage::Current();
    const int profile = side_.profileShown();
    // findChildren searches every QAction under the menu, not only its direct entries.
    for (QAction* action : menu->findChildren<QAction*>()) {
        const QString name = action->objectName();
        // A bool assigned to chosen becomes 0 or 1, so the values are -1 (not a choice), 0
        // (unchecked) or 1 (checked).
        int chosen = -1;  // -1: not a choice
        if (name == "zh_cn")
            chosen = language == "cn";
        else if (name == "jp")
            chosen = language == "en";
        else if (name.startsWith("tray_profile"))
            chosen = name.mid(12).toInt() - 1 == profile;
        // Actions that are not choices keep their checkable state untouched.
        if (chosen < 0) continue;
        action->setCheckable(true);
        action->setChecked(chosen == 1);
    }
}

void ChromeCommands::SwitchLanguage(bool chinese) {
    // The language is installed before the save is attempted, so a failed save only warns and the
    // new language stays for this session.
    UiLanguage::Install(resources_, chinese ? "lang_cn" : "lang_en");
    // Kept for the next start; a choice that cannot be kept must not look kept.
    if (!RememberedLanguage(RememberedLanguage::DefaultPath()).Save(chinese))
        side_.notice(UiLanguage::Tr("The language could not be saved for the next start."),
                     NoticeKind::Warning);
}

void ChromeCommands::ShowAbout() {
    // The three arguments fill %1, %2 and %3 in order: the version, the site and the report
    // address.
    const QString text =
        UiLanguage::Tr(
            "kbdconf %1\nAssigns keys and macros and sets the lighting of a USB gaming "
            "keyboard.\n\nLicence: MIT\nReport problems: %2 or %3")
            .arg(QStringLiteral(KBDCONF_VERSION), QString::fromLatin1(kMakerSiteUrl),
                 QString::fromLatin1(kProblemReportAddress));
    ModalSeam::MessageBox(&window_, text, UiLanguage::Tr("About kbdconf"), ModalSeam::Buttons::Ok,
                          NoticeKind::Information);
}

void ChromeCommands::OpenMakerSite() {
    // SetUrlOpener can store an empty function, so the opener is tested before it is called.
    if (urlOpener_) urlOpener_(QString::fromLatin1(kMakerSiteUrl));
}

void ChromeCommands::BringToFront() {
    // A minimised window is restored first, then a window hidden to the tray by btn_min is shown,
    // then it is raised and activated.
    if (window_.isMinimized()) window_.showNormal();
    if (window_.isHidden()) window_.show();
    window_.raise();
    window_.activateWindow();
}

bool ChromeCommands::RunUpdater() {
    // The call blocks its thread until the updater exits; -1 means no timeout at either wait.
    QProcess updater;
    updater.setProgram(updaterPath_);
    // ForwardedChannels passes the updater's output straight through to this program's standard
    // output and error.
    updater.setProcessChannelMode(QProcess::ForwardedChannels);
    updater.start();
    if (!updater.waitForStarted(-1)) return false;
    // The exit code is not examined: true only means the updater started.
    updater.waitForFinished(-1);
    return true;
}
