/*
 * Draws a small coloured disc with a white glyph over the top-right corner of a key's rectangle,
 * one colour and glyph for each mark. BadgeRect sizes and places the disc. Paint fills the disc,
 * then stretches the glyph from its unit square onto the disc. The painter's state is saved and
 * restored, so the caller's pen, brush and hints are kept.
 */
#include "mainwnd/KeyMarkPainter.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

QColor DiscColor(KeyMark mark) {
    switch (mark) {
    case KeyMark::Macro: return QColor(0x7E, 0x3F, 0xD8);   // violet
    case KeyMark::Chord: return QColor(0x1E, 0x6F, 0xD9);   // blue
    case KeyMark::Remap: return QColor(0x1B, 0x8A, 0x4A);   // green
    case KeyMark::Media: return QColor(0xC8, 0x2A, 0x78);   // magenta
    case KeyMark::Unknown: return QColor(0x5F, 0x63, 0x68); // grey
    case KeyMark::MacroOlder: return QColor(0xB8, 0x6E, 0x00); // amber: out of date
    case KeyMark::None: break;
    }
    return {};
}

// The glyph in a unit square (0..1), centred.
QPainterPath Glyph(KeyMark mark) {
    QPainterPath p;
    switch (mark) {
    case KeyMark::Macro:
    case KeyMark::MacroOlder:
        p.moveTo(0.36, 0.26);
        p.lineTo(0.76, 0.5);
        p.lineTo(0.36, 0.74);
        p.closeSubpath();
        break;
    case KeyMark::Chord:
        p.addRect(QRectF(0.42, 0.22, 0.16, 0.56));
        p.addRect(QRectF(0.22, 0.42, 0.56, 0.16));
        // A path's default odd-even fill would leave the crossing of the two bars hollow. Winding
        // fill paints it solid.
        p.setFillRule(Qt::WindingFill);
        break;
    case KeyMark::Remap:
        p.addRect(QRectF(0.2, 0.43, 0.38, 0.14));
        p.moveTo(0.54, 0.26);
        p.lineTo(0.82, 0.5);
        p.lineTo(0.54, 0.74);
        p.closeSubpath();
        p.setFillRule(Qt::WindingFill);
        break;
    case KeyMark::Media:
        p.addEllipse(QRectF(0.26, 0.56, 0.26, 0.2));
        p.addRect(QRectF(0.45, 0.22, 0.08, 0.46));
        p.moveTo(0.45, 0.22);
        p.lineTo(0.74, 0.32);
        p.lineTo(0.74, 0.42);
        p.lineTo(0.53, 0.35);
        p.closeSubpath();
        p.setFillRule(Qt::WindingFill);
        break;
    case KeyMark::Unknown: {
        QFont font;
        font.setBold(true);
        font.setPixelSize(100);
        QPainterPath text;
        text.addText(0, 0, font, QStringLiteral("?"));
        const QRectF b = text.boundingRect();
        // The text is drawn at 100 px only to get a fine outline. It is then scaled so that its
        // height is 0.56 of the square, and its bounding box is centred on (0.5, 0.5).
        const qreal s = 0.56 / b.height();
        QTransform t;
        t.translate(0.5, 0.5);
        t.scale(s, s);
        t.translate(-b.center().x(), -b.center().y());
        p = t.map(text);
        break;
    }
    case KeyMark::None: break;
    }
    return p;
}

}  // namespace

QRectF KeyMarkPainter::BadgeRect(const QRectF& key) {
    // The disc is 40% of the key's shorter side, held between 9 and 14. A 40×30 key gives 12, a
    // 60×50 key gives 14 and a 20×20 key gives 9.
    const qreal d = std::clamp(std::min(key.width(), key.height()) * 0.4, 9.0, 14.0);
    // The disc overhangs the key's right and top edges by 2 px.
    return QRectF(key.right() - d + 2, key.top() - 2, d, d);
}

void KeyMarkPainter::Paint(QPainter& painter, const QRectF& key, KeyMark mark) {
    if (mark == KeyMark::None || key.isEmpty()) return;
    const QRectF disc = BadgeRect(key);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A dark ring keeps the disc apart from a light or orange key.
    painter.setPen(QPen(QColor(0x12, 0x14, 0x18), 1.2));
    painter.setBrush(DiscColor(mark));
    painter.drawEllipse(disc);
    QTransform t;
    t.translate(disc.left(), disc.top());
    // Unit coordinates become disc pixels. On a 12 px disc, the glyph point 0.5 lands 6 px from
    // the disc's left and top.
    t.scale(disc.width(), disc.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(t.map(Glyph(mark)));
    painter.restore();
}
