// The SDL canvas drawn off-screen and read back through a screenshot: where sprites, rectangles and
// text land, and in which colours.
#ifdef NR_HAVE_SDL

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "backend_sdl/sdl_canvas.h"
#include "backend_sdl/sdl_frontend.h"
#include "engine/sprite_loader.h"

namespace {

using engine::Colour;

// Sprite pixels hold red, green, blue and alpha from the top byte down, while screenshots and draw
// colours hold 0xRRGGBB. A sprite pixel is therefore shifted right by 8 before it is compared with
// a picture.
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF, kYellow = 0xFFFF00FF,
                   kWhite = 0xFFFFFFFF, kGrey = 0x808080FF;

// 4x4 with its corners told apart and a grey middle; the origin is pixel (1, 1).
engine::Sprite corners_sprite() {
    engine::Sprite s;
    s.name = "corners";
    s.width = s.height = 4;
    s.origin_x = s.origin_y = 1;
    engine::SpriteFrame f;
    // Pixels run row by row, so (u, v) is at v * 4 + u: index 3 is the top right corner and 12 the
    // bottom left. Four different corners make any flip or swap of axes visible.
    f.pixels.assign(16, kGrey);
    f.pixels[0] = kRed;
    f.pixels[3] = kGreen;
    f.pixels[12] = kBlue;
    f.pixels[15] = kYellow;
    s.frames.push_back(f);
    return s;
}

// 6x5 with a clear border round a 3x2 island, told apart at its ends: the atlas keeps only the
// island, so this checks it still lands where the whole frame says.
engine::Sprite island_sprite() {
    engine::Sprite s;
    s.name = "island";
    s.width = 6;
    s.height = 5;
    // The origin lies to the right of the island's columns 1 to 3. Drawn at x 900 with scale 10,
    // the island spans 900 + (1 - 4) * 10 = 870 up to 900, wholly left of the draw position.
    s.origin_x = 4;
    s.origin_y = 0;
    engine::SpriteFrame f;
    f.pixels.assign(30, 0);
    f.pixels[1 * 6 + 1] = kRed;
    f.pixels[1 * 6 + 2] = kGrey;
    f.pixels[1 * 6 + 3] = kGreen;
    f.pixels[2 * 6 + 1] = kBlue;
    f.pixels[2 * 6 + 3] = kYellow;  // (2, 2) stays clear
    s.frames.push_back(f);
    return s;
}

// Wider than the atlas packs, so it has a texture of its own and is mirrored as it is copied;
// only its last 20 columns show.
engine::Sprite wide_sprite() {
    engine::Sprite s;
    s.name = "wide";
    s.width = 600;
    s.height = 2;
    s.origin_x = 590;
    s.origin_y = 1;
    engine::SpriteFrame f;
    f.pixels.assign(1200, 0);
    // The second row starts at index 600. The colours change at column 590, which is also the
    // origin, so red and blue lie on one side of the draw position and green and yellow on the
    // other.
    for (int x = 580; x < 600; ++x) {
        f.pixels[static_cast<size_t>(x)] = x < 590 ? kRed : kGreen;
        f.pixels[static_cast<size_t>(600 + x)] = x < 590 ? kBlue : kYellow;
    }
    s.frames.push_back(f);
    return s;
}

// A plain white sprite shows a blend colour or opacity unaltered, and its 8 pixel side turns a
// wanted size into a scale by dividing by 8.
engine::Sprite white_sprite() {
    engine::Sprite s;
    s.name = "white";
    s.width = s.height = 8;
    engine::SpriteFrame f;
    f.pixels.assign(64, kWhite);
    s.frames.push_back(f);
    return s;
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB
    // There is no bounds check, so x and y must lie inside w and h. The picture is empty when the
    // screenshot could not be loaded, which is why some tests assert its size first.
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y * w + x)]; }
};

