/*
 * Turns text into sprite draws and measures it from the same glyph widths, so that a text's box
 * agrees with what is drawn in it. The constructor scans the font sprite once for the width of
 * each glyph, and the later calls just read that table. Measuring and drawing split the text at
 * '#' in the same way and share the width of a line, so a change to the splitting or the spacing
 * has to reach both. Without a usable sprite the font stays unloaded, and both stop early.
 */
#include "engine/pixel_font.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr int kGap = 1;         // font pixels between two glyphs
constexpr int kLineGap = 3;     // font pixels between two lines
constexpr int kSpaceWidth = 3;  // the space has no ink: its width is set here
constexpr double kImpactPixel = 3, kGroboldPixel = 4;

// The lowest byte of the pixel is its alpha, so a faint pixel counts as ink just like a solid one.
bool inked(uint32_t rgba) { return (rgba & 0xFF) != 0; }

// The second and later bytes of a UTF-8 character: the font has no glyph for the character, which
// is drawn as one '?' for its first byte.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

PixelFont::PixelFont(const SpriteBank& bank) {
    SpriteId id = bank.find(kSpriteName);
    if (!bank.valid(id)) return;
    const Sprite& s = bank.get(id);
    // The range ' ' to '~' needs 95 frames. With fewer, the loop below would read past the last
    // frame, so the font stays unloaded instead.
    if (s.frame_count() < static_cast<int>(width_.size()) || s.width <= 0) return;
    sprite_ = id;
    cell_height_ = s.height;
    line_height_ = s.height + kLineGap;
    for (size_t i = 0; i < width_.size(); ++i) {
        const SpriteFrame& f = s.frames[i];
        // One past the rightmost inked column. Blank columns on the left count towards the width:
        // ink in columns 2 to 4 gives 5.
        int right = 0;
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x) {
                if (inked(f.pixels[static_cast<size_t>(y * s.width + x)])) right = std::max(right, x + 1);
            }
        }
        width_[i] = right;
    }
    // Has to follow the loop, which measures the blank frame of the space as 0.
    width_[0] = kSpaceWidth;
}

double PixelFont::pixel(const TextDraw& d) {
    return (d.font == Font::grobold ? kGroboldPixel : kImpactPixel) * d.scale;
}

int PixelFont::advance(char c) const {
    // Must agree with the same test in layout, or the '?' drawn would have another character's
    // width.
    if (c < kFirst || c > kLast) c = '?';
    return width_[static_cast<size_t>(c - kFirst)] + kGap;
}

double PixelFont::line_width(std::string_view line, double pixel) const {
    if (!loaded() || line.empty()) return 0;
    int w = 0;
    for (char c : line) {
        if (!continuation(c)) w += advance(c);
    }
    // Each advance ends with a gap, and the last one is taken off: two glyphs 5 wide give 6 + 6 -
    // 1 = 11 font pixels, or 33 screen pixels at 3 each.
    return (w - kGap) * pixel;
}

Rect PixelFont::bounds(const TextDraw& d, std::string_view s) const {
    double px = pixel(d);
    double widest = 0;
    int lines = 0;
    size_t start = 0;
    while (true) {
        size_t end = s.find('#', start);
        std::string_view line = s.substr(start, end == std::string_view::npos ? s.npos : end - start);
        widest = std::max(widest, line_width(line, px));
        ++lines;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (!loaded() || s.empty()) return {d.x, d.y, d.x, d.y};
    // The last line has no gap below it: three lines with cells 10 high take 2 * 13 + 10 = 36 font
    // pixels.
    double height = ((lines - 1) * line_height_ + cell_height_) * px;
    double left = d.x, top = d.y;
    if (d.halign == HAlign::centre) left -= widest / 2;
    if (d.halign == HAlign::right) left -= widest;
    if (d.valign == VAlign::middle) top -= height / 2;
    if (d.valign == VAlign::bottom) top -= height;
    return {left, top, left + widest, top + height};
}

void PixelFont::layout(const TextDraw& d, std::string_view s,
                       const std::function<void(const SpriteDraw&)>& out) const {
    if (!loaded() || s.empty()) return;
    double px = pixel(d);
    Rect box = bounds(d, s);
    SpriteDraw g;
    g.sprite = sprite_;
    g.xscale = g.yscale = px;
    g.blend = d.colour;
    g.alpha = d.alpha;
    double top = box.top;
    size_t start = 0;
    while (true) {
        size_t end = s.find('#', start);
        std::string_view line = s.substr(start, end == std::string_view::npos ? s.npos : end - start);
        double w = line_width(line, px);
        // Lines are centred or set right one by one around d.x, so a short line does not start at
        // the left edge of the box.
        double x = d.halign == HAlign::left ? box.left : d.halign == HAlign::centre ? d.x - w / 2 : d.x - w;
        // Whole screen pixels per glyph keep every glyph's pixels the same size.
        x = std::floor(x + 0.5);
        // `top` itself stays unrounded, so rounding errors do not add up from line to line.
        double y = std::floor(top + 0.5);
        for (char c : line) {
            if (continuation(c)) continue;
            if (c < kFirst || c > kLast) c = '?';
            if (c != ' ') {
                g.frame = c - kFirst;
                g.x = x;
                g.y = y;
                out(g);
            }
            x += advance(c) * px;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
        top += line_height_ * px;
    }
}

}  // namespace engine
