// Renders every loaded sprite, frame by frame, onto one PNG so the art can be looked over at a glance.
// Not part of the game: built with it as the target contact_sheet, or by tools/art/contact_sheet.sh.
//
//   contact_sheet OUT.png [--dir FOLDER] [--only NAME_PART]... [--zoom Z] [--bg RRGGBB] [--boxes]
//
// Each sprite gets one labelled row. --zoom draws at that factor of game pixels (0.5 shows the small
// player as the game does), --bg replaces the checkerboard with a flat colour, --boxes outlines the
// collision mask in magenta and marks the origin in cyan.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sprite_loader.h"
#include "png_writer.h"

namespace {

// An opaque canvas stored row by row, so pixel (x, y) sits at y * w + x.
struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0xRRGGBBAA, opaque
    Image(int width, int height, uint32_t fill)
        : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    // Lays c over the pixel by c's alpha. Points outside the canvas are dropped, so callers may
    // draw labels and markers past the edge without checking.
    void blend(int x, int y, uint32_t c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint32_t& d = px[static_cast<size_t>(y) * w + x];
        const uint32_t a = c & 0xFF;
        if (a == 0) return;
        // The result starts with full alpha and the loop fills in only blue, green and red, so the
        // canvas stays opaque. With 0x8080C060 over white, a is 96 and red becomes (128 * 96 + 255
        // * 159) / 255 = 207.
        uint32_t out = 0xFF;
        for (int shift = 8; shift <= 24; shift += 8) {
            const uint32_t s = (c >> shift) & 0xFF, t = (d >> shift) & 0xFF;
            out |= ((s * a + t * (255 - a)) / 255) << shift;
        }
        d = out;
    }
};

// A 3x5 font, enough for sprite names.
const char* glyph(char c) {
    // Each glyph is 15 characters, five rows of three from the top, with '1' for ink. Only
    // lower-case letters are listed, so callers must lower the case first.
    static const std::array<std::pair<char, const char*>, 38> font = {{
        {'a', "010101111101101"}, {'b', "110101110101110"}, {'c', "011100100100011"},
        {'d', "110101101101110"}, {'e', "111100110100111"}, {'f', "111100110100100"},
        {'g', "011100101101011"}, {'h', "101101111101101"}, {'i', "111010010010111"},
        {'j', "001001001101010"}, {'k', "101101110101101"}, {'l', "100100100100111"},
        {'m', "101111111101101"}, {'n', "110101101101101"}, {'o', "010101101101010"},
        {'p', "110101110100100"}, {'q', "010101101110011"}, {'r', "110101110101101"},
        {'s', "011100010001110"}, {'t', "111010010010010"}, {'u', "101101101101111"},
        {'v', "101101101101010"}, {'w', "101101111111101"}, {'x', "101101010101101"},
        {'y', "101101010010010"}, {'z', "111001010100111"}, {'0', "111101101101111"},
        {'1', "010110010010111"}, {'2', "110001010100111"}, {'3', "110001010001110"},
        {'4', "101101111001001"}, {'5', "111100110001110"}, {'6', "011100111101111"},
        {'7', "111001010010010"}, {'8', "111101111101111"}, {'9', "111101111001110"},
        {'_', "000000000000111"}, {' ', "000000000000000"},
    }};
    for (const auto& [ch, bits] : font)
        if (ch == c) return bits;
    // A character outside the table shows as a solid block instead of vanishing from the label.
    return "111111111111111";
}