class SdlRender : public ::testing::Test {
protected:
    void SetUp() override {
        // The sprites are all added before the front end is made from the bank. A failed ASSERT in
        // here makes gtest skip the test body, so the tests can use fe_ without checking it.
        corners_ = bank_.add(corners_sprite());
        white_ = bank_.add(white_sprite());
        island_ = bank_.add(island_sprite());
        wide_ = bank_.add(wide_sprite());
        // The game's pixel font, for the texts.
        engine::SpriteLoadState state;
        std::vector<std::string> errors;
        const std::filesystem::path art = std::filesystem::path(NR_ASSET_DIR) / "sprites";
        // Both files are loaded through the same state object, the palettes ahead of the font.
        ASSERT_TRUE(engine::load_sprite_file(art / "00_palettes.spr", bank_, state, errors));
        ASSERT_TRUE(engine::load_sprite_file(art / "font.spr", bank_, state, errors));
        sdl::FrontendOptions o;
        o.offscreen = true;
        std::string error;
        fe_ = sdl::make_frontend(bank_, o, error);
        ASSERT_TRUE(fe_) << error;
    }

    engine::Canvas& begin(Colour background = 0x000000) {
        engine::Canvas& c = fe_->canvas();
        c.begin_frame(0, 0, 1200, 720);
        c.set_camera(0, 0);
        // Painting the whole view gives every test a known colour to compare against, and ink()
        // relies on it to tell drawn pixels from untouched ones.
        c.fill_rect(0, 0, 1200, 720, background, 1);
        return c;
    }

    Picture shot() {
        // One file per process and test: CTest runs the tests side by side.
        std::string path = ::testing::TempDir() + "sdl_render_test-" + std::to_string(getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
        std::string error;
        // A failed screenshot does not stop here: the load below then fails too, and the caller
        // gets an empty picture along with the recorded failures.
        EXPECT_TRUE(fe_->screenshot(path, error)) << error;
        Picture p;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        // The file goes before the load result is looked at, so it is not left behind even when
        // loading fails.
        std::remove(path.c_str());
        if (!loaded) {
            ADD_FAILURE() << IMG_GetError();
            return p;
        }
        // The PNG may load in some other pixel layout. Converting to 32 bits a pixel lets the loop
        // read each one as a single number, whose unused top byte is masked off.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
        SDL_FreeSurface(loaded);
        p.w = s->w;
        p.h = s->h;
        for (int y = 0; y < p.h; ++y) {
            // The pitch counts bytes and may exceed 4 * w, so each row is found from a byte
            // pointer before it is read as 32-bit pixels.
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < p.w; ++x) p.rgb.push_back(row[x] & 0xFFFFFF);
        }
        SDL_FreeSurface(s);
        std::remove(path.c_str());
        return p;
    }

    // Members are destroyed in reverse order, so the bank, declared first, outlives the front end
    // that was made from it.
    engine::SpriteBank bank_;
    engine::SpriteId corners_ = engine::kNoSprite, white_ = engine::kNoSprite, island_ = engine::kNoSprite,
                     wide_ = engine::kNoSprite;
    std::unique_ptr<engine::Frontend> fe_;
};

