#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QtEndian>

#include "base/KeyCodeTable.h"
#include "config/CoordinateFile.h"
#include "picture/CoordButtonImage.h"
#include "platform/ApplicationFolder.h"

// The shipped images are drawn from res/keyboard.xml by tools/kbimage. These tests fail when the
// coordinate file changes without the images being drawn again (kbimage_regenerate).
namespace {

constexpr QSize kLogicalSize(980, 340);
constexpr int kScale = 2;

QString ImagePath(const char* name) {
    return QString(KBDCONF_SOURCE_DIR "/res/uires/image/keyboard/") + name;
}

std::vector<CoordKey> ShippedKeys() {
    return CoordinateFile::Load(KBDCONF_SOURCE_DIR "/res/keyboard.xml");
}

QImage Load(const char* name) {
    QImage image = QImageReader(ImagePath(name)).read();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Device pixel at the logical point (x, y): the image pixel whose centre lies nearest.
QColor At(const QImage& image, qreal x, qreal y) {
    return image.pixelColor(int(x * kScale), int(y * kScale));
}

}  // namespace

TEST(KeyboardImages, OverlaysCoverExactlyTheKeys) {
    const std::vector<CoordKey> keys = ShippedKeys();
    ASSERT_EQ(keys.size(), static_cast<size_t>(kKeyCodeCount));
    for (const char* name :
         {"keyboard_floating.png", "keyboard_checked.png", "keyboard_pressed.png"}) {
        SCOPED_TRACE(name);
        const QImage image = Load(name);
        ASSERT_EQ(image.size(), kLogicalSize * kScale);
        QImage inside(image.size(), QImage::Format_Mono);
        inside.fill(0);
        for (const CoordKey& k : keys) {
            const QRect r(k.left * kScale, k.top * kScale, (k.right - k.left) * kScale,
                          (k.bottom - k.top) * kScale);
            int opaque = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    inside.setPixel(x, y, 1);
                    opaque += image.pixelColor(x, y).alpha() > 0;
                }
            EXPECT_GT(opaque, r.width() * r.height() * 8 / 10) << k.name;
            // The cap reaches every edge of its rectangle.
            const qreal midX = (k.left + k.right) / 2.0, midY = (k.top + k.bottom) / 2.0;
            for (QPointF p : {QPointF(k.left + 1, midY), QPointF(k.right - 1, midY),
                              QPointF(midX, k.top + 1), QPointF(midX, k.bottom - 1)})
                EXPECT_GT(At(image, p.x(), p.y()).alpha(), 200) << k.name;
        }
        int stray = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                stray += !inside.pixelIndex(x, y) && image.pixelColor(x, y).alpha() > 0;
        EXPECT_EQ(stray, 0) << "pixels outside every key";
    }
}

namespace {

// The rows of a PNG as stored: each begins with its filter type (0: none).
struct PngRows {
    int width = 0, height = 0;
    quint32 dotsPerMeter = 0;
    QByteArray data;  // inflated image data, one filter byte and width * 4 bytes a row
};

PngRows ReadRows(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray png = file.readAll();
    PngRows rows;
    QByteArray compressed;
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        const char* body = png.constData() + at + 8;
        if (type == "IHDR") {
            rows.width = int(qFromBigEndian<quint32>(body));
            rows.height = int(qFromBigEndian<quint32>(body + 4));
        } else if (type == "pHYs") {
            rows.dotsPerMeter = qFromBigEndian<quint32>(body);
        } else if (type == "IDAT") {
            compressed += QByteArray(body, length);
        }
        at += 12 + qsizetype(length);
    }
    // qUncompress reads the expected size in front of the zlib stream.
    const quint32 expected = quint32(rows.height) * (1 + quint32(rows.width) * 4);
    QByteArray sized(4, '\0');
    qToBigEndian(expected, sized.data());
    rows.data = qUncompress(sized + compressed);
    return rows;
}

}  // namespace

// kbimage writes rows without filters, which makes the picture's decode at start-up several
// times faster than the Paeth rows Qt's writer chooses, and keeps the resolution that tells the
// picture whether it is 2x artwork.
TEST(KeyboardImages, ShippedImagesAreUnfilteredAndCarryTheirResolution) {
    for (const char* name : {"keyboard_normal.png", "keyboard_floating.png", "keyboard_checked.png",
                             "keyboard_pressed.png"}) {
        for (const int scale : {1, 2}) {
            const QString path = scale == 2 ? ImagePath(name) : ImagePath("1x/") + name;
            SCOPED_TRACE(path.toStdString());
            const PngRows rows = ReadRows(path);
            ASSERT_EQ(QSize(rows.width, rows.height), kLogicalSize * scale);
            EXPECT_EQ(rows.dotsPerMeter, quint32(qRound(96.0 * scale / 0.0254)));
            const qsizetype stride = 1 + qsizetype(rows.width) * 4;
            ASSERT_EQ(rows.data.size(), stride * rows.height);
            int filtered = 0;
            for (int y = 0; y < rows.height; ++y) filtered += rows.data.at(y * stride) != 0;
            EXPECT_EQ(filtered, 0) << "rows with a filter";
        }
    }
}

