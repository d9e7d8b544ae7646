#pragma once
// Every frame of every sprite packed into a few large textures at start-up, so that a frame of
// sprites is drawn from one or two textures. Each frame small enough is packed twice, as drawn and
// mirrored left to right, because a walker facing left is the commonest draw there is and the
// software renderer's mirrored copy is many times slower than a plain one.
#include <SDL.h>

#include <map>
#include <string>
#include <vector>

#include "backend_sdl/sdl_handles.h"
#include "engine/sprite.h"

namespace sdl {

// Frames are stored trimmed to the box around their visible pixels: the clear border of a
// character costs the software renderer as much as its body, and it is most of the frame.
struct AtlasFrame {
    SDL_Texture* texture = nullptr;
    SDL_Rect src{};  // the trimmed box on its texture
    int trim_x = 0,
        trim_y = 0;       // where that box sits in the frame as stored (mirrored for the mirrored copy)
    bool flip = false;    // the picture is the unmirrored one: the copy has to mirror it
    bool opaque = false;  // no pixel lets anything through: copied without blending (backgrounds, fill tiles)
};

class SpriteAtlas {
public:
    // Frames larger than this on either side (the backgrounds) get a texture of their own, made
    // when the frame is first drawn: each world has its own, and a start needs one.
    static constexpr int kMaxPacked = 512;

    // Uploads the bank's pixels. Fails only when the renderer cannot make a texture. The renderer
    // and the bank stay alive as long as the atlas.
    bool build(SDL_Renderer* renderer, const engine::SpriteBank& bank, std::string& error);
    // Null when the sprite or the frame is unknown or has no pixels, or when its texture cannot be made.
    const AtlasFrame* frame(engine::SpriteId sprite, int frame, bool mirrored) const;
    int texture_count() const { return static_cast<int>(textures_.size()); }

private:
    // A frame with a texture of its own, not made yet.
    struct Later {
        const engine::SpriteFrame* pixels;
        int frame_w;
        SDL_Rect trim;
        bool opaque;
    };
    void make_later(size_t slot) const;

    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    // Mutable: drawing a frame for the first time may make its texture.
    mutable std::vector<TexturePtr> textures_;
    std::vector<size_t> first_;               // per sprite: where its frames start in `frames_`
    mutable std::vector<AtlasFrame> frames_;  // two per frame: as drawn, then mirrored
    mutable std::map<size_t, Later> later_;   // by the slot of the frame as drawn
};

}  // namespace sdl
