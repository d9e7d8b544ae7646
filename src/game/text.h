#pragma once
#include <string>
#include <string_view>

#include "engine/canvas.h"
#include "engine/world.h"

namespace game {

// Numbers on screen are plain whole numbers: 2, -1, 12500.
std::string number_text(double v);

// Screen texts are drawn twice: a shadow `offset` pixels to the right of and below the text, then
// the text itself as `at` says.
void draw_shadowed(engine::World& w, const engine::TextDraw& at, engine::Colour shadow, double offset,
                   std::string_view s);

inline constexpr engine::Colour kShadowGrey = 0x404040;

// A menu text: white at (x, y) over a dark grey copy 2 pixels to the right and below.
void draw_menu_text(engine::World& w, double x, double y, std::string_view s, engine::Font font,
                    engine::HAlign halign = engine::HAlign::left);

// The two buttons of the game's small offers (continue, unlock a world): where a release counts,
// relative to the offer's position, every bound strict.
enum class OfferButton { none, left, right };
inline constexpr engine::Rect kOfferLeft{120, 153, 193.5, 223.5}, kOfferRight{240, 153, 315, 223.5};
inline OfferButton offer_button_at(double dx, double dy) {
    auto inside = [&](const engine::Rect& r) {
        return dx > r.left && dx < r.right && dy > r.top && dy < r.bottom;
    };
    if (inside(kOfferLeft)) return OfferButton::left;
    if (inside(kOfferRight)) return OfferButton::right;
    return OfferButton::none;
}

}  // namespace game
