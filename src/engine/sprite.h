#pragma once
// Sprites as the game logic sees them: a name, the frames' size, the origin and the collision mask.
// The pixels are kept beside them for whichever front end draws them; headless runs load the same
// files, because collision boxes come from the masks.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/geometry.h"

namespace engine {

using SpriteId = int;
inline constexpr SpriteId kNoSprite = -1;

// What shows of a frame: the box around the pixels with any alpha above 0 (empty when none has),
// and whether every pixel is fully opaque.
struct FrameShape {
    int x = 0, y = 0, w = 0, h = 0;
    bool opaque = false;
};

struct SpriteFrame {
    // Row-major RGBA pixels (0xRRGGBBAA), width * height of them, at the sprite's authored
    // resolution times its scale (the art is scaled up with nearest-neighbour filtering on load).
    std::vector<uint32_t> pixels;
    // The shape as the loader saw it in the art while scaling it up, so that a front end need not
    // look at every pixel again; `measured` is false in a frame made some other way.
    bool measured = false;
    FrameShape shape;
};

// The frame's shape: the loader's, or worked out from the pixels of a frame made otherwise.
FrameShape shape_of(const SpriteFrame& f, int width, int height);

struct Sprite {
    std::string name;
    // The sprite's catalogue number, unique among the sprites, -1 if none: a label that stays when a
    // sprite is renamed, printed beside the name on the art tools' contact sheet. The game itself
    // finds its sprites by name.
    int number = -1;
    int width = 0, height = 0;  // of one frame, in game pixels
    double origin_x = 0, origin_y = 0;
    Rect mask;  // collision box in frame pixels, relative to the frame's top left
    std::vector<SpriteFrame> frames;
    int frame_count() const { return static_cast<int>(frames.size()); }
};

class SpriteBank {
public:
    SpriteId add(Sprite sprite);                 // replaces a sprite of the same name
    SpriteId find(std::string_view name) const;  // kNoSprite when unknown (and the name is noted)
    SpriteId find_number(int number) const;      // by catalogue number; kNoSprite when unknown
    // Names sprites that the code looks up only later (an entity switching its pose), so that the
    // check of missing() at start-up covers them too.
    void expect(std::initializer_list<std::string_view> names) const {
        for (std::string_view name : names) find(name);
    }
    const Sprite& get(SpriteId id) const { return sprites_[static_cast<size_t>(id)]; }
    // For the loader, which fills the frames in after adding the sprite.
    std::vector<SpriteFrame>& frames_of(SpriteId id) { return sprites_[static_cast<size_t>(id)].frames; }
    bool valid(SpriteId id) const { return id >= 0 && id < static_cast<int>(sprites_.size()); }
    int size() const { return static_cast<int>(sprites_.size()); }
    // Every name asked for that the bank does not hold, in the order first asked. The game names its
    // sprites when it registers its kinds, so after that this says what the assets lack.
    const std::vector<std::string>& missing() const { return missing_; }

private:
    mutable std::vector<std::string> missing_;
    std::vector<Sprite> sprites_;
    std::unordered_map<std::string, SpriteId> by_name_;
    std::unordered_map<int, SpriteId> by_number_;
};

}  // namespace engine
