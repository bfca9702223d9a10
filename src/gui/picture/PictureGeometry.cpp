/*
 * Maps between the picture's natural coordinates and the widget: key rectangles come from a
 * CoordKey's edges, and Transform scales down and centres. ToPicture and KeyRectInWidget use that
 * transform in each direction and skip the maths when it is the identity.
 */
#include "picture/PictureGeometry.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

QRect PictureGeometry::KeyRect(const CoordKey& key) {
    if (key.right <= key.left || key.bottom <= key.top) return QRect();
    // Far beyond any screen, and small enough that QRect's width and height cannot overflow.
    static constexpr int32_t kReach = 1 << 24;
    const auto clamp = [](int32_t v) { return std::clamp(v, -kReach, kReach); };
    // right and bottom are exclusive edges, so the inclusive corners take one off: left 10, right
    // 20 gives width 10.
    return QRect(QPoint(clamp(key.left), clamp(key.top)),
                 QPoint(clamp(key.right - 1), clamp(key.bottom - 1)));
}

QRectF PictureGeometry::KeyArea(const CoordKey& key) {
    return QRectF(key.left, key.top, qreal(key.right) - key.left, qreal(key.bottom) - key.top);
}

QTransform PictureGeometry::Transform(const QSize& natural, const QSize& widget) {
    if (natural.isEmpty() ||
        (widget.width() >= natural.width() && widget.height() >= natural.height()))
        return {};
    // Only ever smaller: the artwork is drawn for the natural size and twice its density.
    const qreal scale = std::min(qreal(widget.width()) / natural.width(),
                                 qreal(widget.height()) / natural.height());
    if (scale <= 0) return {};
    // A 1000 by 400 picture in a 500 by 300 widget scales by 0.5 and is offset by (0, 50).
    const qreal dx = (widget.width() - natural.width() * scale) / 2;
    const qreal dy = (widget.height() - natural.height() * scale) / 2;
    return QTransform::fromTranslate(std::round(dx), std::round(dy)).scale(scale, scale);
}

QPoint PictureGeometry::ToPicture(const QTransform& transform, const QPoint& widgetPos) {
    if (transform.isIdentity()) return widgetPos;
    // Samples the centre of the widget pixel and floors the result, so each widget pixel maps to
    // the picture pixel under its middle.
    const QPointF p = transform.inverted().map(QPointF(widgetPos) + QPointF(0.5, 0.5));
    return QPoint(qFloor(p.x()), qFloor(p.y()));
}

QRect PictureGeometry::KeyRectInWidget(const QTransform& transform, const CoordKey& key) {
    const QRect natural = KeyRect(key);
    if (natural.isNull()) return {};
    if (transform.isIdentity()) return natural;
    return transform.mapRect(QRectF(natural.topLeft(), QSizeF(natural.size()))).toAlignedRect();
}
