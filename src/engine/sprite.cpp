/*
 * Keeps sprites in a list where an id is the index, with maps from name and number to it. Nothing
 * is removed, and a sprite added again under its name takes its old slot, so ids stay valid.
 * shape_of stands apart and measures a frame's visible box when the loader has not.
 */
#include "engine/sprite.h"

#include <algorithm>

namespace engine {

SpriteId SpriteBank::add(Sprite sprite) {
    auto it = by_name_.find(sprite.name);
    SpriteId id;
    if (it != by_name_.end()) {
        id = it->second;
        sprites_[static_cast<size_t>(id)] = std::move(sprite);
    } else {
        id = static_cast<SpriteId>(sprites_.size());
        // The name is copied into the map before the move below takes it away.
        by_name_.emplace(sprite.name, id);
        sprites_.push_back(std::move(sprite));
    }
    const Sprite& s = sprites_[static_cast<size_t>(id)];
    if (s.number >= 0) by_number_[s.number] = id;
    return id;
}

SpriteId SpriteBank::find(std::string_view name) const {
    auto it = by_name_.find(std::string(name));
    if (it != by_name_.end()) return it->second;
    if (std::find(missing_.begin(), missing_.end(), name) == missing_.end()) missing_.emplace_back(name);
    return kNoSprite;
}

SpriteId SpriteBank::find_number(int number) const {
    auto it = by_number_.find(number);
    return it == by_number_.end() ? kNoSprite : it->second;
}

FrameShape shape_of(const SpriteFrame& f, int width, int height) {
    if (f.measured) return f.shape;
    // The box starts inside out, so x1 still at -1 afterwards means no pixel showed.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    bool opaque = width > 0 && height > 0;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = f.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            const uint32_t alpha = row[x] & 0xFF;
            if (alpha != 0xFF) opaque = false;
            if (alpha == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    FrameShape shape;
    shape.opaque = opaque;
    // Both ends are inclusive, hence the + 1: columns 3 to 5 give a width of 3.
    if (x1 >= 0) shape = {x0, y0, x1 - x0 + 1, y1 - y0 + 1, opaque};
    return shape;
}

}  // namespace engine
