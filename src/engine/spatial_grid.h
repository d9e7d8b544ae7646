#pragma once
// A uniform grid over the room that files every entity by its collision box (or its position, when
// it has no box), active or not, so that a query or an activation costs what lies near it, not what
// the room holds. Entities outside the room are filed in the border cells.
#include <vector>

#include "engine/geometry.h"

namespace engine {

struct Entity;

class SpatialGrid {
public:
    static constexpr double kCell = 128;

    void reset(double room_width, double room_height);
    void refile(Entity& e, const Rect& box);
    void remove(Entity& e);
    void clear();

    // Calls f(Entity&) for every entity filed in a cell that `r` touches; an entity filed in several
    // such cells is visited once per cell (callers de-duplicate).
    template <class F>
    void visit(const Rect& r, F&& f) const {
        int c0, r0, c1, r1;
        cells_of(r, c0, r0, c1, r1);
        for (int row = r0; row <= r1; ++row) {
            for (int col = c0; col <= c1; ++col) {
                for (Entity* e : cells_[static_cast<size_t>(row * cols_ + col)]) f(*e);
            }
        }
    }

private:
    void cells_of(const Rect& r, int& c0, int& r0, int& c1, int& r1) const;
    int col_of(double x) const;
    int row_of(double y) const;

    int cols_ = 1, rows_ = 1;
    std::vector<std::vector<Entity*>> cells_ = std::vector<std::vector<Entity*>>(1);
};

}  // namespace engine
