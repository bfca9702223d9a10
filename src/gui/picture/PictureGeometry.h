#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTransform>

#include "base/CoordKey.h"

// How the keyboard picture maps onto its widget: the coordinate file and the images describe the
// picture at its natural size, and the widget draws it scaled down, never up, to fit, centred.
class PictureGeometry {
public:
    // The key's rectangle at the natural size; null for a key without area.
    static QRect KeyRect(const CoordKey& key);
    // The key's area at the natural size as the painter fills it; empty for a key without area.
    static QRectF KeyArea(const CoordKey& key);
    // Natural picture coordinates to widget coordinates.
    static QTransform Transform(const QSize& natural, const QSize& widget);
    // The picture pixel under a widget pixel.
    static QPoint ToPicture(const QTransform& transform, const QPoint& widgetPos);
    // The key's rectangle in widget coordinates.
    static QRect KeyRectInWidget(const QTransform& transform, const CoordKey& key);
};