// Channels within a couple of steps of each other (rounding of the blend).
bool near(uint32_t got, uint32_t want, int tolerance = 2) {
    // Each channel is compared by itself, since a single step of red would change the whole number
    // by 65536. A difference equal to the tolerance still passes: 0x7F against 0x80 is near.
    for (int sh = 0; sh <= 16; sh += 8) {
        int a = static_cast<int>((got >> sh) & 0xFF), b = static_cast<int>((want >> sh) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

// The bounding box of pixels unlike the background inside a region.
struct Box {
    // The starting values lose to any real pixel in min and max. All four edges are inclusive, so
    // a shape on columns 100 to 109 has left 100 and right 109, and right - left is one less than
    // its width.
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};
// The far edges x1 and y1 are not searched. The region is clipped to the picture, so callers may
// pass one that reaches past it, and any pixel not exactly the background counts as ink.
Box ink(const Picture& p, int x0, int y0, int x1, int y1, uint32_t background) {
    Box b;
    for (int y = std::max(0, y0); y < std::min(p.h, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(p.w, x1); ++x) {
            if (p.at(x, y) == background) continue;
            b.left = std::min(b.left, x), b.right = std::max(b.right, x);
            b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        }
    }
    return b;
}

TEST_F(SdlRender, SpriteFramePixelsLandAboutTheOriginWithScaleAndMirror) {
    struct Case {
        engine::SpriteId sprite;
        double x, y, xscale, yscale;
    };
    // The sprites' visible parts stand far enough apart that the 20 pixel margin searched around
    // each one below contains no neighbour. Keep that distance when adding a case.
    const Case cases[] = {
        {corners_, 100, 100, 10, 10},   {corners_, 300, 100, -10, 10},  {corners_, 500, 100, 10, -10},
        {corners_, 700, 100, -10, -10}, {corners_, 200, 300, 20, 5},    {corners_, 600, 300, -5, 20},
        {island_, 900, 100, 10, 10},    {island_, 1100, 100, -10, -10}, {island_, 900, 300, -1, 1},
        {wide_, 800, 500, 1, 10},       {wide_, 800, 600, -1, -10},     {wide_, 1000, 680, -2, 5}};
    engine::Canvas& c = begin();
    for (const Case& k : cases) {
        engine::SpriteDraw d;
        d.sprite = k.sprite;
        d.x = k.x, d.y = k.y, d.xscale = k.xscale, d.yscale = k.yscale;
        c.sprite(d);
    }
    c.end_frame();
    Picture p = shot();
    ASSERT_EQ(p.w, 1200);
    ASSERT_EQ(p.h, 720);
    for (const Case& k : cases) {
        const engine::Sprite& s = bank_.get(k.sprite);
        SCOPED_TRACE(::testing::Message()
                     << s.name << " at " << k.x << "," << k.y << " scale " << k.xscale << " x " << k.yscale);
        // Frame pixel (u, v) covers x + (u - origin) * scale onwards: its middle is half a pixel on.
        Box want;
        int wrong = 0;
        for (int v = 0; v < s.height; ++v) {
            for (int u = 0; u < s.width; ++u) {
                // A negative scale mirrors about the origin. For the corners at x 300 with scale
                // -10, column 0 has its middle at 300 + (0.5 - 1) * -10 = 305 and column 3 at 275,
                // so red ends up on the right.
                double cx = k.x + (u + 0.5 - s.origin_x) * k.xscale,
                       cy = k.y + (v + 0.5 - s.origin_y) * k.yscale;
                int sx = static_cast<int>(std::floor(cx)), sy = static_cast<int>(std::floor(cy));
                // The wide sprite's clear columns can run off the picture: at x 800 with scale -1,
                // column 0 would fall at 1389.
                if (sx < 0 || sy < 0 || sx >= 1200 || sy >= 720) continue;
                uint32_t rgba = s.frames[0].pixels[static_cast<size_t>(v * s.width + u)];
                uint32_t expect = (rgba & 0xFF) ? rgba >> 8 : 0;
                // Only the first five mismatches of a case are printed, so that a misplaced sprite
                // does not flood the log.
                if (p.at(sx, sy) != expect && ++wrong <= 5) {
                    ADD_FAILURE() << "frame pixel " << u << "," << v << " at " << sx << "," << sy << ": "
                                  << std::hex << p.at(sx, sy) << " instead of " << expect;
                }
                if (rgba & 0xFF) {
                    // The cell's edges, rounded as the picture's pixels are.
                    double ex0 = k.x + (u - s.origin_x) * k.xscale, ex1 = ex0 + k.xscale;
                    // With a negative scale the first edge is the larger one, hence the min and
                    // max. The far edge is exclusive: a cell from 100 to 110 ends at pixel 109,
                    // which is where the - 1 comes from.
                    double ey0 = k.y + (v - s.origin_y) * k.yscale, ey1 = ey0 + k.yscale;
                    want.left = std::min(want.left, static_cast<int>(std::min(ex0, ex1)));
                    want.right = std::max(want.right, static_cast<int>(std::max(ex0, ex1)) - 1);
                    want.top = std::min(want.top, static_cast<int>(std::min(ey0, ey1)));
                    want.bottom = std::max(want.bottom, static_cast<int>(std::max(ey0, ey1)) - 1);
                }
            }
        }
        // Nothing drawn around the visible pixels.
        Box b = ink(p, want.left - 20, want.top - 20, want.right + 21, want.bottom + 21, 0);
        EXPECT_EQ(b.left, want.left);
        EXPECT_EQ(b.right, want.right);
        EXPECT_EQ(b.top, want.top);
        EXPECT_EQ(b.bottom, want.bottom);
    }
}

TEST_F(SdlRender, BlendColourOpacityShaderAndRectangles) {
    engine::Canvas& c = begin(0x0000FF);
    auto white_at = [&](double x, double y, Colour blend, double alpha) {
        engine::SpriteDraw d;
        d.sprite = white_;
        // Scale 4 makes the sprite 32 pixels wide and high, so the probes 10 pixels in from its
        // corner are well inside it.
        d.x = x, d.y = y, d.blend = blend, d.alpha = alpha, d.xscale = d.yscale = 4;
        c.sprite(d);
    };
    white_at(100, 100, 0xFF8000, 1);    // blended: white times the colour
    white_at(200, 100, 0xFFFFFF, 0.5);  // half over blue
    // Half green over blue leaves about 127.5 in both green and blue, so 0x008080 is expected
    // within the tolerance.
    white_at(300, 100, 0x00FF00, 0.5);
    c.fill_rect(420, 120, 400, 100, 0xFFFFFF, 1);  // corners in the other order
    c.fill_rect(500, 100, 520, 120, 0xFF0000, 0.5);
    // The shader is a state of the canvas: it affects the sprite and the rectangle drawn until it
    // is switched off, and the white rectangle at 800 proves that it ends there.
    c.set_shader(true);
    white_at(600, 100, 0xFFFFFF, 1);
    c.fill_rect(700, 100, 720, 120, 0xFFFFFF, 1);
    c.set_shader(false);
    c.fill_rect(800, 100, 820, 120, 0xFFFFFF, 1);
    c.end_frame();
    Picture p = shot();
    EXPECT_TRUE(near(p.at(110, 110), 0xFF8000)) << std::hex << p.at(110, 110);
    EXPECT_TRUE(near(p.at(210, 110), 0x8080FF)) << std::hex << p.at(210, 110);
    EXPECT_TRUE(near(p.at(310, 110), 0x008080)) << std::hex << p.at(310, 110);
    EXPECT_EQ(p.at(400, 100), 0xFFFFFFu);
    EXPECT_EQ(p.at(419, 119), 0xFFFFFFu);
    EXPECT_EQ(p.at(420, 110), 0x0000FFu);  // the far corner is the edge, not a pixel of the rectangle
    EXPECT_EQ(p.at(410, 120), 0x0000FFu);
    EXPECT_TRUE(near(p.at(510, 110), 0x80007F)) << std::hex << p.at(510, 110);
    // White under the shader comes out as the shader's own colour, so the expected value is built
    // from the canvas's constants and follows them if they change.
    uint32_t tint = (uint32_t{sdl::kShaderRed} << 16) | (uint32_t{sdl::kShaderGreen} << 8) | sdl::kShaderBlue;
    EXPECT_TRUE(near(p.at(610, 110), tint)) << std::hex << p.at(610, 110);
    EXPECT_TRUE(near(p.at(710, 110), tint)) << std::hex << p.at(710, 110);
    EXPECT_EQ(p.at(810, 110), 0xFFFFFFu);
}

// The background colour waits under solid pictures that cover its whole height, side by side, and
// shows wherever they leave it, under whatever else is drawn, as if it had been filled first.
TEST_F(SdlRender, TheBackgroundColourShowsWhereverSolidPicturesLeaveIt) {
    struct Strip {
        double x, y, width, height, alpha;
    };
    struct Case {
        const char* what;
        std::vector<Strip> strips;  // white, drawn in this order over blue
    };
    const Case cases[] = {
        {"side by side over the whole view", {{0, 0, 600, 720, 1}, {600, 0, 600, 720, 1}}},
        {"the left half, then see-through over the right", {{0, 0, 600, 720, 1}, {600, 0, 600, 720, 0.5}}},
        {"apart: the gap keeps the colour", {{0, 0, 304, 720, 1}, {600, 0, 304, 720, 1}}},
        {"short of the top", {{0, 8, 1200, 712, 1}}},
        {"see-through first", {{0, 0, 304, 720, 0.5}, {304, 0, 896, 720, 1}}},
    };
    for (const Case& k : cases) {
        // Every case draws on the same front end, so a background still waiting from one frame
        // must not show in the next.
        engine::Canvas& c = begin(0x0000FF);
        // What the picture should be along a row at the top and one in the middle.
        std::vector<uint32_t> want_top(1200, 0x0000FF), want_mid(1200, 0x0000FF);
        for (const Strip& st : k.strips) {
            engine::SpriteDraw d;
            d.sprite = white_;
            d.x = st.x, d.y = st.y, d.xscale = st.width / 8, d.yscale = st.height / 8, d.alpha = st.alpha;
            c.sprite(d);
            // The strips lie over the blue alone: white, or half white over blue.
            const uint32_t over = st.alpha == 1 ? 0xFFFFFF : 0x8080FF;
            for (int x = static_cast<int>(st.x); x < static_cast<int>(st.x + st.width); ++x) {
                want_mid[static_cast<size_t>(x)] = over;
                // The top row is sampled at y 2, which a strip starting at 0 covers and the one
                // starting at 8 does not. That case must stay blue on top and turn white in the
                // middle.
                if (st.y <= 0) want_top[static_cast<size_t>(x)] = over;
            }
        }
        Picture p = shot();
        ASSERT_EQ(p.w, 1200) << k.what;
        // Samples at 2, 52, 102 and so on miss the strips' edges but come close to them: 302 is
        // just inside a strip ending at 304, and 602 just inside one starting at 600.
        for (int x = 2; x < 1200; x += 50) {
            EXPECT_TRUE(near(p.at(x, 2), want_top[static_cast<size_t>(x)])) << k.what << " at " << x << ", 2";
            EXPECT_TRUE(near(p.at(x, 400), want_mid[static_cast<size_t>(x)]))
                << k.what << " at " << x << ", 400";
        }
    }
}

TEST_F(SdlRender, CameraMovesRoomDrawingButNotTheScreenLayer) {
    engine::Canvas& c = fe_->canvas();
    c.begin_frame(1000, 500, 1200, 720);
    c.set_camera(1000, 500);
    // With the camera at (1000, 500), room coordinates lose that much on their way to the screen,
    // so this rectangle covers exactly the whole picture.
    c.fill_rect(1000, 500, 2200, 1220, 0x000000, 1);
    c.fill_rect(1010, 510, 1020, 520, 0xFF0000, 1);
    engine::SpriteDraw d;
    d.sprite = corners_;
    d.x = 1101, d.y = 601;  // the origin pixel, (1, 1), is grey and lands at (101, 101)
    c.sprite(d);
    // From here on coordinates are screen coordinates. Under the room's camera the green rectangle
    // at x 10 would land at -990, out of sight.
    c.set_camera(0, 0);
    c.fill_rect(10, 30, 20, 40, 0x00FF00, 1);
    c.end_frame();
    Picture p = shot();
    EXPECT_EQ(p.at(10, 10), 0xFF0000u);
    EXPECT_EQ(p.at(19, 19), 0xFF0000u);
    EXPECT_EQ(p.at(20, 20), 0x000000u);
    // The red corner is one pixel up and left of the origin pixel, and the yellow one two pixels
    // down and right of it, at (103, 103).
    EXPECT_EQ(p.at(100, 100), 0xFF0000u);
    EXPECT_EQ(p.at(101, 101), 0x808080u);
    EXPECT_EQ(p.at(103, 103), 0xFFFF00u);
    EXPECT_EQ(p.at(15, 35), 0x00FF00u);
}

TEST_F(SdlRender, TextSitsWhereItsAlignmentSays) {
    engine::Canvas& c = begin();
    auto say = [&](std::string_view s, double x, double y, engine::HAlign h, engine::VAlign v,
                   engine::Font f = engine::Font::impact) {
        engine::TextDraw d;
        d.font = f;
        d.x = x, d.y = y, d.halign = h, d.valign = v, d.colour = 0xFFFF00;
        c.text(d, s);
    };
    using engine::HAlign;
    using engine::VAlign;
    say("Score:123", 100, 50, HAlign::left, VAlign::top);
    say("Score:123", 600, 300, HAlign::centre, VAlign::middle);
    say("Score:123", 1100, 700, HAlign::right, VAlign::bottom);
    say("AB", 100, 450, HAlign::left, VAlign::top);
    say("AB#AB", 300, 450, HAlign::left, VAlign::top);
    say("AB", 500, 450, HAlign::left, VAlign::top, engine::Font::grobold);
    c.end_frame();
    Picture p = shot();

    // Each search region holds just one of the texts, so its box measures that text alone.
    Box left_top = ink(p, 0, 0, 400, 200, 0);
    ASSERT_FALSE(left_top.empty());
    EXPECT_GE(left_top.left, 100);
    EXPECT_LE(left_top.left, 104);
    EXPECT_GE(left_top.top, 50);
    EXPECT_LE(left_top.top, 62);
    EXPECT_GT(left_top.right - left_top.left, 80);  // a word, not a speck

    Box middle = ink(p, 350, 200, 850, 400, 0);
    ASSERT_FALSE(middle.empty());
    EXPECT_NEAR((middle.left + middle.right) / 2.0, 600, 3);
    EXPECT_LT(middle.top, 300);
    EXPECT_GT(middle.bottom, 300);
    // Alignment may only move a text: the same words must keep the same width.
    EXPECT_EQ(middle.right - middle.left, left_top.right - left_top.left);

    Box right_bottom = ink(p, 700, 550, 1200, 720, 0);
    ASSERT_FALSE(right_bottom.empty());
    // The anchor at 1100 is the text's far edge, so the last column it may touch is 1099. A few
    // blank pixels before the edge are allowed.
    EXPECT_LE(right_bottom.right, 1099);
    EXPECT_GE(right_bottom.right, 1094);
    EXPECT_LT(right_bottom.bottom, 700);
    EXPECT_GT(right_bottom.bottom, 680);

    // '#' starts a second line under the first, at the same left edge.
    Box one = ink(p, 50, 420, 250, 600, 0), two = ink(p, 250, 420, 450, 600, 0),
        big = ink(p, 450, 420, 700, 600, 0);
    ASSERT_FALSE(one.empty() || two.empty() || big.empty());
    EXPECT_EQ(two.left - 300, one.left - 100);
    EXPECT_EQ(two.top, one.top);
    // Both lines read AB, so the extra height over the single line is the distance between lines.
    // It must exceed the height of one line's ink, or the lines would touch, but stay below twice
    // that.
    int skip = (two.bottom - two.top) - (one.bottom - one.top);
    EXPECT_GT(skip, one.bottom - one.top);
    EXPECT_LT(skip, 2 * (one.bottom - one.top));
    EXPECT_GT(big.bottom - big.top, one.bottom - one.top);  // the title face is the bigger one

    // Glyph edges may be blended with the background, so it is enough that one pixel has the exact
    // text colour.
    bool full_colour = false;
    for (int y = left_top.top; y <= left_top.bottom; ++y) {
        for (int x = left_top.left; x <= left_top.right; ++x) full_colour |= p.at(x, y) == 0xFFFF00;
    }
    EXPECT_TRUE(full_colour);
}

TEST_F(SdlRender, OffscreenHasNoSoundAndDialogsAnswerWithTheirDefault) {
    std::vector<int16_t> samples(735, 0);
    EXPECT_FALSE(fe_->queue_audio(samples));
    engine::RawInput raw;
    // The value is set beforehand to show that poll() clears old input instead of leaving the
    // structure as it was.
    raw.mouse_x = 5;
    EXPECT_TRUE(fe_->poll(raw));
    EXPECT_EQ(raw, engine::RawInput{});

    engine::Dialogs& d = fe_->dialogs();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(d.prompt("On which port should the server listen?", "6510"), "6510");
    // The asynchronous prompt returns an id at once, and its default text is collected later
    // through next_answer() under that id.
    int id = d.prompt_async("Send a chat message:", "hi");
    d.message("Could not start server!");
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("On which port should the server listen?"), std::string::npos);
    EXPECT_NE(out.find("6510"), std::string::npos);
    EXPECT_NE(out.find("Could not start server!"), std::string::npos);
    engine::DialogAnswer a;
    ASSERT_TRUE(d.next_answer(a));
    EXPECT_EQ(a.id, id);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.text, "hi");
    // One answer was queued in all: neither the blocking prompt nor the message leaves anything to
    // collect.
    EXPECT_FALSE(d.next_answer(a));
}

TEST_F(SdlRender, ScreenshotIntoAMissingFolderFailsWithAMessage) {
    // A complete frame is drawn first, so the missing folder is the only thing that can make the
    // screenshot fail.
    begin().end_frame();
    std::string error;
    EXPECT_FALSE(fe_->screenshot(::testing::TempDir() + "no/such/folder/shot.png", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace

#endif  // NR_HAVE_SDL
