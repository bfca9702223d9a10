/*
 * An invisible widget that owns a QSystemTrayIcon, configured in Init from its own dynamic
 * properties, and that forwards tray menu commands and activations. Balloons go through the tray
 * or, when it cannot show them, out as a signal. The tooltip's untranslated source is kept so that
 * a language change can translate it again along with the menu.
 */
#include "toolkit/ShellNotifyIcon.h"

#include <QEvent>
#include <QMenu>
#include <QVariant>

#include "toolkit/UiLanguage.h"
#include "toolkit/UiMenu.h"
#include "toolkit/UiResources.h"

ShellNotifyIcon::ShellNotifyIcon(QWidget* parent) : QWidget(parent) {
    // Zero size and transparent to the mouse, so it takes neither room nor clicks in the layout
    // that holds it.
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShellNotifyIcon::Init(const UiResources& resources, UiEventHub* hub) {
    // A second call does nothing.
    if (tray_) return;
    QIcon icon;
    const QStringList icons = property("ico").toString().split(';', Qt::SkipEmptyParts);
    if (!icons.isEmpty()) {
        bool ok = false;
        int index = property("deficoidx").toInt(&ok);
        // E.g. ico "A;B" with deficoidx 5 or "x" picks A.
        if (!ok || index < 0 || index >= icons.size()) index = 0;
        icon = resources.Icon(icons.at(index).trimmed());
    }
    // Also used when the chosen resource yields no icon.
    if (icon.isNull()) icon = resources.Icon("ICON:ICON_LOGO");

    tray_ = new QSystemTrayIcon(icon, this);
    // The source is cut to 127 characters before translation; the translated text is not cut.
    tipSource_ = property("tip").toString().left(kMaxTipLength);
    tray_->setToolTip(UiLanguage::Tr(tipSource_.toUtf8().constData()));

    const QString menuName = property("menu").toString();
    if (!menuName.isEmpty()) {
        menu_ = UiMenu::Load(
            resources, menuName, this, [this](int id) { emit command(id); }, hub);
        if (menu_) tray_->setContextMenu(menu_);
    }
    connect(tray_, &QSystemTrayIcon::activated, this, &ShellNotifyIcon::Activate);
    if (HasTray()) tray_->show();
}

bool ShellNotifyIcon::HasTray() const { return tray_ && QSystemTrayIcon::isSystemTrayAvailable(); }

void ShellNotifyIcon::ShowBalloon(const QString& text) {
    lastBalloon_ = text.left(kMaxBalloonLength);
    // Counted whether or not the balloon can be shown.
    ++balloonCount_;
    if (HasTray() && tray_->isVisible() && QSystemTrayIcon::supportsMessages())
        tray_->showMessage(QString(), lastBalloon_, tray_->icon(), kBalloonTimeoutMs);
    else
        emit noticeWithoutTray(lastBalloon_);
}

void ShellNotifyIcon::ToggleHostWindow() {
    QWidget* host = window();
    // window() is the widget itself when it has no parent, and then there is no host to toggle.
    if (!host || host == this) return;
    // A minimized host counts as hidden and is restored.
    if (host->isVisible() && !host->isMinimized()) {
        host->hide();
    } else {
        host->showNormal();
        host->raise();
        host->activateWindow();
    }
}

void ShellNotifyIcon::Activate(QSystemTrayIcon::ActivationReason reason) {
    // A hook that returns true takes the activation entirely.
    if (activationHook_ && activationHook_(reason)) return;
    // The context menu is Qt's to pop up; the left click is ours.
    if (reason == QSystemTrayIcon::Trigger) ToggleHostWindow();
}

void ShellNotifyIcon::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        if (tray_) tray_->setToolTip(UiLanguage::Tr(tipSource_.toUtf8().constData()));
        UiMenu::Retranslate(menu_);
    }
    QWidget::changeEvent(event);
}
