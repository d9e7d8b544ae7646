#pragma once
// A uniform grid over the room that files every entity by its collision box (or its position, when
// it has no box), active or not, so that a query or an activation costs what lies near it, not what
// the room holds. Entities outside the room are filed in the border cells. Each cell keeps its
// entities in one list per kind, so a query for one class passes over a crowd of another without
// looking at any of it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/geometry.h"
#include "engine/kind.h"

namespace engine {

struct Entity;

// An entity filed in a cell. Its box is the one it was filed with, kept by the entity itself, so that
// an entity that moves within its cells is refiled without looking for it among a crowd.
struct GridEntry {
    Entity* entity;
};

class SpatialGrid {
public:
    static constexpr double kCell = 64;
    static constexpr double kMaxSide = 1 << 20;  // pixels along a side that the grid covers at most

    void reset(double room_width, double room_height);
    // Files the entity under `box`, its collision box or the point where it stands (which the entity
    // keeps), in the list of its kind. An entity that changes kind is removed first (under its old
    // kind) and filed again.
    void refile(Entity& e, const Rect& box);
    void remove(Entity& e);

    // Calls f(const GridEntry&) for every entry in a cell that `r` touches; an entity filed in several
    // such cells is visited once per cell (callers de-duplicate).
    template <class F>
    void visit(const Rect& r, F&& f) const {
        visit(
            r, [](KindId) { return true; }, f);
    }
    // As `visit`, only for the entries of kinds that `wanted(kind)` accepts.
    template <class W, class F>
    void visit(const Rect& r, W&& wanted, F&& f) const {
        any(r, wanted, [&](const GridEntry& g) {
            f(g);
            return false;
        });
    }

    // As `visit` with a kind filter, stopping as soon as f returns true; returns whether it did.
    template <class W, class F>
    bool any(const Rect& r, W&& wanted, F&& f) const {
        int c0, r0, c1, r1;
        cells_of(r, c0, r0, c1, r1);
        for (int row = r0; row <= r1; ++row) {
            for (int col = c0; col <= c1; ++col) {
                for (const Bucket& b : cells_[cell_index(row, col)]) {
                    if (!wanted(b.kind)) continue;
                    for (const GridEntry& g : b.entries) {
                        if (f(g)) return true;
                    }
                }
            }
        }
        return false;
    }

private:
    size_t cell_index(int row, int col) const {
        return static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col);
    }
    struct Bucket {
        KindId kind;
        std::vector<GridEntry> entries;
    };
    using Cell = std::vector<Bucket>;

    // The cells a box covers. Boxes are half-open, so a right or bottom edge on a cell's boundary
    // does not reach into the next cell: a 64-pixel tile aligned to the grid lies in one cell.
    void cells_of(const Rect& r, int& c0, int& r0, int& c1, int& r1) const {
        c0 = index_of(r.left, cols_);
        r0 = index_of(r.top, rows_);
        c1 = std::max(c0, index_of_end(r.right, cols_));
        r1 = std::max(r0, index_of_end(r.bottom, rows_));
    }
    // The cell along one axis that holds `v`: 0 and n - 1 are the rings outside the room.
    static int index_of(double v, int n) {
        if (!(v >= 0)) return 0;  // also catches NaN
        double c = v * (1 / kCell) + 1;
        return c >= n - 1 ? n - 1 : static_cast<int>(c);
    }
    // The cell that holds the points just before `v`, the last one an edge at `v` covers.
    static int index_of_end(double v, int n) {
        if (!(v > 0)) return 0;
        double c = std::ceil(v * (1 / kCell));
        return c >= n - 1 ? n - 1 : static_cast<int>(c);
    }
    static std::vector<GridEntry>& entries_of(Cell& cell, KindId kind);

    int cols_ = 1, rows_ = 1;
    std::vector<Cell> cells_ = std::vector<Cell>(1);
};

}  // namespace engine
