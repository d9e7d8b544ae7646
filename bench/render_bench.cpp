// One frame of a busy level drawn by the software renderer at 1200x720, as a headless screenshot
// run or a machine with no graphics driver draws it: the room colour, the scrolling background, 500
// sprites (tiles, characters half of them facing left, coins, a few see-through) and the three HUD
// texts with their shadows.
#ifdef NR_HAVE_SDL

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "backend_sdl/sdl_frontend.h"

namespace {

// A sprite of the game's sizes shaped as the art is: a solid body in a clear box. `body` is the
// share of the box the body covers, in percent, as an ellipse (the characters about 35, the coins 40)
// or, at 100 and 90, a full tile or one whose top rows are grass with sky between the blades.
engine::Sprite make_sprite(const std::string& name, int w, int h, int frames, uint32_t seed, int body) {
    engine::Sprite s;
    s.name = name;
    s.width = w;
    s.height = h;
    s.origin_x = w / 2.0;
    s.origin_y = h;
    // An ellipse of radii k * (w/2, h/2) covers pi/4 * k^2 of the box.
    double k = std::sqrt(body / 100.0 / 0.785398);
    for (int f = 0; f < frames; ++f) {
        engine::SpriteFrame fr;
        fr.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        uint32_t x = seed + static_cast<uint32_t>(f) * 7919u;
        for (int py = 0; py < h; ++py) {
            for (int px = 0; px < w; ++px) {
                x = x * 1664525u + 1013904223u;
                bool solid;
                if (body >= 90) {
                    solid = body == 100 || py >= h / 10 || (px / 4) % 3 == 0;
                } else {
                    double dx = (px + 0.5 - w / 2.0) / (k * w / 2.0),
                           dy = (py + 0.5 - h / 2.0 - f) / (k * h / 2.0);
                    solid = dx * dx + dy * dy <= 1;
                }
                fr.pixels[static_cast<size_t>(py * w + px)] = solid ? ((x & 0xFFFFFF00u) | 0xFFu) : 0;
            }
        }
        s.frames.push_back(std::move(fr));
    }
    return s;
}

void BM_SoftwareFrame(benchmark::State& state) {
    engine::SpriteBank bank;
    engine::SpriteId bg = bank.add(make_sprite("bg", 1280, 720, 1, 1, 100));
    std::vector<engine::SpriteId> tiles, chars;
    for (int i = 0; i < 8; ++i) {
        tiles.push_back(
            bank.add(make_sprite("tile" + std::to_string(i), 64, 64, 1, 10u + i, i % 2 ? 90 : 100)));
    }
    for (int i = 0; i < 6; ++i)
        chars.push_back(bank.add(make_sprite("char" + std::to_string(i), 128, 128, 4, 50u + i, 35)));
    engine::SpriteId coin = bank.add(make_sprite("coin", 64, 64, 6, 99, 40));

    sdl::FrontendOptions o;
    o.offscreen = true;
    std::string error;
    auto fe = sdl::make_frontend(bank, o, error);
    if (!fe) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Canvas& c = fe->canvas();
    const double left = 3000, top = 0;
    long frame = 0;
    for (auto _ : state) {
        c.begin_frame(left, top, 1200, 720);
        c.set_camera(left, top);
        c.fill_rect(left, top, left + 1200, top + 720, 0x5C94FC, 1);
        engine::SpriteDraw d;
        d.sprite = bg;
        d.x = left * 0.95;
        d.y = top;
        c.sprite(d);
        for (int i = 0; i < 500; ++i) {
            engine::SpriteDraw s;
            if (i < 300) {  // the ground: rows of tiles
                s.sprite = tiles[static_cast<size_t>(i % 8)];
                s.x = left + 32 + (i % 19) * 64;
                s.y = top + 720 - (i / 19) * 40;
            } else if (i < 450) {  // characters and enemies walking both ways
                s.sprite = chars[static_cast<size_t>(i % 6)];
                s.frame = static_cast<int>((frame / 6 + i) % 4);
                s.x = left + (i * 37) % 1200;
                s.y = top + 200 + (i * 53) % 400;
                s.xscale = i % 2 ? -1 : 1;
                if (i % 25 == 0) s.alpha = 0.5;
            } else {
                s.sprite = coin;
                s.frame = static_cast<int>((frame / 4 + i) % 6);
                s.x = left + (i * 71) % 1200;
                s.y = top + 100 + (i * 29) % 300;
            }
            c.sprite(s);
        }
        auto hud = [&](const char* label, long value, double x) {
            std::string text = label + std::to_string(value);
            engine::TextDraw t;
            t.x = left + x + 1, t.y = top + 4, t.colour = 0x404040;
            c.text(t, text);
            t.x = left + x, t.y = top + 3, t.colour = 0xFFFFFF;
            c.text(t, text);
        };
        hud("lives:", 3, 9);
        hud("Score:", 12300 + (frame / 30) * 100, 499);  // the score changes now and then
        hud("Coins:", 42, 999);
        c.end_frame();
        ++frame;
    }
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond);

}  // namespace

#endif  // NR_HAVE_SDL
