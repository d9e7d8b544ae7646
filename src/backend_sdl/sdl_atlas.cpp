#include "backend_sdl/sdl_atlas.h"

#include <algorithm>

namespace sdl {

namespace {

constexpr int kPageSize = 2048;
constexpr int kPad = 1;  // transparent gap, so a filtered or rounded lookup never bleeds a neighbour in

// 0xRRGGBBAA as the game keeps it, to 0xAARRGGBB as the textures hold it.
uint32_t to_argb(uint32_t rgba) { return (rgba >> 8) | (rgba << 24); }

struct Item {
    size_t slot;  // index into frames_
    const engine::SpriteFrame* pixels;
    int frame_w;    // the whole frame's width
    SDL_Rect trim;  // the visible box, in the frame's own (unmirrored) pixels
    bool mirrored;
    bool opaque;
    int page = -1, x = 0, y = 0;
    int w() const { return trim.w; }
    int h() const { return trim.h; }
    // The box in the frame as stored: a mirrored copy has it mirrored too.
    int stored_x() const { return mirrored ? frame_w - trim.x - trim.w : trim.x; }
};

void copy_pixels(const Item& it, std::vector<uint32_t>& dst, int dst_width, int dx, int dy) {
    for (int row = 0; row < it.h(); ++row) {
        const uint32_t* src = it.pixels->pixels.data() +
                              static_cast<size_t>(it.trim.y + row) * static_cast<size_t>(it.frame_w) +
                              static_cast<size_t>(it.trim.x);
        uint32_t* out = dst.data() + static_cast<size_t>(dy + row) * static_cast<size_t>(dst_width) +
                        static_cast<size_t>(dx);
        for (int col = 0; col < it.w(); ++col) {
            out[it.mirrored ? it.w() - 1 - col : col] = to_argb(src[col]);
        }
    }
}

AtlasFrame placed(SDL_Texture* t, const Item& it, int x, int y, bool flip) {
    AtlasFrame f;
    f.texture = t;
    f.src = {x, y, it.w(), it.h()};
    f.trim_x = it.stored_x();
    f.trim_y = it.trim.y;
    f.flip = flip;
    f.opaque = it.opaque;
    return f;
}

TexturePtr upload(SDL_Renderer* renderer, const std::vector<uint32_t>& pixels, int w, int h, bool solid,
                  Uint32 format, std::string& error) {
    TexturePtr t(SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, w, h));
    if (!t) {
        error = std::string("cannot make a sprite texture: ") + SDL_GetError();
        return nullptr;
    }
    SDL_UpdateTexture(t.get(), nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(t.get(), solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeNearest);
    return t;
}

bool pack_pages(SDL_Renderer* renderer, std::vector<Item>& items, int page_size, bool solid,
                std::vector<AtlasFrame>& frames, std::vector<TexturePtr>& textures, std::string& error) {
    // Shelves, tallest first: the art is mostly a handful of sizes, so rows pack tightly.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.h() > b.h(); });
    std::vector<int> page_height;
    int x = 0, y = 0, shelf = 0;
    for (Item& it : items) {
        if (page_height.empty()) page_height.push_back(0);
        if (x + it.w() + kPad > page_size) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (y + it.h() + kPad > page_size) {
            page_height.push_back(0);
            x = y = shelf = 0;
        }
        it.page = static_cast<int>(page_height.size()) - 1;
        it.x = x;
        it.y = y;
        x += it.w() + kPad;
        shelf = std::max(shelf, it.h() + kPad);
        page_height.back() = std::max(page_height.back(), y + it.h() + kPad);
    }

    for (size_t p = 0; p < page_height.size(); ++p) {
        int h = page_height[p];
        std::vector<uint32_t> pixels(static_cast<size_t>(page_size) * static_cast<size_t>(h), 0);
        for (const Item& it : items) {
            if (it.page == static_cast<int>(p)) copy_pixels(it, pixels, page_size, it.x, it.y);
        }
        TexturePtr t = upload(renderer, pixels, page_size, h, solid, SDL_PIXELFORMAT_ARGB8888, error);
        if (!t) return false;
        for (const Item& it : items) {
            if (it.page == static_cast<int>(p)) frames[it.slot] = placed(t.get(), it, it.x, it.y, false);
        }
        textures.push_back(std::move(t));
    }
    return true;
}

}  // namespace

bool SpriteAtlas::build(SDL_Renderer* renderer, const engine::SpriteBank& bank, std::string& error) {
    textures_.clear();
    first_.assign(static_cast<size_t>(bank.size()), 0);
    frames_.clear();

    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    int max_side =
        info.max_texture_width > 0 ? std::min(info.max_texture_width, info.max_texture_height) : 16384;
    int page_size = std::min(kPageSize, max_side);

    std::vector<Item> packed, alone;
    for (int id = 0; id < bank.size(); ++id) {
        const engine::Sprite& s = bank.get(id);
        first_[static_cast<size_t>(id)] = frames_.size();
        for (const engine::SpriteFrame& f : s.frames) {
            size_t slot = frames_.size();
            frames_.resize(frames_.size() + 2);
            bool usable = s.width > 0 && s.height > 0 &&
                          f.pixels.size() == static_cast<size_t>(s.width) * static_cast<size_t>(s.height) &&
                          s.width <= max_side && s.height <= max_side;
            if (!usable) continue;
            // As the loader saw it in the art (a frame made otherwise is looked at here).
            const engine::FrameShape shape = engine::shape_of(f, s.width, s.height);
            SDL_Rect trim{shape.x, shape.y, shape.w, shape.h};
            if (trim.w == 0) continue;  // nothing shows: nothing to draw
            bool opaque = shape.opaque;
            bool small = s.width <= kMaxPacked && s.height <= kMaxPacked && s.width + kPad <= page_size &&
                         s.height + kPad <= page_size;
            if (small) {
                packed.push_back({slot, &f, s.width, trim, false, opaque});
                packed.push_back({slot + 1, &f, s.width, trim, true, opaque});
            } else {
                alone.push_back({slot, &f, s.width, trim, false, opaque});
            }
        }
    }

    // Solid frames get pages of their own, which are copied without blending; mixing the two kinds
    // on one page would switch the page's blend mode back and forth, and the software renderer
    // rebuilds its copy routine at every switch.
    for (bool solid : {true, false}) {
        std::vector<Item> kind;
        for (const Item& it : packed) {
            if (it.opaque == solid) kind.push_back(it);
        }
        if (!pack_pages(renderer, kind, page_size, solid, frames_, textures_, error)) return false;
    }
    for (const Item& it : alone) {
        std::vector<uint32_t> pixels(static_cast<size_t>(it.w()) * static_cast<size_t>(it.h()));
        copy_pixels(it, pixels, it.w(), 0, 0);
        // A solid background carries no alpha, so that on the software renderer's picture, which has
        // none either, its copy is a straight copy of rows.
        TexturePtr t = upload(renderer, pixels, it.w(), it.h(), it.opaque,
                              it.opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888, error);
        if (!t) return false;
        frames_[it.slot] = placed(t.get(), it, 0, 0, false);
        frames_[it.slot + 1] =
            placed(t.get(), it, 0, 0, true);  // the same pixels, mirrored as they are copied
        textures_.push_back(std::move(t));
    }
    return true;
}

const AtlasFrame* SpriteAtlas::frame(engine::SpriteId sprite, int frame, bool mirrored) const {
    if (sprite < 0 || static_cast<size_t>(sprite) >= first_.size() || frame < 0) return nullptr;
    size_t start = first_[static_cast<size_t>(sprite)];
    size_t end = static_cast<size_t>(sprite) + 1 < first_.size() ? first_[static_cast<size_t>(sprite) + 1]
                                                                 : frames_.size();
    size_t slot = start + static_cast<size_t>(frame) * 2 + (mirrored ? 1 : 0);
    if (slot >= end || !frames_[slot].texture) return nullptr;
    return &frames_[slot];
}

}  // namespace sdl
