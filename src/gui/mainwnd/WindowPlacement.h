#pragma once
#include <QList>
#include <QRect>
#include <optional>

// Where the frameless main window goes: its whole title bar on a screen, never larger than the
// free area (without panels) of its screen. Only the rules; WindowOnScreen applies them.
class WindowPlacement {
public:
    struct Screen {
        QRect area;        // the free area, in logical pixels of the desktop
        double scale = 1;  // its device pixel ratio
    };
    // What an earlier run left, as WindowSizeFile keeps it.
    struct Stored {
        QSize size;
        std::optional<QPoint> position;
        double scale = 0;  // 0: not known (taken as the screen's)
    };

    // At start, on `screens` (the primary one first): the stored size and place where they are of
    // the scale of the screen they are on (positions and sizes of another scale do not mean the same
    // pixels); else `natural`, centred on the primary screen. A window that was wholly visible stays
    // where it was; else it is moved onto the screen it overlapped most. Never smaller than `least`
    // nor larger than its screen's free area, the latter first.
    static QRect AtStart(const std::optional<Stored>& stored, const QList<Screen>& screens,
                         QSize least, QSize natural);
    // After screens, their areas or their scale changed: `now` while its title bar (its top
    // `titleHeight` pixels) is wholly on the screens; else moved, and shrunk where it is larger,
    // into the free area of the screen it overlaps most (the primary one where it overlaps none).
    static QRect Kept(const QRect& now, int titleHeight, const QList<Screen>& screens);
    // The screen `r` overlaps most; the primary one (0) where it overlaps none.
    static int ScreenOf(const QRect& r, const QList<Screen>& screens);
};