// Draws s with its top left corner at (x, y), each font dot becoming a size by size square.
void text(Image& img, int x, int y, const std::string& s, uint32_t colour, int size) {
    for (char c : s) {
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF, which a plain char may hold.
        const char* bits = glyph(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        for (int gy = 0; gy < 5; ++gy)
            for (int gx = 0; gx < 3; ++gx)
                if (bits[gy * 3 + gx] == '1')
                    for (int k = 0; k < size * size; ++k)
                        img.blend(x + gx * size + k % size, y + gy * size + k / size, colour);
        // Three dots of glyph and one of gap.
        x += 4 * size;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: contact_sheet OUT.png [--dir FOLDER] [--only NAME_PART]... [--zoom Z] [--bg "
                     "RRGGBB] [--boxes]\n");
        return 2;
    }
    std::string out_path = argv[1];
    std::string dir = NR_ASSET_DIR "/sprites";
    std::vector<std::string> only;
    double zoom = 1.0;
    bool flat = false, boxes = false;
    uint32_t bg = 0;
    // An option that needs a value but comes last fails its i + 1 < argc test and falls through to
    // the unknown argument error.
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (a == "--only" && i + 1 < argc)
            only.push_back(argv[++i]);
        else if (a == "--zoom" && i + 1 < argc)
            zoom = std::atof(argv[++i]);
        else if (a == "--bg" && i + 1 < argc) {
            flat = true;
            // Moves RRGGBB up to make room for an opaque alpha byte: FF8000 becomes 0xFF8000FF.
            bg = (static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 16)) << 8) | 0xFF;
        } else if (a == "--boxes")
            boxes = true;
        else {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    // atof gives 0 for text that is no number, and the sampling below divides by zoom.
    if (zoom <= 0) zoom = 1;

    engine::SpriteBank bank;
    std::vector<std::string> errors;
    const auto t0 = std::chrono::steady_clock::now();
    // Load errors don't stop the run: whatever reached the bank is still drawn, and ok decides the
    // exit code at the end.
    const bool ok = engine::load_sprite_dir(dir, bank, errors);
    const auto t1 = std::chrono::steady_clock::now();
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    std::fprintf(stderr, "%d sprites loaded in %.1f ms%s\n", bank.size(),
                 std::chrono::duration<double, std::milli>(t1 - t0).count(), ok ? "" : " (with errors)");

    std::vector<engine::SpriteId> shown;
    for (engine::SpriteId id = 0; id < bank.size(); ++id) {
        const auto& s = bank.get(id);
        // Without --only every sprite is kept; with several, matching one of them is enough.
        bool keep = only.empty();
        for (const auto& o : only) keep = keep || s.name.find(o) != std::string::npos;
        if (keep) shown.push_back(id);
    }

    // The first pass only measures, since the canvas needs its size up front. The drawing pass
    // must use the same cell sizes and steps, or rows would be clipped at the bottom edge.
    const int pad = 8, label_h = 16;
    int width = 200, height = pad;
    for (auto id : shown) {
        const auto& s = bank.get(id);
        // Rounded up so a partly covered last pixel still gets a column: 25 wide at zoom 0.5 gives
        // 13.
        const int fw = std::max(1, static_cast<int>(std::ceil(s.width * zoom)));
        const int fh = std::max(1, static_cast<int>(std::ceil(s.height * zoom)));
        // A sprite without frames still gets one cell, which shows just its outline.
        const int frames = std::max(1, s.frame_count());
        // Three frames of 20 pixels need 8 + 3 * 28 = 92. Label widths are not counted, so a long
        // name can be cut off at the right edge.
        width = std::max(width, pad + frames * (fw + pad));
        height += label_h + fh + pad;
    }
    Image img(width, height, flat ? bg : 0xFFFFFFFF);
    if (!flat)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                img.px[static_cast<size_t>(y) * width + x] = ((x / 8 + y / 8) % 2) ? 0xD8D8D8FF : 0xF0F0F0FF;

    int y = pad;
    for (auto id : shown) {
        const auto& s = bank.get(id);
        const int fw = std::max(1, static_cast<int>(std::ceil(s.width * zoom)));
        const int fh = std::max(1, static_cast<int>(std::ceil(s.height * zoom)));
        std::string label = s.name + (s.number >= 0 ? " " + std::to_string(s.number) : "");
        // Text of size 2 is 10 pixels high, so an offset of 3 centres it in the 16 pixel label
        // strip.
        text(img, pad, y + 3, label, 0x202020FF, 2);
        y += label_h;
        for (int f = 0; f < std::max(1, s.frame_count()); ++f) {
            const int x0 = pad + f * (fw + pad);
            for (int dy = 0; dy < fh; ++dy)
                for (int dx = 0; dx < fw; ++dx) {
                    // Frames are outlined faintly so transparent margins and pure masks show.
                    if (dx == 0 || dy == 0 || dx == fw - 1 || dy == fh - 1)
                        img.blend(x0 + dx, y + dy, 0x8080C060);
                    // The empty cell of a sprite without frames has no pixels to read.
                    if (f >= s.frame_count()) continue;
                    // Takes the source pixel under each sheet pixel: at zoom 2, dx 0 and 1 both
                    // read column 0; at 0.5, dx 2 reads column 4. The min keeps a rounded division
                    // from reading past the last column.
                    const int sx = std::min(s.width - 1, static_cast<int>(dx / zoom));
                    const int sy = std::min(s.height - 1, static_cast<int>(dy / zoom));
                    img.blend(
                        x0 + dx, y + dy,
                        s.frames[static_cast<size_t>(f)].pixels[static_cast<size_t>(sy) * s.width + sx]);
                }
            if (boxes) {
                // The mask's right and bottom are treated as exclusive, hence the - 1: left 4 and
                // right 12 at zoom 2 cover columns 8 to 23, which is 16 pixels.
                const int l = x0 + static_cast<int>(s.mask.left * zoom),
                          r = x0 + static_cast<int>(s.mask.right * zoom) - 1;
                const int t = y + static_cast<int>(s.mask.top * zoom),
                          b = y + static_cast<int>(s.mask.bottom * zoom) - 1;
                // The corners belong to both a horizontal and a vertical line, so they are blended
                // twice and come out slightly stronger.
                for (int xx = l; xx <= r; ++xx) img.blend(xx, t, 0xFF00FFC0), img.blend(xx, b, 0xFF00FFC0);
                for (int yy = t; yy <= b; ++yy) img.blend(l, yy, 0xFF00FFC0), img.blend(r, yy, 0xFF00FFC0);
                const int ox = x0 + static_cast<int>(s.origin_x * zoom),
                          oy = y + static_cast<int>(s.origin_y * zoom);
                // A cross seven pixels wide whatever the zoom. An origin near or beyond the
                // frame's edge can put it in the padding or a neighbouring cell.
                for (int k = -3; k <= 3; ++k)
                    img.blend(ox + k, oy, 0x00C0FFFF), img.blend(ox, oy + k, 0x00C0FFFF);
            }
        }
        y += fh + pad;
    }
    // The canvas is opaque, so the alpha channel is left out.
    if (!art::write_png(out_path, img.w, img.h, img.px, false)) {
        std::fprintf(stderr, "cannot write %s\n", out_path.c_str());
        return 1;
    }
    // Exit code 1 can therefore come with a finished sheet, when some sprites failed to load.
    return ok ? 0 : 1;
}