TEST(KeyboardImages, BackgroundShowsACapOnEveryKey) {
    const QImage image = Load("keyboard_normal.png");
    ASSERT_EQ(image.size(), kLogicalSize * kScale);
    for (const CoordKey& k : ShippedKeys()) {
        const qreal midY = (k.top + k.bottom) / 2.0;
        const QColor skirt = At(image, k.left + 1.5, midY);
        const QColor plate = At(image, k.left - 1.5, midY);
        EXPECT_EQ(skirt.alpha(), 255) << k.name;
        EXPECT_EQ(plate.alpha(), 255) << k.name;
        EXPECT_GT(skirt.lightness(), plate.lightness() + 15) << k.name;
    }
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);  // rounded corners of the case
}

namespace {

class FirstClick : public ICoordButtonClickListener {
public:
    int32_t OnCoordButtonClick(int32_t keyId, QString keyName, ClickAction action, uint32_t,
                               int32_t, int32_t) override {
        if (action == ClickAction::Up) {
            id = keyId;
            name = keyName;
        }
        return 0;
    }
    int32_t id = 0;
    QString name;
};

}  // namespace

// The picture as the program ships it: the coordinate file and images beside the program.
TEST(KeyboardImages, ShippedPictureFindsAndClicksKeysByName) {
    CoordButtonImage picture;
    const QString bin = KBDCONF_BIN_DIR;
    picture.SetAttribute(
        "crdxml",
        QDir(QString::fromStdString(ApplicationFolder())).relativeFilePath(bin + "/keyboard.xml"));
    ASSERT_TRUE(picture.SetAttribute("bg", bin + "/uires/image/keyboard/keyboard_normal.png"));
    ASSERT_TRUE(
        picture.SetAttribute("chking", bin + "/uires/image/keyboard/keyboard_floating.png"));
    ASSERT_TRUE(picture.SetAttribute("chked", bin + "/uires/image/keyboard/keyboard_checked.png"));
    picture.SetAttribute("type", "1");
    EXPECT_EQ(picture.sizeHint(), kLogicalSize);
    picture.resize(picture.sizeHint());
    picture.show();
    FirstClick listener;
    picture.SetClickListener(&listener);

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&picture);
    ASSERT_EQ(iface->childCount(), kKeyCodeCount);
    // The accessible name is the legend in words; the click reports the coordinate file's name.
    const struct {
        const char* spoken;
        const char* wanted;
    } keys[] = {{"Esc", "Esc"},
                {"Space", "SpaceBar"},
                {"Keypad Enter", "Pad Enter"},
                {"Arrow Right", "Arrow Right"}};
    for (const auto& [spoken, wanted] : keys) {
        QAccessibleInterface* key = nullptr;
        for (int i = 0; i < iface->childCount() && !key; ++i)
            if (iface->child(i)->text(QAccessible::Name) == spoken) key = iface->child(i);
        ASSERT_NE(key, nullptr) << wanted;
        const QPoint centre = picture.mapFromGlobal(key->rect().center());
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, centre, picture.mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(&picture, &e);
        }
        EXPECT_EQ(listener.name, wanted);
        EXPECT_EQ(NameForUsage(static_cast<uint8_t>(listener.id)), std::string(wanted));
        EXPECT_TRUE(key->state().checked);
    }
}

// The 1x keyboard images are drawn by the same tool from the same coordinate file as the 2x
// ones; they must still show the same picture (a redraw of one set without the other fails).
TEST(KeyboardImages1x, MatchTheirHighDensityOriginals) {
    const QString folder = QStringLiteral(KBDCONF_SOURCE_DIR "/res/uires/image/keyboard/");
    for (const char* name : {"keyboard_normal.png", "keyboard_floating.png", "keyboard_checked.png",
                             "keyboard_pressed.png"}) {
        const QImage high = QImage(folder + name).convertToFormat(QImage::Format_ARGB32);
        const QImage single = QImage(folder + "1x/" + name).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(single.size(), high.size() / 2) << name;
        const QImage reduced =
            high.scaled(single.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double difference = 0;
        for (int y = 0; y < single.height(); ++y)
            for (int x = 0; x < single.width(); ++x) {
                const QRgb a = single.pixel(x, y), b = reduced.pixel(x, y);
                difference += std::abs(qAlpha(a) - qAlpha(b)) + std::abs(qRed(a) - qRed(b)) +
                              std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        const double perChannel = difference / (single.width() * single.height() * 4.0);
        EXPECT_LT(perChannel, 2.0)
            << name;  // redrawn alike: under 1; one redrawn alone: 4 and more
    }
}
