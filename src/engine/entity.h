#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/canvas.h"
#include "engine/geometry.h"
#include "engine/kind.h"

namespace engine {

// A stable reference to an entity. A removed entity's id answers "does not exist" for ever: the slot
// it named may be reused, but with a new generation.
struct EntityId {
    uint32_t slot = 0xFFFFFFFF;
    uint32_t generation = 0;
    bool none() const { return slot == 0xFFFFFFFF; }
    bool operator==(const EntityId&) const = default;
};
inline constexpr EntityId kNoEntity{};

struct Entity {
    EntityId id;
    KindId kind = kNoKind;
    uint64_t serial = 0;  // creation order, never reused; ties everywhere break on it

    double x = 0, y = 0;
    double xprevious = 0, yprevious = 0;  // position at the start of the frame
    double xstart = 0, ystart = 0;        // position at creation

    // Engine-applied motion, run after the step: friction, then gravity, then the move.
    double hspeed = 0, vspeed = 0;
    double gravity = 0;
    double gravity_direction = 270;  // degrees, 0 right, 90 up
    double friction = 0;

    SpriteId sprite = kNoSprite;
    SpriteId mask = kNoSprite;  // none: the sprite's own mask
    double image_index = 0;     // fractional animation frame
    double image_speed = 1;     // frames advanced per game frame
    double xscale = 1, yscale = 1;
    double alpha = 1;
    Colour blend = 0xFFFFFF;
    bool visible = true;
    int depth = 0;  // larger is drawn further back
    bool persistent = false;

    // Frames left, -1 off. A timer counts down only in a kind that handles some timer.
    std::array<int, kTimerCount> timer{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

    std::string ident;  // an identifier given in the room file, empty if none
    std::unique_ptr<EntityData> data;

    double speed() const { return std::hypot(hspeed, vspeed); }
    double direction() const;  // degrees in [0, 360)
    void set_speed(double s);
    void set_direction(double degrees);
    void set_motion(double degrees, double s);

    bool alive() const { return alive_; }
    bool active() const { return alive_ && active_; }

    template <class T>
    T& as() {
        return static_cast<T&>(*data);
    }
    template <class T>
    const T& as() const {
        return static_cast<const T&>(*data);
    }

private:
    friend class World;
    friend class SpatialGrid;
    bool alive_ = true;
    bool active_ = true;
    bool listed_ = false;  // stands in the world's active list (or among its additions)
    // Cells of the spatial index the entity is filed in: [c0, c1] x [r0, r1], or c0 = -1 if none.
    int c0_ = -1, r0_ = 0, c1_ = -1, r1_ = -1;
    uint32_t stamp_ = 0;  // marks an entity already seen by the query in progress
    // The collision box as it was when the entity was last filed; `has_box_` false for none. Queries
    // test others against it, which holds because whatever moves an entity refiles it.
    Rect box_;
    bool has_box_ = false;
    // What the box was worked out from when the entity was last filed: while these stay the same,
    // the box does too, and refiling has nothing to do.
    double filed_x_ = 0, filed_y_ = 0, filed_xscale_ = 0, filed_yscale_ = 0;
    SpriteId filed_sprite_ = kNoSprite, filed_mask_ = kNoSprite;
    uint32_t recheck_epoch_ = 0;  // already waiting for the activity window's next look
};

}  // namespace engine
