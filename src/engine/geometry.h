#pragma once
#include <algorithm>

namespace engine {

// An axis-aligned rectangle, half-open: it holds the points with left <= x < right and
// top <= y < bottom. Collision boxes, regions and the view are all of this kind.
struct Rect {
    double left = 0, top = 0, right = 0, bottom = 0;

    double width() const { return right - left; }
    double height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool overlaps(const Rect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool contains(double x, double y) const { return x >= left && x < right && y >= top && y < bottom; }
    Rect moved(double dx, double dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

}  // namespace engine
