#pragma once
#include <QRectF>

#include "mainwnd/KeyMark.h"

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
};
