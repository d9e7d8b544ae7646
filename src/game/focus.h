#pragma once
// What the buttons of every screen tell the keys' and pads' focus (src/menus/focus.cpp): where they
// can be pressed, and which of them is the screen's way back.
#include <vector>

#include "engine/world.h"

namespace game {

// The focus layers: a screen's buttons, the paused screen over a level, a dialog over either, and
// the help panel over the paused screen. Focus goes only to the highest layer on screen.
inline constexpr int kButtonLayer = 0, kPausedLayer = 1, kDialogLayer = 2, kPanelLayer = 3;
// How strongly a target is the way back: the strongest on screen is what Escape or B presses.
inline constexpr int kNoBack = 0, kWeakBack = 1, kBack = 2;

// A target from (left, top) to (right, bottom) relative to the entity's position.
inline engine::FocusTarget focus_at(const engine::Entity& e, double left, double top, double right,
                                    double bottom, int back = kNoBack, bool first = false) {
    return {{e.x + left, e.y + top, e.x + right, e.y + bottom}, back, first};
}

// The entity's whole box is one target, `Back` as strongly the way back.
template <int Back = kNoBack>
void focus_whole(engine::World& w, const engine::Entity& e, std::vector<engine::FocusTarget>& out) {
    if (w.has_box(e)) out.push_back({w.box(e), Back, false});
}

}  // namespace game
