/*
 * Loads and paints the keyboard picture's background and its two overlays (hover and checked).
 * Images come from one resolver and an optional probe, both held in function-local statics that
 * every instance shares. The background is loaded at once and drawn from a pixmap cache that is
 * scaled again only when the device pixel size or ratio changes. With a probe set, an overlay id
 * is only checked and kept as pending. It is decoded in PaintOverlays the first time some key
 * carries that overlay's flag. Then each flagged key's rectangle is copied from the same rectangle
 * of the overlay.
 */
#include "picture/PictureImages.h"

#include <QFileInfo>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>
#include <algorithm>

#include "picture/PictureGeometry.h"
#include "picture/PictureImageFile.h"
#include "platform/AppPaths.h"

namespace {

QString AppFolder() { return QString::fromStdString(ResourceFolder()); }

// Empty ids give a null image. Absolute paths and Qt resource paths (starting with ':') are loaded
// as given. Other ids are tried under the uires folder, then the application folder, and the first
// non-null image wins.
QImage DefaultResolver(const QString& id) {
    if (id.isEmpty()) return {};
    if (QFileInfo(id).isAbsolute() || id.startsWith(u':')) return PictureImageFile::Load(id);
    QImage image = PictureImageFile::Load(AppFolder() + QStringLiteral("/uires/") + id);
    if (image.isNull()) image = PictureImageFile::Load(AppFolder() + u'/' + id);
    return image;
}

// Created on first call and shared by every PictureImages, so SetResolver affects all of them.
PictureImages::Resolver& ResolverSlot() {
    static PictureImages::Resolver resolver = DefaultResolver;
    return resolver;
}

PictureImages::Probe& ProbeSlot() {
    static PictureImages::Probe probe;
    return probe;
}

}  // namespace

void PictureImages::SetResolver(Resolver resolver) {
    // An empty std::function tests false, so passing one restores DefaultResolver.
    ResolverSlot() = resolver ? std::move(resolver) : DefaultResolver;
}

void PictureImages::SetProbe(Probe probe) { ProbeSlot() = std::move(probe); }

// The image is loaded into a temporary, so a failed load leaves both image and storedId as they
// were. On success the background's scaled cache is cleared whichever image was replaced.
bool PictureImages::LoadInto(const QString& id, QImage& image, QString& storedId) {
    QImage loaded = ResolverSlot()(id);
    if (loaded.isNull()) return false;
    image = std::move(loaded);
    storedId = id;
    bgCache_ = QPixmap();
    return true;
}

bool PictureImages::SetBackground(const QString& id) { return LoadInto(id, bg_, bgId_); }
bool PictureImages::SetHover(const QString& id) {
    return LoadOverlay(id, hover_, hoverId_, hoverPending_);
}
bool PictureImages::SetChecked(const QString& id) {
    return LoadOverlay(id, checked_, checkedId_, checkedPending_);
}

// Without a probe, the overlay loads at once. With a probe, an empty id or a refused one returns
// false and keeps the old overlay. An accepted id drops the old image and is stored as pending
// until DecodePending.
bool PictureImages::LoadOverlay(const QString& id, QImage& image, QString& storedId,
                                QString& pending) {
    const Probe& probe = ProbeSlot();
    if (!probe) {
        if (!LoadInto(id, image, storedId)) return false;
        pending.clear();
        return true;
    }
    if (id.isEmpty() || !probe(id)) return false;
    image = QImage();
    storedId = id;
    pending = id;
    return true;
}

void PictureImages::DecodePending(QImage& image, QString& pending,
                                  const std::vector<CoordKey>& keys, int32_t CoordKey::*flag) {
    // Decodes only when at least one key has the flag set. Pending is cleared even when the
    // resolver returns null, so a failed decode is not retried and the overlay stays null.
    if (pending.isEmpty()) return;
    if (std::none_of(keys.begin(), keys.end(), [flag](const CoordKey& k) { return k.*flag != 0; }))
        return;
    image = ResolverSlot()(pending);
    pending.clear();
}

// Clearing the cache makes the next PaintBackground scale the new image.
void PictureImages::SetBackgroundImage(const QImage& image) {
    bg_ = image;
    bgCache_ = QPixmap();
}

// Clearing pending keeps a later paint from replacing this image with a decode of an earlier id.
void PictureImages::SetHoverImage(const QImage& image) {
    hover_ = image;
    hoverPending_.clear();
}

void PictureImages::SetCheckedImage(const QImage& image) {
    checked_ = image;
    checkedPending_.clear();
}

void PictureImages::PaintBackground(QPainter& painter, const QTransform& transform,
                                    const QRectF& pictureRect, const QSize& widgetSize,
                                    qreal fallbackDpr) {
    if (bg_.isNull()) return;
    // Scaling the whole background on every mouse move would dominate the repaint; it only
    // changes with the widget's size or the target's pixel density. The target is the
    // engine's device: when the picture is rendered into an image, that is the image.
    const QPaintDevice* target =
        painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const qreal dpr = target ? target->devicePixelRatioF() : fallbackDpr;
    const bool natural = transform.isIdentity();
    // At natural size a widget of 800x300 on a device of ratio 1.5 gives a cache of 1200x450
    // pixels; otherwise pictureRect's size is used.
    const QSize devicePixels = ((natural ? QSizeF(widgetSize) : pictureRect.size()) * dpr).toSize();
    if (bgCache_.isNull() || bgCache_.size() != devicePixels ||
        bgCache_.devicePixelRatio() != dpr) {
        QImage scaled = bg_.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(dpr);
        bgCache_ = QPixmap::fromImage(std::move(scaled));
    }
    // The pixmap carries its own device pixel ratio, so it is drawn without the picture transform
    // to avoid scaling it twice. The transform is restored for the overlays drawn next.
    painter.resetTransform();
    painter.drawPixmap(natural ? QPointF(0, 0) : pictureRect.topLeft(), bgCache_);
    painter.setTransform(transform);
}

void PictureImages::PaintOverlays(QPainter& painter, const std::vector<CoordKey>& keys) {
    DecodePending(hover_, hoverPending_, keys, &CoordKey::hover);
    DecodePending(checked_, checkedPending_, keys, &CoordKey::checked);
    DrawOverlay(painter, hover_, keys, &CoordKey::hover);
    DrawOverlay(painter, checked_, keys, &CoordKey::checked);
}

void PictureImages::DrawOverlay(QPainter& painter, const QImage& overlay,
                                const std::vector<CoordKey>& keys, int32_t CoordKey::*flag) {
    if (overlay.isNull()) return;
    // The overlay's pixels per picture unit. With ratio 2, a key area of (10,20,30x15) reads
    // source (20,40,60x30).
    const qreal scale = overlay.devicePixelRatio();
    for (const CoordKey& key : keys) {
        if (!(key.*flag)) continue;
        const QRectF target = PictureGeometry::KeyArea(key);
        if (target.isEmpty()) continue;
        const QRectF source(target.topLeft() * scale, target.size() * scale);
        painter.drawImage(target, overlay, source);
    }
}
