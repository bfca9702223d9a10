// The one entry point of the window tests: a QApplication on the offscreen platform, and modal
// questions answered by the tests instead of a person.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "toolkit/ModalSeam.h"

int main(int argc, char** argv) {
    // A 1920 x 1080 screen, as most desktops have (Qt's offscreen screen is smaller than the
    // window): runs that name another screen or platform keep theirs.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM",
                "offscreen:configfile=" KBDCONF_TEST_DATA "/screen-1920x1080.json");
    // A runtime folder of our own: the window's sequence lock must not be held up by a kbdctl or
    // another test process of the same user, nor hold them up.
    QTemporaryDir runtime;
    if (runtime.isValid()) qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    ModalSeam::SetScripted(true);
    return RUN_ALL_TESTS();
}
