/*
 * Maps room coordinates to whole pixels of the picture and draws sprites, rectangles and glyphs
 * there through the SDL renderer. begin_frame() sets the target, camera and zoom that the draws
 * after it use, and end_frame() hands the picture on. An opaque rectangle is not drawn at once but
 * held in fill_, and sprite() notes how much of it solid copies hide. Whatever else draws, reads
 * the picture or changes the target flushes it first, which keeps the drawing order right. Text
 * turns into sprite() calls, so it shares their tint, clipping and fill handling.
 */
#include "backend_sdl/sdl_canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sdl {

namespace {

// Negative values and NaN both fail the test and give 0. The cap comes before the cast, which
// would otherwise wrap: 300 gives 255, and 127.5 rounds to 128.
Uint8 channel(double v) { return v >= 0 ? static_cast<Uint8>(std::lround(std::min(v, 255.0))) : Uint8{0}; }

// Far outside any window, and still far inside an int: a position or size from a wild number (or
// NaN) draws nothing visible instead of reaching an undefined cast.
int round_px(double v) { return v == v ? static_cast<int>(std::floor(std::clamp(v, -1e8, 1e8) + 0.5)) : 0; }

}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, SDL_Texture* picture, const engine::SpriteBank& sprites,
                     const SpriteAtlas& atlas, TextCache& text, std::function<void()> present)
    : renderer_(renderer),
      picture_(picture),
      sprites_(sprites),
      atlas_(atlas),
      text_(text),
      font_(sprites),
      present_(std::move(present)) {}

void SdlCanvas::begin_frame(double view_left, double view_top, double view_width, double view_height) {
    // A fill still waiting belongs to the picture drawn so far, so it has to go out before the
    // target is set again.
    flush_fill();
    SDL_SetRenderTarget(renderer_, picture_);
    camera_x_ = view_left;
    camera_y_ = view_top;
    // A view half as wide as the picture gives a zoom of 2; an empty or negative one gives 1
    // instead of dividing by zero.
    zoom_x_ = view_width > 0 ? kScreenWidth / view_width : 1;
    zoom_y_ = view_height > 0 ? kScreenHeight / view_height : 1;
    shader_ = false;
}

void SdlCanvas::set_camera(double left, double top) {
    camera_x_ = left;
    camera_y_ = top;
}

int SdlCanvas::px(double room_x) const { return round_px((room_x - camera_x_) * zoom_x_); }
int SdlCanvas::py(double room_y) const { return round_px((room_y - camera_y_) * zoom_y_); }

SDL_Color SdlCanvas::tinted(engine::Colour colour, double alpha) const {
    double r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    // White comes out as 255, 200, 150 with the shader on. Alpha is left as it is.
    if (shader_) {
        r = r * kShaderRed / 255;
        g = g * kShaderGreen / 255;
        b = b * kShaderBlue / 255;
    }
    return {channel(r), channel(g), channel(b), channel(alpha * 255)};
}

void SdlCanvas::modulate(SDL_Texture* t, engine::Colour colour, double alpha) const {
    SDL_Color c = tinted(colour, alpha);
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
}

