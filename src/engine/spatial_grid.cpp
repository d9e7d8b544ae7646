#include "engine/spatial_grid.h"

#include <algorithm>
#include <cmath>

#include "engine/entity.h"

namespace engine {

void SpatialGrid::reset(double room_width, double room_height) {
    // One ring of cells beyond the room on every side holds whatever stands outside it. Room files
    // keep rooms far smaller; the clamp keeps the counts sound for a room made some other way.
    const auto cells_along = [](double side) {
        return static_cast<int>(std::ceil(std::clamp(side, 1.0, kMaxSide) / kCell)) + 2;
    };
    cols_ = cells_along(room_width);
    rows_ = cells_along(room_height);
    cells_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), {});
}

std::vector<GridEntry>& SpatialGrid::entries_of(Cell& cell, KindId kind) {
    for (Bucket& b : cell) {
        if (b.kind == kind) return b.entries;
    }
    cell.push_back({kind, {}});
    return cell.back().entries;
}

void SpatialGrid::refile(Entity& e, const Rect& box) {
    int c0, r0, c1, r1;
    cells_of(box, c0, r0, c1, r1);
    if (c0 == e.c0_ && r0 == e.r0_ && c1 == e.c1_ && r1 == e.r1_) return;  // moved within its cells
    remove(e);
    for (int row = r0; row <= r1; ++row) {
        for (int col = c0; col <= c1; ++col) {
            entries_of(cells_[cell_index(row, col)], e.kind).push_back({&e});
        }
    }
    e.c0_ = c0;
    e.r0_ = r0;
    e.c1_ = c1;
    e.r1_ = r1;
}

void SpatialGrid::remove(Entity& e) {
    if (e.c0_ < 0) return;
    for (int row = e.r0_; row <= e.r1_; ++row) {
        for (int col = e.c0_; col <= e.c1_; ++col) {
            auto& cell = entries_of(cells_[cell_index(row, col)], e.kind);
            auto it =
                std::find_if(cell.begin(), cell.end(), [&](const GridEntry& g) { return g.entity == &e; });
            if (it != cell.end()) {
                *it = cell.back();
                cell.pop_back();
            }
        }
    }
    e.c0_ = -1;
    e.c1_ = -1;
}

}  // namespace engine
