#pragma once
#include <QRectF>
#include <QString>

#include "picture/KeyMark.h"

class QPainter;

// The badge of a key's kind, drawn into the key's top-right corner as vector shapes (so it is
// sharp at every pixel density and needs no text of either language): a play triangle for a
// macro (on amber when the key holds an older version of its group), a plus for a key chord, an arrow for a remapped key, a note for a media key and a
// question mark for a key assigned elsewhere, each on a disc of its own colour.
class KeyMarkPainter {
public:
    static void Paint(QPainter& painter, const QRectF& key, KeyMark mark);
    // The badge's disc for a key.
    static QRectF BadgeRect(const QRectF& key);

    // What the key now does, in small type under the printed legend, on a dark strip that reads
    // on light, dark and orange caps; amber and slanted for a macro older than its
    // group. text is what
    // ElideCapText gave for the key (eliding on every repaint would cost the hover its speed).
    static void PaintCapText(QPainter& painter, const QRectF& key, const QString& text,
                             KeyMark mark);
    static QString ElideCapText(const QString& text, const QRectF& key);
};
