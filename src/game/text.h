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
inline OfferButton offer_button_at(double dx, double dy) {
    if (!(dy > 153 && dy < 223.5)) return OfferButton::none;
    if (dx > 120 && dx < 193.5) return OfferButton::left;
    if (dx > 240 && dx < 315) return OfferButton::right;
    return OfferButton::none;
}

}  // namespace game
