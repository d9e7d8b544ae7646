#pragma once
// Keys and pads on every screen. The buttons of a screen offer focus targets (their kinds' focus
// handlers); the arrows or the pad's direction pad move the focus to the nearest target that way,
// Enter, Space or the pad's A press the focused one with a tap at its centre, exactly as a finger
// would, and Escape or the pad's B press the screen's way back. In a level Escape and Start press
// the pause button, which on the paused screen resumes. The focus is drawn only once a key or the pad
// has been used, and hides again at the next touch or click.
#include <map>
#include <optional>
#include <vector>

#include "engine/world.h"
#include "game/focus.h"

namespace game {

class MenuFocus {
public:
    // Reads the keys of the frame and makes the tap they ask for; runs before the frame's handlers.
    void before_frame(engine::World& w);
    // Draws the highlight round the focused target, over everything.
    void draw(engine::World& w);

    bool shown() const { return shown_; }
    // Where the focus is now, when there is anything to focus.
    std::optional<engine::Rect> focused(engine::World& w);

private:
    struct Spot {
        engine::EntityId entity;
        int index = 0;
        engine::FocusTarget target;
    };
    struct Place {
        engine::EntityId entity;
        int index = 0;
    };
    // The targets of the highest focus layer on screen, in creation order; `layer` gets that layer.
    std::vector<Spot> gather(engine::World& w, int& layer) const;
    // The spot the focus stands on: the one it stood on, else the first of the layer.
    int current(const std::vector<Spot>& spots, int layer);
    void move(const std::vector<Spot>& spots, int& at, double dx, double dy) const;

    bool shown_ = false;
    std::map<int, Place> at_;  // where the focus stood in each layer
};

}  // namespace game
