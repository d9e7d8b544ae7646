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

}  // namespace engine
