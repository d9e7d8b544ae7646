/*
 * Opens the fonts from fixed system directories and turns strings into white textures through
 * SDL_ttf. Single lines go through a cache keyed by font and text, while wrapped blocks are
 * rendered anew on each call and handed to the caller. Opening comes first, since it supplies the
 * renderer and fonts the other calls use. A frame counter, advanced at the end of each frame,
 * stamps lines as they are requested and decides when they are freed.
 */
#include "backend_sdl/sdl_text.h"

#include <filesystem>

namespace sdl {

namespace {

struct FontChoice {
    engine::Font font;
    int size;
    std::array<const char*, 2> files;  // first choice, then a stand-in
};

// `font_impact` is the narrow HUD face, `font_grobold` the big round title face.
constexpr std::array<FontChoice, 2> kFonts = {{
    {engine::Font::impact, 28, {"DejaVuSansCondensed-Bold.ttf", "DejaVuSans-Bold.ttf"}},
    {engine::Font::grobold, 40, {"DejaVuSans-Bold.ttf", "DejaVuSansCondensed-Bold.ttf"}},
}};

constexpr std::array<const char*, 4> kFontDirs = {"/usr/share/fonts/truetype/dejavu",
                                                  "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                                                  "/usr/local/share/fonts"};

constexpr long kForgetAfter = 180;  // frames a line may go undrawn before it is freed

}  // namespace

void TextCache::open(SDL_Renderer* renderer, std::vector<std::string>& problems) {
    renderer_ = renderer;
    // The font library counts its starts, so every front end starts and stops it for itself.
    if (TTF_Init() != 0) {
        problems.push_back(std::string("cannot start the font renderer: ") + TTF_GetError() +
                           "; no text is drawn");
        return;
    }
    // Set only once the library has started, so the destructor's TTF_Quit pairs with a successful
    // TTF_Init.
    ttf_started_ = true;
    for (const FontChoice& c : kFonts) {
        std::string tried;
        for (const char* file : c.files) {
            for (const char* dir : kFontDirs) {
                std::filesystem::path p = std::filesystem::path(dir) / file;
                std::error_code ec;
                if (!std::filesystem::exists(p, ec)) continue;
                fonts_[index(c.font)].reset(TTF_OpenFont(p.c_str(), c.size));
                if (fonts_[index(c.font)]) break;
                tried += " " + p.string() + " (" + TTF_GetError() + ")";
            }
            if (fonts_[index(c.font)]) break;
        }
        if (!fonts_[index(c.font)]) {
            problems.push_back(std::string("cannot find the font ") + c.files[0] + " (fonts-dejavu-core)" +
                               (tried.empty() ? "" : ":" + tried) + "; its text is not drawn");
        }
    }
}

TextCache::~TextCache() {
    // Textures and fonts go here because members are destroyed only after this body, which would
    // close the fonts after TTF_Quit.
    for (auto& map : lines_) map.clear();
    for (auto& f : fonts_) f.reset();
    if (ttf_started_) TTF_Quit();
}

int TextCache::line_skip(engine::Font f) const {
    TTF_Font* ft = font(f);
    return ft ? TTF_FontLineSkip(ft) : 0;
}

int TextCache::height(engine::Font f) const {
    TTF_Font* ft = font(f);
    return ft ? TTF_FontHeight(ft) : 0;
}

TextCache::Line TextCache::line(engine::Font f, std::string_view text) {
    TTF_Font* ft = font(f);
    if (!ft || text.empty()) return {nullptr, 0, height(f)};
    auto& map = lines_[index(f)];
    auto it = map.find(text);
    if (it == map.end()) {
        Entry e;
        // SDL_ttf needs a terminated string, which a view does not promise; the copy then becomes
        // the map key.
        std::string s(text);
        SurfacePtr surf(TTF_RenderUTF8_Blended(ft, s.c_str(), SDL_Color{255, 255, 255, 255}));
        if (surf) {
            e.texture.reset(SDL_CreateTextureFromSurface(renderer_, surf.get()));
            e.width = surf->w;
            e.height = surf->h;
            if (e.texture) SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
        }
        // A failed render is stored too, with a null texture, so it is not retried every frame.
        it = map.emplace(std::move(s), std::move(e)).first;
    }
    it->second.used = frame_;
    // The cache keeps ownership of the texture, which a later end_frame may free.
    return {it->second.texture.get(), it->second.width, it->second.height};
}

TexturePtr TextCache::wrapped(engine::Font f, const std::string& text, int width, int& w, int& h) const {
    w = h = 0;
    TTF_Font* ft = font(f);
    if (!ft || text.empty()) return nullptr;
    TTF_SetFontWrappedAlign(ft, TTF_WRAPPED_ALIGN_CENTER);
    SurfacePtr surf(TTF_RenderUTF8_Blended_Wrapped(ft, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                   static_cast<Uint32>(width)));
    if (!surf) return nullptr;
    TexturePtr t(SDL_CreateTextureFromSurface(renderer_, surf.get()));
    if (t) SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
    w = surf->w;
    h = surf->h;
    return t;
}

void TextCache::end_frame() {
    ++frame_;
    // Sweeping every 60 frames means a line goes after 181 to 240 unused frames: last used at 10,
    // it survives the sweep at 180 (170) and goes at 240 (230).
    if (frame_ % 60 != 0) return;
    for (auto& map : lines_) {
        std::erase_if(map, [this](const auto& kv) { return frame_ - kv.second.used > kForgetAfter; });
    }
}

}  // namespace sdl
