#pragma once
// A uniform grid over the room that files every entity by its collision box (or its position, when
// it has no box), active or not, so that a query or an activation costs what lies near it, not what
// the room holds. Entities outside the room are filed in the border cells. Each cell keeps the boxes
// beside the entities, so a query rejects what it misses without touching the entity.
#include <vector>

#include "engine/geometry.h"

namespace engine {

struct Entity;

struct GridEntry {
    Rect box;
    Entity* entity;
};

class SpatialGrid {
public:
    static constexpr double kCell = 64;
    static constexpr double kMaxSide = 1 << 20;  // pixels along a side that the grid covers at most

    void reset(double room_width, double room_height);
    // Files the entity under `box`, its collision box or the point where it stands.
    void refile(Entity& e, const Rect& box);
    void remove(Entity& e);

    // Calls f(const GridEntry&) for every entry in a cell that `r` touches; an entity filed in several
    // such cells is visited once per cell (callers de-duplicate).
    template <class F>
    void visit(const Rect& r, F&& f) const {
        int c0, r0, c1, r1;
        cells_of(r, c0, r0, c1, r1);
        for (int row = r0; row <= r1; ++row) {
            for (int col = c0; col <= c1; ++col) {
                for (const GridEntry& g : cells_[cell_index(row, col)]) f(g);
            }
        }
    }

    // As `visit`, stopping as soon as f returns true; returns whether it did.
    template <class F>
    bool any(const Rect& r, F&& f) const {
        int c0, r0, c1, r1;
        cells_of(r, c0, r0, c1, r1);
        for (int row = r0; row <= r1; ++row) {
            for (int col = c0; col <= c1; ++col) {
                for (const GridEntry& g : cells_[cell_index(row, col)]) {
                    if (f(g)) return true;
                }
            }
        }
        return false;
    }

private:
    size_t cell_index(int row, int col) const {
        return static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col);
    }
    void cells_of(const Rect& r, int& c0, int& r0, int& c1, int& r1) const {
        c0 = index_of(r.left, cols_);
        c1 = index_of(r.right, cols_);
        r0 = index_of(r.top, rows_);
        r1 = index_of(r.bottom, rows_);
    }
    // The cell along one axis: 0 and n - 1 are the rings outside the room.
    static int index_of(double v, int n) {
        if (!(v >= 0)) return 0;  // also catches NaN
        double c = v * (1 / kCell) + 1;
        return c >= n - 1 ? n - 1 : static_cast<int>(c);
    }

    int cols_ = 1, rows_ = 1;
    std::vector<std::vector<GridEntry>> cells_ = std::vector<std::vector<GridEntry>>(1);
};

}  // namespace engine
