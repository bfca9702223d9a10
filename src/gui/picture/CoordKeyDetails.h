#pragma once
#include <QRectF>
#include <QString>
#include <cstdint>
#include <map>

#include "picture/KeyMark.h"

class QPainter;

// What the keyboard picture shows of each key's assignment: the badge of its kind, the words its
// tooltip and accessible description say and the short text its cap shows under the legend.
class CoordKeyDetails {
public:
    // Keys without a mark and words have no details. True when the words are news to screen
    // readers: the details are set again after every read-back, and a key's are told once. tell
    // false keeps them from screen readers (words of a passing state, such as a slot being written).
    bool Set(int32_t keyId, KeyMark mark, const QString& words, const QString& capText, bool tell);
    void Clear();
    KeyMark MarkOf(int32_t keyId) const;
    // "" when the key has no words.
    QString WordsOf(int32_t keyId) const;
    // The cap text and the badge of the key over its rectangle r.
    void Paint(QPainter& painter, int32_t keyId, const QRectF& r);

private:
    struct Details {
        KeyMark mark = KeyMark::None;
        QString words;
        QString cap;
        // The cap text as it fits the key of capWidth, elided once rather than on every repaint.
        QString capShown;
        qreal capWidth = -1;
    };
    std::map<int32_t, Details> details_;
    std::map<int32_t, QString> told_;  // what screen readers were last told of each key
};
