#include "app/FirstPaintWatcher.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>

FirstPaintWatcher::FirstPaintWatcher(QWidget* window, bool exitAfterPaint, QString screenshotPath)
    : QObject(window),
      window_(window),
      exitAfterPaint_(exitAfterPaint),
      screenshotPath_(std::move(screenshotPath)) {
    if (exitAfterPaint_ || !screenshotPath_.isEmpty()) window_->installEventFilter(this);
}

bool FirstPaintWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Paint && !done_) {
        done_ = true;
        // Let this paint finish before acting on it.
        QTimer::singleShot(0, this, &FirstPaintWatcher::AfterFirstPaint);
    }
    return QObject::eventFilter(watched, event);
}

namespace {
// More than the window's layouts nest.
constexpr int kLayoutTurns = 32;
}  // namespace

void FirstPaintWatcher::AfterFirstPaint() {
    window_->removeEventFilter(this);
    int code = 0;
    if (!screenshotPath_.isEmpty()) {
        if (ready_ && !ready_()) {
            QTimer::singleShot(10, this, &FirstPaintWatcher::AfterFirstPaint);
            return;
        }
        // What the last command handed over changes texts, and a changed text lays out its widget,
        // then the widget's parent, one level a turn: Qt leaves the events posted while it delivers
        // for its next turn. Turns until the deepest widget's change has reached the window.
        for (int turn = 0; turn < kLayoutTurns; ++turn) QCoreApplication::sendPostedEvents();
        if (!window_->grab().save(screenshotPath_, "PNG")) {
            std::fprintf(stderr, "kbdconf: cannot write %s\n",
                         screenshotPath_.toUtf8().constData());
            code = 1;
        }
    }
    if (exitAfterPaint_ && screenshotPath_.isEmpty()) {
        // The benchmark measures up to the first paint; the orderly shutdown is not part of it.
        std::fflush(nullptr);
        _exit(0);
    }
    QCoreApplication::exit(code);
}
