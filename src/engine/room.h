#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/kind.h"

namespace engine {

class World;

// An entity placed in a room, with the properties a room file may give it. They are applied before
// the entity's creation handler runs.
struct Placement {
    KindId kind = kNoKind;
    double x = 0, y = 0;
    double xscale = 1, yscale = 1;
    double image_index = 0;
    SpriteId sprite = kNoSprite;  // none: the kind's own
    bool has_depth = false;
    int depth = 0;
    std::string ident;
};

struct RoomDef {
    std::string name;
    int width = 1200, height = 720;
    int frame_rate = 60;
    SpriteId background = kNoSprite;  // the room's first background image
    Colour background_colour = 0x000000;
    std::string music;  // a marker for the room's music, empty if none
    std::vector<Placement> placements;
    // Runs when the room starts, after the placed entities have been created.
    std::function<void(World&)> creation_code;
};

}  // namespace engine
