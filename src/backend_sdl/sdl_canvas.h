#pragma once
// The canvas the game draws on: sprites from the atlas, rectangles and the pixel font's texts, all into the
// off-screen picture (a 1200x720 render target, or the renderer's own surface when there is no
// window). Positions are rounded to whole pixels so the scaled-up pixel art stays crisp.
#include <SDL.h>

#include <functional>

#include "backend_sdl/sdl_atlas.h"
#include "backend_sdl/sdl_handles.h"
#include "backend_sdl/sdl_text.h"
#include "engine/canvas.h"
#include "engine/pixel_font.h"

namespace sdl {

// `shader0`: the renderer has no programmable shaders, so the shader is a colour every sprite,
// rectangle and text drawn while it is on is multiplied by: a warm evening light, the sun low
// behind the level, that keeps the art readable and reddens the greens and blues.
inline constexpr Uint8 kShaderRed = 255, kShaderGreen = 200, kShaderBlue = 150;

class SdlCanvas final : public engine::Canvas {
public:
    // `picture` is the render target drawn into (null: the renderer's own target); `present` shows
    // a finished frame.
    SdlCanvas(SDL_Renderer* renderer, SDL_Texture* picture, const engine::SpriteBank& sprites,
              const SpriteAtlas& atlas, TextCache& text, std::function<void()> present);

    void begin_frame(double view_left, double view_top, double view_width, double view_height) override;
    void set_camera(double left, double top) override;
    void sprite(const engine::SpriteDraw& d) override;
    void fill_rect(double x1, double y1, double x2, double y2, engine::Colour colour, double alpha) override;
    void text(const engine::TextDraw& d, std::string_view s) override;
    void set_shader(bool on) override { shader_ = on; }
    void end_frame() override;
    void keep_still() override;
    void draw_still(double dim) override;

    bool shader() const { return shader_; }
    // Where the next frames are drawn: a render target, or null for the renderer's own target.
    void set_picture(SDL_Texture* picture) {
        flush_fill();
        picture_ = picture;
    }
    // An opaque fill (the room colour under the frame) waits for what is drawn next: solid pictures
    // that cover its whole height side by side (a background) are copied first, and the fill goes
    // only where they left it showing, before anything else is drawn. This draws a fill still
    // waiting; whoever reads the picture calls it first.
    void flush_fill();

private:
    int px(double room_x) const;  // room to picture pixels
    int py(double room_y) const;
    void modulate(SDL_Texture* t, engine::Colour colour, double alpha) const;
    SDL_Color tinted(engine::Colour colour, double alpha) const;

    struct PendingFill {
        bool on = false;
        SDL_Rect rect{};
        SDL_Color colour{};
        int covered_left = 0, covered_right = 0;  // columns already drawn over, solid, its whole height
    } fill_;

    SDL_Renderer* renderer_;
    SDL_Texture* picture_;
    const engine::SpriteBank& sprites_;
    const SpriteAtlas& atlas_;
    TextCache& text_;  // the dialogs' texts, kept for the frame
    engine::PixelFont font_;
    TexturePtr still_;  // the last frame as it stood when the level froze
    std::function<void()> present_;
    double camera_x_ = 0, camera_y_ = 0;
    double zoom_x_ = 1, zoom_y_ = 1;  // picture pixels per room pixel: 1 for the usual 1200x720 view
    bool shader_ = false;
};

}  // namespace sdl
