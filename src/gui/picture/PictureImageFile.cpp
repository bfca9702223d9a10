#include "picture/PictureImageFile.h"

#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// 2x artwork says so either in its name ("name@2x.png", which the reader already honours) or by
// a stored resolution of twice the 96 dpi baseline.
void ApplyImageScale(QImage& image) {
    if (image.isNull() || image.devicePixelRatio() != 1.0) return;
    constexpr double kBaselineDotsPerMeter = 96.0 / 0.0254;
    const double ratio = image.dotsPerMeterX() / kBaselineDotsPerMeter;
    const double whole = std::round(ratio);
    if (whole >= 2 && whole <= 4 && std::abs(ratio - whole) < 0.05)
        image.setDevicePixelRatio(whole);
}

// Qt's reader asks every image plugin whether it can read a file before it tries its own PNG
// decoder, so the first image read loaded them all (and libjpeg) on the way to the first paint.
// The program's images say their format by their suffix; only a file that is not what its name
// says is left to the reader's detection.
void TakeFormatFromSuffix(QImageReader& reader, const QString& path) {
    reader.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
}

QImage ReadImage(const QString& path) {
    QImageReader named(path);
    TakeFormatFromSuffix(named, path);
    QImage image = named.read();
    return image.isNull() ? QImageReader(path).read() : image;
}

// Qt converts an image this large on its global thread pool. Started from the thread that decodes
// ahead of the window, the pool's threads would keep that thread's lower priority, and the window's
// painter hands its large fills to the same pool: every repaint would then wait on threads that
// any load of the machine comes before. Bands below Qt's threshold are converted where they are.
void ConvertInBands(QImage& image, QImage::Format format) {
    if (image.format() == format) return;
    const int width = image.width();
    if (image.depth() != QImage::toPixelFormat(format).bitsPerPixel() ||
        !image.colorTable().isEmpty() || width <= 0) {
        image.convertTo(format);
        return;
    }
    const QImage::Format from = image.format();
    const int bandRows = std::max(1, (1 << 16) / width);
    for (int top = 0; top < image.height(); top += bandRows) {
        const int rows = std::min(bandRows, image.height() - top);
        const QImage band(image.constScanLine(top), width, rows, image.bytesPerLine(), from);
        const QImage converted = band.convertToFormat(format);
        for (int y = 0; y < rows; ++y)
            std::memcpy(image.scanLine(top + y), converted.constScanLine(y),
                        static_cast<size_t>(converted.bytesPerLine()));
    }
    image.reinterpretAsFormat(format);
}

}  // namespace

QImage PictureImageFile::Load(const QString& path) {
    QImage image = ReadImage(path);
    ApplyImageScale(image);
    // In the format the painter draws from: converted here, where the decode happens (ahead, on
    // another thread, for the background), instead of at the first paint.
    if (!image.isNull())
        ConvertInBands(image, image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                      : QImage::Format_RGB32);
    return image;
}

bool PictureImageFile::CanLoad(const QString& path) {
    QImageReader named(path);
    TakeFormatFromSuffix(named, path);
    return named.canRead() || QImageReader(path).canRead();
}