void SdlCanvas::sprite(const engine::SpriteDraw& d) {
    if (!sprites_.valid(d.sprite) || d.alpha <= 0 || d.xscale == 0 || d.yscale == 0) return;
    const engine::Sprite& s = sprites_.get(d.sprite);
    if (s.frame_count() == 0) return;
    // The remainder keeps the sign of the frame number, so with 4 frames -1 stays -1 and becomes 3
    // below, while 5 becomes 1.
    int frame = d.frame % s.frame_count();
    if (frame < 0) frame += s.frame_count();
    // The lookup is told about a negative xscale, and from here on the frame's own flip, not that
    // sign, decides whether the copy is mirrored sideways.
    const AtlasFrame* f = atlas_.frame(d.sprite, frame, d.xscale < 0);
    if (!f) return;

    // A frame pixel u lands at x + (u - origin) * scale: with a negative scale the frame mirrors
    // about its origin, so the far edge comes first.
    double ax = d.x + (0 - s.origin_x) * d.xscale, bx = d.x + (s.width - s.origin_x) * d.xscale;
    double ay = d.y + (0 - s.origin_y) * d.yscale, by = d.y + (s.height - s.origin_y) * d.yscale;
    // With x 100, origin 10, width 32 and xscale -1, ax is 110 and bx is 78, so the left edge is
    // 78.
    double left = (std::min(ax, bx) - camera_x_) * zoom_x_, top = (std::min(ay, by) - camera_y_) * zoom_y_;
    double sx = std::abs(d.xscale) * zoom_x_, sy = std::abs(d.yscale) * zoom_y_;
    // Only the visible box of the frame is stored; find where it lands in the frame as shown.
    int box_x = f->flip ? s.width - f->trim_x - f->src.w : f->trim_x;
    // Upside down, the margin below the box becomes the one above it: height 32, trim 4 and box
    // height 20 start the box at 8.
    int box_y = d.yscale < 0 ? s.height - f->trim_y - f->src.h : f->trim_y;
    // Both edges are rounded, not the size, so neighbours sharing an edge meet without a gap:
    // edges at 10.4 and 20.8 become 10 and 21, and the next sprite starts at 21.
    int x0 = round_px(left + box_x * sx), x1 = round_px(left + (box_x + f->src.w) * sx);
    int y0 = round_px(top + box_y * sy), y1 = round_px(top + (box_y + f->src.h) * sy);
    if (x1 <= x0 || y1 <= y0) return;
    // Leaving before the fill is looked at means a sprite outside the picture neither flushes it
    // nor counts as cover.
    if (x1 <= 0 || y1 <= 0 || x0 >= kScreenWidth || y0 >= kScreenHeight) return;

    SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    SDL_Color c = tinted(d.blend, std::min(d.alpha, 1.0));
    if (fill_.on) {
        // A solid copy over the waiting fill's whole height, beside or over what is covered already,
        // hides the fill there; anything else needs the fill under it first.
        const SDL_Rect& r = fill_.rect;
        bool covers = f->opaque && c.a == 255 && y0 <= r.y && y1 >= r.y + r.h &&
                      (fill_.covered_left == fill_.covered_right ||
                       (x0 <= fill_.covered_right && x1 >= fill_.covered_left));
        if (covers) {
            // Equal ends mean nothing is covered yet. One range cannot hold a gap: after 0 to 400,
            // a copy over 400 to 800 extends it to 800, but one starting at 500 fails the test
            // above and flushes the fill.
            if (fill_.covered_left == fill_.covered_right) {
                fill_.covered_left = x0;
                fill_.covered_right = x1;
            } else {
                fill_.covered_left = std::min(fill_.covered_left, x0);
                fill_.covered_right = std::max(fill_.covered_right, x1);
            }
        } else {
            flush_fill();
        }
    }
    SDL_SetTextureColorMod(f->texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(f->texture, c.a);
    // Solid frames live on pages copied without blending, a plain copy; see-through, they blend.
    bool see_through = f->opaque && c.a < 255;
    if (see_through) SDL_SetTextureBlendMode(f->texture, SDL_BLENDMODE_BLEND);
    int flip = (f->flip ? SDL_FLIP_HORIZONTAL : 0) | (d.yscale < 0 ? SDL_FLIP_VERTICAL : 0);
    if (flip == 0) {
        SDL_RenderCopy(renderer_, f->texture, &f->src, &dst);
    } else {
        SDL_RenderCopyEx(renderer_, f->texture, &f->src, &dst, 0, nullptr,
                         static_cast<SDL_RendererFlip>(flip));
    }
    if (see_through) SDL_SetTextureBlendMode(f->texture, SDL_BLENDMODE_NONE);
}

void SdlCanvas::fill_rect(double x1, double y1, double x2, double y2, engine::Colour colour, double alpha) {
    if (alpha <= 0) return;
    // The corners may come in any order. Clamping to one pixel outside the picture keeps the size
    // small even for wild coordinates.
    int left = std::max(px(std::min(x1, x2)), -1), right = std::min(px(std::max(x1, x2)), kScreenWidth + 1);
    int top = std::max(py(std::min(y1, y2)), -1), bottom = std::min(py(std::max(y1, y2)), kScreenHeight + 1);
    if (right <= left || bottom <= top) return;
    SDL_Color c = tinted(colour, std::min(alpha, 1.0));
    flush_fill();
    SDL_Rect r{left, top, right - left, bottom - top};
    // The rounded alpha decides: 0.999 becomes 255 and waits as a solid fill, 0.998 becomes 254
    // and is blended right away.
    if (c.a == 255) {
        fill_ = {true, r, c, 0, 0};
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(renderer_, &r);
}

void SdlCanvas::flush_fill() {
    if (!fill_.on) return;
    fill_.on = false;
    const SDL_Rect& r = fill_.rect;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, fill_.colour.r, fill_.colour.g, fill_.colour.b, fill_.colour.a);
    // The columns left of what is covered and right of it.
    const int cover_left = std::clamp(fill_.covered_left, r.x, r.x + r.w);
    // Cover may reach past the fill's sides, so it is clamped to them. A fill from 0 to 1200
    // covered from 300 to 900 leaves strips of 300 pixels on each side; cover that misses the fill
    // collapses to nothing and the whole fill is drawn.
    const int cover_right = std::clamp(fill_.covered_right, cover_left, r.x + r.w);
    if (cover_left == cover_right) {
        SDL_RenderFillRect(renderer_, &r);
        return;
    }
    const SDL_Rect left{r.x, r.y, cover_left - r.x, r.h},
        right{cover_right, r.y, r.x + r.w - cover_right, r.h};
    if (left.w > 0) SDL_RenderFillRect(renderer_, &left);
    if (right.w > 0) SDL_RenderFillRect(renderer_, &right);
}

// Texts are the game's pixel font, glyph by glyph, drawn like any other sprite.
void SdlCanvas::text(const engine::TextDraw& d, std::string_view s) {
    if (d.alpha <= 0 || d.scale <= 0) return;
    font_.layout(d, s, [&](const engine::SpriteDraw& glyph) { sprite(glyph); });
}

void SdlCanvas::keep_still() {
    flush_fill();
    std::vector<uint32_t> pixels(static_cast<size_t>(kScreenWidth) * kScreenHeight);
    SDL_SetRenderTarget(renderer_, picture_);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kScreenWidth * 4) !=
        0) {
        // Without pixels the older still is dropped too, so draw_still() draws nothing rather than
        // an outdated frame.
        still_.reset();
        return;
    }
    if (!still_) {
        still_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       kScreenWidth, kScreenHeight));
    }
    if (still_) SDL_UpdateTexture(still_.get(), nullptr, pixels.data(), kScreenWidth * 4);
}

void SdlCanvas::draw_still(double dim) {
    flush_fill();
    if (!still_) return;
    // A dim of 0 leaves the still at full light, 0.25 gives 191 of 255, and 1 gives black.
    Uint8 light = channel(255 * (1 - std::clamp(dim, 0.0, 1.0)));
    SDL_SetTextureBlendMode(still_.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(still_.get(), light, light, light);
    SDL_Rect all{0, 0, kScreenWidth, kScreenHeight};
    SDL_RenderCopy(renderer_, still_.get(), nullptr, &all);
}

// The fill must be in the picture before it is presented. An empty present_ is allowed and
// skipped.
void SdlCanvas::end_frame() {
    flush_fill();
    text_.end_frame();
    if (present_) present_();
}

}  // namespace sdl
