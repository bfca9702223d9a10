// The picture of the window taken after its first paint (the README's screenshots).
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "app/FirstPaintWatcher.h"

namespace {

// `levels` widgets nested in one another, each in a row with room to grow; the label innermost.
QLabel* NestedLabel(QWidget& window, int levels) {
    QWidget* parent = &window;
    for (int i = 0; i < levels; ++i) {
        auto* row = new QHBoxLayout(parent);
        auto* child = new QWidget;
        row->addWidget(child);
        row->addStretch(1);
        parent = child;
    }
    auto* box = new QVBoxLayout(parent);
    auto* label = new QLabel(QStringLiteral("short"));
    box->addWidget(label);
    return label;
}

}  // namespace

TEST(FirstPaintWatcher, ThePictureShowsATextChangedJustBeforeItLaidOutInFull) {
    QWidget window;
    QLabel* label = NestedLabel(window, 6);
    window.resize(900, 300);
    QTemporaryDir dir;
    const QString picture = dir.filePath("window.png");

    FirstPaintWatcher watcher(&window, false, picture);
    // As the keyboard's first answer does: it changes a text once the window is drawn.
    watcher.SetReadyForPicture([label] {
        label->setText(QStringLiteral("a text several times longer than the one before it"));
        return true;
    });
    window.show();
    ASSERT_EQ(QApplication::exec(), 0);

    EXPECT_FALSE(QImage(picture).isNull());
    EXPECT_GE(label->width(), label->sizeHint().width()) << "the picture shows the text cut short";
}
