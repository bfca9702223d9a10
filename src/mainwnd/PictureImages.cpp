/*
 * Holds the picture's background and two overlay images (hover and checked), loads them by id
 * through a replaceable resolver, and paints them. The background is scaled into a cached pixmap,
 * which is rebuilt only when the target's device-pixel size or ratio changes; any newly set
 * background drops the cache. When a probe is set, an overlay is only checked to exist, and its
 * decoding waits until PaintOverlays sees a key with the matching flag. Without a probe, the
 * overlay loads at once. Each flagged key's area is copied from the same spot in the overlay
 * image.
 */
#include "mainwnd/PictureImages.h"

#include <QFileInfo>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>
#include <algorithm>

#include "mainwnd/PictureGeometry.h"
#include "mainwnd/PictureImageFile.h"
#include "platform/AppPaths.h"

namespace {

QString AppFolder() { return QString::fromStdString(ResourceFolder()); }

// An empty id gives a null image. Absolute paths and Qt resource paths (starting with ':') are
// loaded as given. Any other id is tried under the resource folder's uires subfolder first, then
// directly in the resource folder.
QImage DefaultResolver(const QString& id) {
    if (id.isEmpty()) return {};
    if (QFileInfo(id).isAbsolute() || id.startsWith(u':')) return PictureImageFile::Load(id);
    QImage image = PictureImageFile::Load(AppFolder() + QStringLiteral("/uires/") + id);
    if (image.isNull()) image = PictureImageFile::Load(AppFolder() + u'/' + id);
    return image;
}

// A function-local static is created on first use, and SetResolver writes into this same object.
PictureImages::Resolver& ResolverSlot() {
    static PictureImages::Resolver resolver = DefaultResolver;
    return resolver;
}

PictureImages::Probe& ProbeSlot() {
    static PictureImages::Probe probe;
    return probe;
}

}  // namespace

// An empty resolver puts the default back, so ResolverSlot() always holds something callable.
void PictureImages::SetResolver(Resolver resolver) { ResolverSlot() = resolver ? std::move(resolver) : DefaultResolver; }

void PictureImages::SetProbe(Probe probe) { ProbeSlot() = std::move(probe); }

// On failure, image and storedId keep their old values, so an id that cannot be loaded leaves the
// previous picture in place. Every successful load, overlays included, clears the background
// cache.
bool PictureImages::LoadInto(const QString& id, QImage& image, QString& storedId) {
    QImage loaded = ResolverSlot()(id);
    if (loaded.isNull()) return false;
    image = std::move(loaded);
    storedId = id;
    m_bgCache = QPixmap();
    return true;
}

bool PictureImages::SetBackground(const QString& id) { return LoadInto(id, m_bg, m_bgId); }
bool PictureImages::SetHover(const QString& id) { return LoadOverlay(id, m_hover, m_hoverId, m_hoverPending); }
bool PictureImages::SetChecked(const QString& id) { return LoadOverlay(id, m_checked, m_checkedId, m_checkedPending); }

// When a probe is set, only existence is checked here: the image is emptied and the id is stored
// as pending, for DecodePending to load later. An empty id or a failed probe returns false and
// leaves all three outputs unchanged.
bool PictureImages::LoadOverlay(const QString& id, QImage& image, QString& storedId, QString& pending) {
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

// Decodes only when an id is pending and at least one key has the given member nonzero. The
// pending id is cleared even if the resolver returns a null image, so a file that cannot be read
// is not tried again on every paint.
void PictureImages::DecodePending(QImage& image, QString& pending, const std::vector<CoordKey>& keys,
                                  int32_t CoordKey::*flag) {
    if (pending.isEmpty()) return;
    if (std::none_of(keys.begin(), keys.end(), [flag](const CoordKey& k) { return k.*flag != 0; })) return;
    image = ResolverSlot()(pending);
    pending.clear();
}

void PictureImages::SetBackgroundImage(const QImage& image) {
    m_bg = image;
    m_bgCache = QPixmap();
}

// Setting the image directly cancels any pending decode, so a later paint cannot replace it with
// the file's contents.
void PictureImages::SetHoverImage(const QImage& image) {
    m_hover = image;
    m_hoverPending.clear();
}

void PictureImages::SetCheckedImage(const QImage& image) {
    m_checked = image;
    m_checkedPending.clear();
}

void PictureImages::PaintBackground(QPainter& painter, const QTransform& transform, const QRectF& pictureRect,
                                    const QSize& widgetSize, qreal fallbackDpr) {
    if (m_bg.isNull()) return;
    // Scaling the whole background on every mouse move would dominate the repaint; it only
    // changes with the widget's size or the target's pixel density. The target is the
    // engine's device: when the picture is rendered into an image, that is the image.
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const qreal dpr = target ? target->devicePixelRatioF() : fallbackDpr;
    const bool natural = transform.isIdentity();
    // With an identity transform the background fills the widget; otherwise it fills the picture
    // rectangle, in both cases measured in device pixels. For example, an 800x600 widget at dpr
    // 1.5 gives a 1200x900 pixmap.
    const QSize devicePixels = ((natural ? QSizeF(widgetSize) : pictureRect.size()) * dpr).toSize();
    if (m_bgCache.isNull() || m_bgCache.size() != devicePixels || m_bgCache.devicePixelRatio() != dpr) {
        QImage scaled = m_bg.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(dpr);
        m_bgCache = QPixmap::fromImage(std::move(scaled));
    }
    // The pixmap is placed in device-independent coordinates without the caller's transform, and
    // the transform is restored afterwards for whatever is drawn next.
    painter.resetTransform();
    painter.drawPixmap(natural ? QPointF(0, 0) : pictureRect.topLeft(), m_bgCache);
    painter.setTransform(transform);
}

void PictureImages::PaintOverlays(QPainter& painter, const std::vector<CoordKey>& keys) {
    DecodePending(m_hover, m_hoverPending, keys, &CoordKey::hover);
    DecodePending(m_checked, m_checkedPending, keys, &CoordKey::checked);
    DrawOverlay(painter, m_hover, keys, &CoordKey::hover);
    DrawOverlay(painter, m_checked, keys, &CoordKey::checked);
}

void PictureImages::DrawOverlay(QPainter& painter, const QImage& overlay, const std::vector<CoordKey>& keys,
                                int32_t CoordKey::*flag) {
    if (overlay.isNull()) return;
    const qreal scale = overlay.devicePixelRatio();
    for (const CoordKey& key : keys) {
        // Keys whose flag member is zero are skipped.
        if (!(key.*flag)) continue;
        const QRectF target = PictureGeometry::KeyArea(key);
        if (target.isEmpty()) continue;
        // Key areas are in picture coordinates, and the overlay's pixel ratio maps them to its
        // pixels. For example, a 30x30 key at (10,20) reads a 60x60 block at (20,40) from an
        // overlay with ratio 2.
        const QRectF source(target.topLeft() * scale, target.size() * scale);
        painter.drawImage(target, overlay, source);
    }
}
