#pragma once
// The game's one font: pixel glyphs authored as a sprite like the rest of the art (frame i of the
// sprite "font" is the character 32 + i), drawn as sprites at a whole-number scale per font size.
// Each glyph is as wide as its inked columns, so texts are measured exactly the same way in a
// headless run as on the screen.
#include <array>
#include <functional>
#include <string_view>

#include "engine/canvas.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {

class PixelFont {
public:
    static constexpr char kFirst = ' ', kLast = '~';
    static constexpr std::string_view kSpriteName = "font";

    // Reads the glyphs of `bank`'s font sprite; without one the font draws and measures nothing.
    explicit PixelFont(const SpriteBank& bank);

    bool loaded() const { return sprite_ != kNoSprite; }
    // Screen pixels per font pixel for a text drawn as `d` says.
    static double pixel(const TextDraw& d);
    // A character the font lacks (one of UTF-8's beyond ASCII, say) is drawn as one '?'.
    // The box the text covers when drawn as `d` says ('#' breaks the line), in the coordinates of
    // `d`; empty at `d`'s position for an empty text.
    Rect bounds(const TextDraw& d, std::string_view s) const;
    // Width of one line, in screen pixels.
    double line_width(std::string_view line, double pixel) const;
    double line_height(double pixel) const { return line_height_ * pixel; }
    // Each glyph of the text as a sprite draw, in order.
    void layout(const TextDraw& d, std::string_view s,
                const std::function<void(const SpriteDraw&)>& out) const;

private:
    int advance(char c) const;

    SpriteId sprite_ = kNoSprite;
    int cell_height_ = 0, line_height_ = 0;
    std::array<int, kLast - kFirst + 1> width_{};  // inked columns of each glyph
};

}  // namespace engine
