#include "backend_sdl/sdl_atlas.h"

#include <algorithm>
#include <iostream>
#include <thread>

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

// Writes the frame's visible box at (dx, dy) of a picture whose rows are `pitch` pixels apart.
void copy_pixels(const Item& it, uint32_t* dst, size_t pitch, int dx, int dy) {
    for (int row = 0; row < it.h(); ++row) {
        const uint32_t* src = it.pixels->pixels.data() +
                              static_cast<size_t>(it.trim.y + row) * static_cast<size_t>(it.frame_w) +
                              static_cast<size_t>(it.trim.x);
        uint32_t* out = dst + static_cast<size_t>(dy + row) * pitch + static_cast<size_t>(dx);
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

// A texture being filled in: its rows, `pitch` pixels apart and all transparent to begin with, are
// painted (on any thread), and then `finish_fill` hands them to the renderer. The software renderer's
// textures are pictures in memory, so the rows are the texture's own; other renderers get them
// copied up from memory.
struct TextureFill {
    TexturePtr texture;
    bool solid = false;
    bool locked = false;
    uint32_t* rows = nullptr;
    size_t pitch = 0;
    int h = 0;
    std::vector<uint32_t> memory;    // the rows, when they are not the texture's own
    std::vector<const Item*> items;  // painted at their places

    void paint() const {
        // What a lock hands out is not promised to hold the texture's old pixels: clear it first.
        if (locked) std::fill_n(rows, pitch * static_cast<size_t>(h), 0u);
        for (const Item* it : items) copy_pixels(*it, rows, pitch, it->x, it->y);
    }
};

bool start_fill(SDL_Renderer* renderer, bool software, int w, int h, bool solid, Uint32 format,
                TextureFill& fill, std::string& error) {
    fill.texture.reset(SDL_CreateTexture(
        renderer, format, software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h));
    if (!fill.texture) {
        error = std::string("cannot make a sprite texture: ") + SDL_GetError();
        return false;
    }
    fill.solid = solid;
    fill.h = h;
    void* locked = nullptr;
    int pitch = 0;
    if (software && SDL_LockTexture(fill.texture.get(), nullptr, &locked, &pitch) == 0) {
        fill.locked = true;
        fill.rows = static_cast<uint32_t*>(locked);
        fill.pitch = static_cast<size_t>(pitch) / 4;
    } else {
        fill.memory.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        fill.rows = fill.memory.data();
        fill.pitch = static_cast<size_t>(w);
    }
    return true;
}

TexturePtr finish_fill(TextureFill& fill) {
    SDL_Texture* t = fill.texture.get();
    if (fill.locked) {
        SDL_UnlockTexture(t);
    } else {
        SDL_UpdateTexture(t, nullptr, fill.memory.data(), static_cast<int>(fill.pitch * 4));
    }
    SDL_SetTextureBlendMode(t, fill.solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return std::move(fill.texture);
}

// Painting is plain memory work, most of the start of a window: the textures are painted a few at
// a time. Only the making and the handing back of a texture talk to the renderer.
constexpr unsigned kMaxPaintThreads = 4;
void paint_all(const std::vector<TextureFill>& fills) {
    // Each thread takes every so many textures, the same ones from run to run.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxPaintThreads);
    auto work = [&](size_t first) {
        for (size_t i = first; i < fills.size(); i += threads) fills[i].paint();
    };
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work, t);
    work(0);
}

// Places the items on pages and starts a fill for each page; `items` must outlive the fills.
bool pack_pages(SDL_Renderer* renderer, bool software, std::vector<Item>& items, int page_size, bool solid,
                std::vector<AtlasFrame>& frames, std::vector<TextureFill>& fills, std::string& error) {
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
        TextureFill& fill = fills.emplace_back();
        if (!start_fill(renderer, software, page_size, page_height[p], solid, SDL_PIXELFORMAT_ARGB8888, fill,
                        error))
            return false;
        for (const Item& it : items) {
            if (it.page != static_cast<int>(p)) continue;
            fill.items.push_back(&it);
            frames[it.slot] = placed(fill.texture.get(), it, it.x, it.y, false);
        }
    }
    return true;
}

}  // namespace

bool SpriteAtlas::build(SDL_Renderer* renderer, const engine::SpriteBank& bank, std::string& error) {
    textures_.clear();
    first_.assign(static_cast<size_t>(bank.size()), 0);
    frames_.clear();
    later_.clear();
    renderer_ = renderer;

    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    int max_side =
        info.max_texture_width > 0 ? std::min(info.max_texture_width, info.max_texture_height) : 16384;
    int page_size = std::min(kPageSize, max_side);
    const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    software_ = software;

    std::vector<Item> packed;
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
                later_.emplace(slot, Later{&f, s.width, trim, opaque});
            }
        }
    }

    // Solid frames get pages of their own, which are copied without blending; mixing the two kinds
    // on one page would switch the page's blend mode back and forth, and the software renderer
    // rebuilds its copy routine at every switch.
    std::vector<Item> kinds[2];
    for (const Item& it : packed) kinds[it.opaque ? 0 : 1].push_back(it);
    std::vector<TextureFill> fills;
    bool ok = pack_pages(renderer, software, kinds[0], page_size, true, frames_, fills, error) &&
              pack_pages(renderer, software, kinds[1], page_size, false, frames_, fills, error);
    if (ok) paint_all(fills);
    for (TextureFill& fill : fills) {
        if (fill.texture) textures_.push_back(finish_fill(fill));
    }
    return ok;
}

void SpriteAtlas::make_later(size_t slot) const {
    auto it = later_.find(slot);
    if (it == later_.end()) return;
    const Later& l = it->second;
    const Item item{slot, l.pixels, l.frame_w, l.trim, false, l.opaque};
    later_.erase(it);
    // A solid background carries no alpha, so that on the software renderer's picture, which has
    // none either, its copy is a straight copy of rows.
    std::string error;
    TextureFill fill;
    if (!start_fill(renderer_, software_, item.w(), item.h(), item.opaque,
                    item.opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888, fill, error)) {
        std::cerr << error << "\n";  // the frame stays undrawn
        return;
    }
    fill.items.push_back(&item);
    fill.paint();
    TexturePtr t = finish_fill(fill);
    frames_[slot] = placed(t.get(), item, 0, 0, false);
    frames_[slot + 1] = placed(t.get(), item, 0, 0, true);  // the same pixels, mirrored as they are copied
    textures_.push_back(std::move(t));
}

const AtlasFrame* SpriteAtlas::frame(engine::SpriteId sprite, int frame, bool mirrored) const {
    if (sprite < 0 || static_cast<size_t>(sprite) >= first_.size() || frame < 0) return nullptr;
    size_t start = first_[static_cast<size_t>(sprite)];
    size_t end = static_cast<size_t>(sprite) + 1 < first_.size() ? first_[static_cast<size_t>(sprite) + 1]
                                                                 : frames_.size();
    size_t slot = start + static_cast<size_t>(frame) * 2 + (mirrored ? 1 : 0);
    if (slot < end && !frames_[slot].texture && !later_.empty()) make_later(slot & ~size_t{1});
    if (slot >= end || !frames_[slot].texture) return nullptr;
    return &frames_[slot];
}

}  // namespace sdl
