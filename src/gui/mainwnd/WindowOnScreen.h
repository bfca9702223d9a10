#pragma once
#include <QObject>
#include <QPointer>
#include <QSize>
#include <optional>

#include "mainwnd/WindowPlacement.h"
#include "mainwnd/WindowSizeFile.h"

class BodyScrollArea;
class QScreen;
class QWidget;

// Keeps a frameless window on the screens (WindowPlacement): placed at start from what an earlier
// run stored, and brought back whenever screens come or go or their areas or scale change, so that
// its title bar, the only place to move it from, is always on a screen. On a screen smaller than
// its layout needs, the window is as large as the screen and its body scrolls.
//
// Where the platform does not tell where windows are (Wayland), the compositor places the window
// and only its size is kept within the screen.
class WindowOnScreen : public QObject {
    Q_OBJECT
public:
    // `titleBar` must stay on a screen; `body` scrolls where the screen is too small.
    WindowOnScreen(QWidget* window, QWidget* titleBar, QWidget* body);

    // The smallest size the window's layout holds; the window's minimum is that within the free
    // area of its screen.
    void SetLeast(QSize least);
    // At start: the stored size and place where they still apply, else the window's present size
    // centred on the primary screen.
    void Place(const std::optional<WindowSizeFile::Size>& stored);
    // The size and place to store for the next start.
    WindowSizeFile::Size ToStore() const;
    // The body's content came or went: where it scrolls, the window's layout asks it again now,
    // not only once the events of the change have been handled.
    void ContentChanged();
    // The title bar back on a screen, the window within its screen (called after every change).
    void Keep();

    // The screens as the placement sees them, the primary one first.
    static QList<WindowPlacement::Screen> Screens();
    // Whether the platform tells (and lets programs set) where windows are.
    static bool PositionsKnown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QScreen* screen);
    void KeepSoon();
    // The window's minimum for a screen of free area `room`.
    void FitMinimumTo(QSize room);

    QWidget* window_;
    QPointer<QWidget> titleBar_;
    QPointer<QWidget> body_;
    BodyScrollArea* scroll_ = nullptr;
    QSize least_;
    bool keepPending_ = false;
    bool windowWatched_ = false;
};
