/*
 * Turns numbers into display text and draws shadowed text on the world's canvas, the menu variant
 * passing its fixed look to the general one.
 */
#include "game/text.h"

#include <cmath>
#include <cstdio>

namespace game {

std::string number_text(double v) {
    if (!std::isfinite(v)) return "0";
    // The 1e15 bound keeps the cast within long long; 2.5 falls through to "2.50".
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

}  // namespace game

namespace game {

void draw_shadowed(engine::World& w, const engine::TextDraw& at, engine::Colour shadow, double offset,
                   std::string_view s) {
    engine::TextDraw t = at;
    t.x += offset;
    t.y += offset;
    t.colour = shadow;
    // The shadow goes first so that the text covers it where they overlap.
    w.canvas().text(t, s);
    w.canvas().text(at, s);
}

void draw_menu_text(engine::World& w, double x, double y, std::string_view s, engine::Font font,
                    engine::HAlign halign) {
    engine::TextDraw t;
    t.font = font;
    t.halign = halign;
    t.x = x;
    t.y = y;
    draw_shadowed(w, t, kShadowGrey, 2, s);
}

}  // namespace game
