/*
 * Keeps the frameless window on the screens as they change, and its minimum within its screen.
 * Screen signals, and once the window is shown its QWindow's screenChanged, all lead to KeepSoon,
 * which runs Keep once after a burst of changes. SetLeast, Place and Keep set the minimum through
 * FitMinimumTo, which wraps the body in a scroll area the first time the minimum must be below the
 * layout's least size.
 */
#include "mainwnd/WindowOnScreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "mainwnd/BodyScrollArea.h"

// Screens present now are watched here, and one added later is watched on arrival; any screen
// added, removed or made primary brings a Keep.
WindowOnScreen::WindowOnScreen(QWidget* window, QWidget* titleBar, QWidget* body)
    : QObject(window), window_(window), titleBar_(titleBar), body_(body) {
    for (QScreen* screen : QGuiApplication::screens()) Watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        Watch(screen);
        KeepSoon();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &WindowOnScreen::KeepSoon);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &WindowOnScreen::KeepSoon);
    // The window's own QWindow exists once it is shown.
    window_->installEventFilter(this);
}

// The primary screen comes first because ScreenOf and AtStart fall back to index 0; with no
// primary screen, the first of the others takes that place.
QList<WindowPlacement::Screen> WindowOnScreen::Screens() {
    QList<WindowPlacement::Screen> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        screens << WindowPlacement::Screen{primary->availableGeometry(),
                                           primary->devicePixelRatio()};
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            screens << WindowPlacement::Screen{screen->availableGeometry(),
                                               screen->devicePixelRatio()};
    return screens;
}

bool WindowOnScreen::PositionsKnown() {
    return !QGuiApplication::platformName().startsWith("wayland");
}

void WindowOnScreen::Watch(QScreen* screen) {
    connect(screen, &QScreen::availableGeometryChanged, this, &WindowOnScreen::KeepSoon);
    connect(screen, &QScreen::geometryChanged, this, &WindowOnScreen::KeepSoon);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &WindowOnScreen::KeepSoon);
}

// windowHandle() can be null before the first show, and windowWatched_ makes the connection only
// once over later shows.
bool WindowOnScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Show && !windowWatched_ &&
        window_->windowHandle()) {
        windowWatched_ = true;
        // Moved to a screen of another size or scale (dragged, or sent there by the desktop).
        connect(window_->windowHandle(), &QWindow::screenChanged, this, &WindowOnScreen::KeepSoon);
    }
    return QObject::eventFilter(watched, event);
}

// The zero-interval shot runs after the events already queued; keepPending_ drops further requests
// until then.
void WindowOnScreen::KeepSoon() {
    // Screens change in several steps (added, then moved, then their free area): kept once after.
    if (keepPending_) return;
    keepPending_ = true;
    QTimer::singleShot(0, this, [this] {
        keepPending_ = false;
        Keep();
    });
}

// With least_ still empty (before SetLeast) nothing is set, and an empty room leaves the whole
// least. Example: least 900×700 with room 1280×600 gives a minimum of 900×600 and, the first time,
// the scroll area, which then stays.
void WindowOnScreen::FitMinimumTo(QSize room) {
    if (least_.isEmpty()) return;
    const QSize least = room.isEmpty() ? least_ : least_.boundedTo(room);
    if (least != least_ && !scroll_ && body_) scroll_ = BodyScrollArea::Around(body_);
    window_->setMinimumSize(least);
}

void WindowOnScreen::SetLeast(QSize least) {
    least_ = least;
    const QList<WindowPlacement::Screen> screens = Screens();
    FitMinimumTo(
        screens.isEmpty()
            ? QSize()
            : screens[WindowPlacement::ScreenOf(window_->geometry(), screens)].area.size());
}

// The minimum is fitted to the chosen screen before the resize, because resize would not go below
// a larger minimum. A stored position is dropped where positions are not known.
void WindowOnScreen::Place(const std::optional<WindowSizeFile::Size>& stored) {
    std::optional<WindowPlacement::Stored> was;
    if (stored) {
        was = WindowPlacement::Stored{QSize(stored->width, stored->height), std::nullopt,
                                      stored->scale};
        if (stored->position && PositionsKnown())
            was->position = QPoint(stored->position->x, stored->position->y);
    }
    const QList<WindowPlacement::Screen> screens = Screens();
    const QRect placed = WindowPlacement::AtStart(was, screens, least_, window_->size());
    if (!screens.isEmpty())
        FitMinimumTo(screens[WindowPlacement::ScreenOf(placed, screens)].area.size());
    window_->resize(placed.size());
    window_->move(placed.topLeft());
}

// When the window is maximized or full screen, its normal geometry is stored, so the next start
// opens at the size it had before.
WindowSizeFile::Size WindowOnScreen::ToStore() const {
    const bool whole = window_->isMaximized() || window_->isFullScreen();
    const QRect g = whole ? window_->normalGeometry() : window_->geometry();
    WindowSizeFile::Size size{g.width(), g.height()};
    if (PositionsKnown()) size.position = WindowSizeFile::Point{g.x(), g.y()};
    size.scale = window_->devicePixelRatioF();
    return size;
}

// Calling updateGeometry from the scroll area up to the window invalidates every size hint on the
// way, so minimumSizeHint (as Measure reads it) counts the new content at once.
void WindowOnScreen::ContentChanged() {
    if (!scroll_) return;
    for (QWidget* w = scroll_; w; w = w->parentWidget()) {
        w->updateGeometry();
        if (w == window_) break;
    }
}

void WindowOnScreen::Keep() {
    if (!window_->isVisible() || window_->isMaximized() || window_->isFullScreen()) return;
    const QList<WindowPlacement::Screen> screens = Screens();
    if (screens.isEmpty()) return;
    if (!PositionsKnown()) {
        // The compositor keeps the window on its screen; the window only fits it.
        const QScreen* screen = window_->screen();
        const QSize room = screen ? screen->availableGeometry().size() : screens[0].area.size();
        FitMinimumTo(room);
        if (!room.isEmpty()) window_->resize(window_->size().boundedTo(room));
        return;
    }
    FitMinimumTo(screens[WindowPlacement::ScreenOf(window_->geometry(), screens)].area.size());
    // The title band reaches from the window's top to the title bar's bottom: a title bar at y 0
    // and 32 high gives 32. With no title bar the band is empty and never moves the window.
    const int titleHeight =
        titleBar_ ? titleBar_->mapTo(window_, QPoint(0, titleBar_->height())).y() : 0;
    const QRect now = window_->geometry();
    const QRect kept = WindowPlacement::Kept(now, titleHeight, screens);
    if (kept != now) window_->setGeometry(kept);
}
