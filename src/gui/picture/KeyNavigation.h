#pragma once
#include <vector>

#include "base/CoordKey.h"

// Where the arrow keys move the keyboard picture's focus mark: Left and Right along the row,
// Up and Down to the nearest row above or below and in it to the key nearest in x.
class KeyNavigation {
public:
    // The key next to keys[index] in the direction (dx, dy) (one of them -1 or 1, the other 0);
    // -1 when there is none. Keys without a rectangle are never chosen.
    static int Neighbour(const std::vector<CoordKey>& keys, int index, int dx, int dy);
};
