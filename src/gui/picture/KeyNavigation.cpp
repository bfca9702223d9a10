/*
 * Picks arrow-key targets by a linear scan over all keys, comparing centres. The lowest score
 * wins, and a tie keeps the earlier index.
 */
#include "picture/KeyNavigation.h"

#include <QPointF>
#include <cmath>

#include "picture/PictureGeometry.h"

namespace {

QPointF Centre(const CoordKey& key) {
    return QPointF((qreal(key.left) + key.right) / 2, (qreal(key.top) + key.bottom) / 2);
}

bool InRowOf(const CoordKey& key, qreal y) { return y >= key.top && y < key.bottom; }

}  // namespace

int KeyNavigation::Neighbour(const std::vector<CoordKey>& keys, int index, int dx, int dy) {
    const CoordKey& from = keys[index];
    const QPointF c = Centre(from);
    int best = -1;
    qreal bestScore = 0;
    for (size_t j = 0; j < keys.size(); ++j) {
        const CoordKey& key = keys[j];
        if (static_cast<int>(j) == index || PictureGeometry::KeyRect(key).isNull()) continue;
        const QPointF k = Centre(key);
        // Keys share a row when either's centre lies within the other's vertical span, so a taller
        // key still counts as in line.
        const bool sameRow = InRowOf(from, k.y()) || InRowOf(key, c.y());
        qreal score;
        if (dx != 0) {
            // Along the row only.
            if (!sameRow || (k.x() - c.x()) * dx <= 0) continue;
            score = std::abs(k.x() - c.x());
        } else {
            // The nearest row above or below, and in it the key nearest in x.
            if (sameRow || (k.y() - c.y()) * dy <= 0) continue;
            // x weighs double: a key 40 down and 30 aside scores 100, so a key 80 straight down,
            // scoring 80, wins.
            score = std::abs(k.y() - c.y()) + 2 * std::abs(k.x() - c.x());
        }
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(j);
            bestScore = score;
        }
    }
    return best;
}
