// Draws the game's desktop icon from one of its sprites, in every size desktops ask for, as the
// freedesktop icon theme lays them out: OUT/hicolor/NxN/apps/NAME.png. Run by the build; the
// installed icon is never drawn by hand.
//
//   make_icon SPRITE_FOLDER SPRITE NAME OUT
//
// The sprite's first frame is taken at its authored resolution (the loader's scaling undone), cut
// to its figure and centred on a square. Sizes the figure fits are drawn at the largest whole
// multiple, so every art pixel stays square and sharp; smaller sizes take the nearest pixel.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/sprite_loader.h"
#include "png_writer.h"

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const {
        return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    }
};

// The largest block size k for which the frame is made of uniform k by k squares: the loader's
// scale, which is undone so that one art pixel is one pixel again.
int block_size(const Picture& p) {
    for (int k = std::min(p.w, p.h); k > 1; --k) {
        if (p.w % k != 0 || p.h % k != 0) continue;
        bool uniform = true;
        for (int y = 0; y < p.h && uniform; ++y)
            for (int x = 0; x < p.w && uniform; ++x) uniform = p.at(x, y) == p.at(x - x % k, y - y % k);
        if (uniform) return k;
    }
    return 1;
}

// The authored pixels of the figure, cut to what is not transparent and centred on a square.
Picture figure(const engine::Sprite& s) {
    Picture frame{s.width, s.height, s.frames[0].pixels};
    const int k = block_size(frame);
    int left = frame.w, top = frame.h, right = -1, bottom = -1;
    for (int y = 0; y < frame.h; y += k)
        for (int x = 0; x < frame.w; x += k)
            if ((frame.at(x, y) & 0xFF) != 0) {
                left = std::min(left, x / k), right = std::max(right, x / k);
                top = std::min(top, y / k), bottom = std::max(bottom, y / k);
            }
    if (right < 0) return {};
    const int fw = right - left + 1, fh = bottom - top + 1, side = std::max(fw, fh);
    Picture sq{side, side, std::vector<uint32_t>(static_cast<size_t>(side) * static_cast<size_t>(side), 0)};
    const int ox = (side - fw) / 2, oy = side - fh;  // standing on the square's bottom edge
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x)
            sq.px[static_cast<size_t>(oy + y) * static_cast<size_t>(side) + static_cast<size_t>(ox + x)] =
                frame.at((left + x) * k, (top + y) * k);
    return sq;
}

Picture at_size(const Picture& fig, int n) {
    Picture out{n, n, std::vector<uint32_t>(static_cast<size_t>(n) * static_cast<size_t>(n), 0)};
    if (n >= fig.w) {
        const int f = n / fig.w, off = (n - f * fig.w) / 2;
        for (int y = 0; y < fig.h * f; ++y)
            for (int x = 0; x < fig.w * f; ++x)
                out.px[static_cast<size_t>(off + y) * static_cast<size_t>(n) + static_cast<size_t>(off + x)] =
                    fig.at(x / f, y / f);
    } else {
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                out.px[static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)] =
                    fig.at(x * fig.w / n, y * fig.h / n);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_icon SPRITE_FOLDER SPRITE NAME OUT\n");
        return 2;
    }
    engine::SpriteBank bank;
    std::vector<std::string> errors;
    const bool loaded = engine::load_sprite_dir(argv[1], bank, errors);
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    const engine::SpriteId id = bank.find(argv[2]);
    if (!loaded || id == engine::kNoSprite || bank.get(id).frame_count() == 0) {
        std::fprintf(stderr, "make_icon: no sprite %s in %s\n", argv[2], argv[1]);
        return 1;
    }
    const Picture fig = figure(bank.get(id));
    if (fig.w == 0) {
        std::fprintf(stderr, "make_icon: the sprite %s is empty\n", argv[2]);
        return 1;
    }
    for (int n : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string size = std::to_string(n) + "x" + std::to_string(n);
        const std::filesystem::path dir = std::filesystem::path(argv[4]) / "hicolor" / size / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const Picture p = at_size(fig, n);
        const std::string path = (dir / (std::string(argv[3]) + ".png")).string();
        if (ec || !art::write_png(path, p.w, p.h, p.px, true)) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
