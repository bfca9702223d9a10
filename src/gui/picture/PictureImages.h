#pragma once
#include <QImage>
#include <QPixmap>
#include <QString>
#include <functional>
#include <vector>

#include "base/CoordKey.h"

class QPainter;
class QTransform;

// The keyboard picture's images: the background, the overlay for the key under the mouse
// (hover) and the one for checked keys, each drawn through the keys' rectangles. Layouts name
// them by resource id; the resolver turns an id into an image.
class PictureImages {
public:
    using Resolver = std::function<QImage(const QString& id)>;
    using Probe = std::function<bool(const QString& id)>;
    // Null restores the default, which reads an id as a file path (relative paths against
    // <application folder>/uires, then the application folder itself).
    static void SetResolver(Resolver resolver);
    // With a probe, the overlays are only decoded when first drawn, on the probe's word that they
    // can be; without one (the default) they load at once.
    static void SetProbe(Probe probe);

    // False when the image cannot be loaded (the old one then stays).
    bool SetBackground(const QString& id);
    bool SetHover(const QString& id);
    bool SetChecked(const QString& id);
    void SetBackgroundImage(const QImage& image);
    void SetHoverImage(const QImage& image);
    void SetCheckedImage(const QImage& image);
    QString BackgroundId() const { return bgId_; }
    QString HoverId() const { return hoverId_; }
    QString CheckedId() const { return checkedId_; }
    const QImage& Background() const { return bg_; }

    // The background over pictureRect, the picture in widget coordinates (at the natural size,
    // the widget's whole area of widgetSize); fallbackDpr when the painter's device says none.
    void PaintBackground(QPainter& painter, const QTransform& transform, const QRectF& pictureRect,
                         const QSize& widgetSize, qreal fallbackDpr);
    // The overlays over the keys under the mouse and the checked keys, in picture coordinates.
    void PaintOverlays(QPainter& painter, const std::vector<CoordKey>& keys);

private:
    bool LoadInto(const QString& id, QImage& image, QString& storedId);
    bool LoadOverlay(const QString& id, QImage& image, QString& storedId, QString& pending);
    static void DecodePending(QImage& image, QString& pending, const std::vector<CoordKey>& keys,
                              int32_t CoordKey::*flag);
    static void DrawOverlay(QPainter& painter, const QImage& overlay,
                            const std::vector<CoordKey>& keys, int32_t CoordKey::*flag);

    QImage bg_;
    QImage hover_;
    QImage checked_;
    // Overlays accepted by the probe and not decoded yet.
    QString hoverPending_, checkedPending_;
    QString bgId_, hoverId_, checkedId_;
    QPixmap bgCache_;  // the background already scaled to the device pixels of the last paint
};
