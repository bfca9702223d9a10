/*
 * Pure rules on logical-pixel rectangles: AtStart and Kept choose a screen with ScreenOf, test
 * full visibility with OnScreens, and pull a rectangle into one free area with Within. Nothing
 * here touches a window or keeps state.
 */
#include "mainwnd/WindowPlacement.h"

#include <QRegion>
#include <algorithm>
#include <cmath>

namespace {

int Overlap(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : both.width() * both.height();
}

// On screens of other sizes side by side the free areas leave gaps: every pixel must be on one.
bool OnScreens(const QRect& r, const QList<WindowPlacement::Screen>& screens) {
    // Each free area is cut out of the rectangle, so any pixel left over is off every screen, such
    // as one in the gap beside a shorter screen.
    QRegion left(r);
    for (const WindowPlacement::Screen& s : screens) left -= s.area;
    return left.isEmpty();
}

// The size is shrunk first, so the clamp's upper bound is never below its lower one. Example: x
// 1800 and width 400 in an area starting at 0 and 1920 wide gives x 1520.
QRect Within(const QRect& r, const QRect& area) {
    const QSize size = r.size().boundedTo(area.size());
    const int x = std::clamp(r.x(), area.left(), area.left() + area.width() - size.width());
    const int y = std::clamp(r.y(), area.top(), area.top() + area.height() - size.height());
    return {QPoint(x, y), size};
}

bool SameScale(double stored, double screen) {
    return stored <= 0 || std::abs(stored - screen) < 0.01;
}

}  // namespace

// The strict > keeps the earlier index on a tie, so the primary screen wins ties and the case of
// no overlap.
int WindowPlacement::ScreenOf(const QRect& r, const QList<Screen>& screens) {
    int best = 0;
    int most = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const int overlap = Overlap(r, screens[i].area);
        if (overlap > most) {
            most = overlap;
            best = i;
        }
    }
    return best;
}

QRect WindowPlacement::AtStart(const std::optional<Stored>& stored, const QList<Screen>& screens,
                               QSize least, QSize natural) {
    if (screens.isEmpty()) return {QPoint(), natural.expandedTo(least)};
    int index = 0;
    bool keepPlace = false;
    if (stored && stored->position) {
        const QRect was(*stored->position, stored->size);
        index = ScreenOf(was, screens);
        keepPlace =
            Overlap(was, screens[index].area) > 0 && SameScale(stored->scale, screens[index].scale);
        if (!keepPlace) index = 0;
    }
    const Screen& screen = screens[index];
    QSize size = stored && SameScale(stored->scale, screen.scale) ? stored->size : natural;
    // Least is applied first, then the area, so the area wins: least 900×700 on a 1280×600 area
    // gives 900×600.
    size = size.expandedTo(least).boundedTo(screen.area.size());
    if (keepPlace) {
        const QRect r(*stored->position, size);
        return OnScreens(r, screens) ? r : Within(r, screen.area);
    }
    const QPoint centred =
        screen.area.topLeft() + QPoint((screen.area.width() - size.width()) / 2,
                                       (screen.area.height() - size.height()) / 2);
    return {centred, size};
}

QRect WindowPlacement::Kept(const QRect& now, int titleHeight, const QList<Screen>& screens) {
    if (screens.isEmpty() ||
        OnScreens(QRect(now.topLeft(), QSize(now.width(), titleHeight)), screens))
        return now;
    return Within(now, screens[ScreenOf(now, screens)].area);
}
