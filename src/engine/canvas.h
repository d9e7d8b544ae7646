#pragma once
// What the game draws with. Coordinates are in room pixels during the normal and draw-end passes and
// in view pixels (0..1200, 0..720) during the screen-space pass; the world tells the canvas which by
// `set_camera`. The SDL front end draws for real; `NullCanvas` only counts, for headless runs.
#include <cstdint>
#include <string_view>

#include "engine/sprite.h"

namespace engine {

using Colour = uint32_t;  // 0xRRGGBB

enum class Font : uint8_t { impact, grobold };
enum class HAlign : uint8_t { left, centre, right };
enum class VAlign : uint8_t { top, middle, bottom };

struct SpriteDraw {
    SpriteId sprite = kNoSprite;
    int frame = 0;
    double x = 0, y = 0;
    double xscale = 1, yscale = 1;  // negative mirrors about the origin
    Colour blend = 0xFFFFFF;        // multiplied into the sprite's colours
    double alpha = 1;
};

struct TextDraw {
    Font font = Font::impact;
    double x = 0, y = 0;
    Colour colour = 0xFFFFFF;
    double alpha = 1;
    HAlign halign = HAlign::left;
    VAlign valign = VAlign::top;
    double scale = 1;
};

class Canvas {
public:
    virtual ~Canvas() = default;
    // A frame starts; (left, top) is the room position shown at the view's top-left corner.
    virtual void begin_frame(double view_left, double view_top, double view_width, double view_height) = 0;
    // Where room coordinates start from for what follows: the view's top-left in the normal passes,
    // (0, 0) in the screen-space pass.
    virtual void set_camera(double left, double top) = 0;
    virtual void sprite(const SpriteDraw& d) = 0;
    // Fills the rectangle from (x1, y1) to (x2, y2), corners in either order.
    virtual void fill_rect(double x1, double y1, double x2, double y2, Colour colour, double alpha) = 0;
    // Text; '#' breaks the line.
    virtual void text(const TextDraw& d, std::string_view s) = 0;
    // The colour shader: on for everything drawn until it is switched off again.
    virtual void set_shader(bool on) = 0;
    // The frame is complete and can be shown.
    virtual void end_frame() = 0;
    // Keeps a picture of the last frame drawn (call it before the next frame begins), to be drawn
    // again behind a frozen screen; a canvas that shows nothing keeps nothing.
    virtual void keep_still() {}
    // Draws the kept picture over the whole view, `dim` darker (0 as it was, 1 black).
    virtual void draw_still(double /*dim*/) {}
};

class NullCanvas : public Canvas {
public:
    void begin_frame(double, double, double, double) override { ++frames; }
    void set_camera(double, double) override {}
    void sprite(const SpriteDraw&) override { ++sprites; }
    void fill_rect(double, double, double, double, Colour, double) override { ++rects; }
    void text(const TextDraw&, std::string_view) override { ++texts; }
    void set_shader(bool) override {}
    void end_frame() override {}
    long frames = 0, sprites = 0, rects = 0, texts = 0;
};

}  // namespace engine
