#pragma once
// The game's two fonts and a cache of rendered lines. The HUD draws the same few strings every frame
// and rasterising a line costs far more than drawing it, so each line is rendered once, in white
// (colour and opacity are applied when it is drawn), and dropped after it has gone unused a while.
#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backend_sdl/sdl_handles.h"
#include "engine/canvas.h"

namespace sdl {

class TextCache {
public:
    struct Line {
        SDL_Texture* texture = nullptr;  // null for an empty line or when the font is missing
        int width = 0, height = 0;
    };

    // Opens both fonts; a font that cannot be found leaves its text undrawn and adds a message to
    // `problems`.
    void open(SDL_Renderer* renderer, std::vector<std::string>& problems);
    TextCache() = default;
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    ~TextCache();
    bool has(engine::Font f) const { return fonts_[index(f)] != nullptr; }
    TTF_Font* font(engine::Font f) const { return fonts_[index(f)].get(); }
    int line_skip(engine::Font f) const;
    int height(engine::Font f) const;

    Line line(engine::Font f, std::string_view text);
    // A block of text wrapped at `width` pixels, not cached (dialog messages).
    TexturePtr wrapped(engine::Font f, const std::string& text, int width, int& w, int& h) const;
    // Called once a frame: forgets lines that have not been drawn for a few seconds.
    void end_frame();
    size_t cached() const { return lines_[0].size() + lines_[1].size(); }

private:
    static size_t index(engine::Font f) { return f == engine::Font::impact ? 0 : 1; }
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Entry {
        TexturePtr texture;
        int width = 0, height = 0;
        long used = 0;
    };
    SDL_Renderer* renderer_ = nullptr;
    std::array<FontPtr, 2> fonts_;
    std::array<std::unordered_map<std::string, Entry, Hash, std::equal_to<>>, 2> lines_;
    long frame_ = 0;
    bool ttf_started_ = false;
};

}  // namespace sdl
