/*
 * Draws a key's kind badge and its cap-text strip with QPainter. DiscColor and Glyph give each
 * mark a coloured disc and a white shape in a unit square, which Paint scales into the disc from
 * BadgeRect. CapFont sizes the small font from the key's height and is shared by ElideCapText and
 * PaintCapText, so elided text fits the strip it is drawn on. Both paint functions save and
 * restore the painter.
 */
#include "picture/KeyMarkPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

QColor DiscColor(KeyMark mark) {
    switch (mark) {
        case KeyMark::Macro: return QColor(0x7E, 0x3F, 0xD8);       // violet
        case KeyMark::Chord: return QColor(0x1E, 0x6F, 0xD9);       // blue
        case KeyMark::Remap: return QColor(0x1B, 0x8A, 0x4A);       // green
        case KeyMark::Media: return QColor(0xC8, 0x2A, 0x78);       // magenta
        case KeyMark::Unknown: return QColor(0x5F, 0x63, 0x68);     // grey
        case KeyMark::MacroOlder: return QColor(0xB8, 0x6E, 0x00);  // amber: out of date
        case KeyMark::None: break;
    }
    return {};
}

// The glyph in a unit square (0..1), centred.
QPainterPath Glyph(KeyMark mark) {
    QPainterPath p;
    switch (mark) {
        case KeyMark::Macro:
        // MacroOlder shares the play triangle; only the disc colour tells the two apart.
        case KeyMark::MacroOlder:
            p.moveTo(0.36, 0.26);
            p.lineTo(0.76, 0.5);
            p.lineTo(0.36, 0.74);
            p.closeSubpath();
            break;
        case KeyMark::Chord:
            p.addRect(QRectF(0.42, 0.22, 0.16, 0.56));
            p.addRect(QRectF(0.22, 0.42, 0.56, 0.16));
            // WindingFill keeps the crossing of the two bars filled; under the default odd-even
            // rule it would be a hole.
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
        // Scales the glyph so its height is 0.56 of the square and moves its bounding-box centre
        // to (0.5, 0.5), whatever the font's own metrics.
        case KeyMark::Unknown: {
            QFont font;
            font.setBold(true);
            font.setPixelSize(100);
            QPainterPath text;
            text.addText(0, 0, font, QStringLiteral("?"));
            const QRectF b = text.boundingRect();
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

// Small enough to leave the legend free, large enough to read on a 36-pixel key at 1×.
QFont CapFont(const QRectF& key) {
    QFont font;
    // 23% of the key's height, held between 8 and 11 pixels: a 36-pixel key gives 8.28, truncated
    // to 8, and a 60-pixel key gives 11.
    font.setPixelSize(static_cast<int>(std::clamp(key.height() * 0.23, 8.0, 11.0)));
    // Narrow letters give a name its few more characters.
    font.setStretch(QFont::SemiCondensed);
    return font;
}

// Between the text and the strip's ends, and between the strip and the key's edges.
constexpr qreal kCapPadding = 1.5;

}  // namespace

QString KeyMarkPainter::ElideCapText(const QString& text, const QRectF& key) {
    // Leaves four paddings of room, two around the text inside the strip and two between the strip
    // and the key's edges, so a 40-wide key elides to 34.
    return QFontMetricsF(CapFont(key))
        .elidedText(text, Qt::ElideRight, key.width() - 4 * kCapPadding);
}

void KeyMarkPainter::PaintCapText(QPainter& painter, const QRectF& key, const QString& text,
                                  KeyMark mark) {
    if (text.isEmpty() || key.isEmpty()) return;
    const QFont font = CapFont(key);
    const QFontMetricsF metrics(font);
    // The strip hugs the text plus padding but never grows past the key minus a padding on each
    // side.
    const qreal width =
        std::min(metrics.horizontalAdvance(text) + 2 * kCapPadding, key.width() - 2 * kCapPadding);
    const qreal height = metrics.height();
    // As low on the cap as its rim allows, to leave the printed legend free.
    const QRectF strip(key.center().x() - width / 2, key.bottom() - height - 2, width, height);
    const bool older = mark == KeyMark::MacroOlder;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // An older macro gets an amber outline, amber italic text; any other mark has no outline and
    // white upright text.
    painter.setPen(older ? QPen(DiscColor(KeyMark::MacroOlder), 1) : QPen(Qt::NoPen));
    painter.setBrush(QColor(0x12, 0x14, 0x18, 215));
    painter.drawRoundedRect(strip, 3, 3);
    QFont shown = font;
    shown.setItalic(older);
    painter.setFont(shown);
    painter.setPen(older ? QColor(0xFF, 0xC1, 0x4D) : QColor(Qt::white));
    painter.drawText(strip, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

QRectF KeyMarkPainter::BadgeRect(const QRectF& key) {
    // The disc is 40% of the key's shorter side, held between 9 and 14: a 30 by 60 key gives 12.
    // It overhangs the key's top-right corner by 2 pixels up and right.
    const qreal d = std::clamp(std::min(key.width(), key.height()) * 0.4, 9.0, 14.0);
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
    t.scale(disc.width(), disc.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(t.map(Glyph(mark)));
    painter.restore();
}
