/*
 * Parses sprite text into a SpriteBank in two stages. Parser walks the text line by line as a
 * small state machine, gathers one PendingSprite at a time and checks it as a whole when it
 * closes; a sprite that passes goes into the bank with empty frames and leaves a PixelJob in
 * SpriteLoadState. fill_pixels then turns those jobs into scaled pixels on a few threads. Jobs
 * hold views into the source text, so the text has to stay alive and in place until fill_pixels
 * returns. The load functions differ in where the text comes from and how long the shared state
 * lives.
 */
#include "engine/sprite_loader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/files.h"
#include "engine/words.h"

namespace engine {
namespace {

// Generous bounds that no real art reaches; they keep a typo ("size 3232 32") from asking for
// gigabytes of pixels.
constexpr int kMaxAuthoredSide = 1024;
// The scale and the pixel limit work together: both sides and the scale can be in range and the
// sprite still be refused. A 1024x1024 sprite at scale 2 has 2048 * 2048 = 4194304 pixels, exactly
// the limit, and passes; at scale 3 it does not.
constexpr int kMaxScale = 32;
constexpr long long kMaxFramePixels = 1LL << 22;
// A sprite file is art typed by hand: far larger than this is not one.
constexpr size_t kMaxSpriteFileBytes = size_t{64} << 20;
// Filling pixels is memory-bound: more threads than this gain nothing.
constexpr unsigned kMaxFillThreads = 4;

// '\n' is missing because run() has already split on it. '\r' is here so that files with CRLF line
// ends read the same as those with LF.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// Accepts a word only when all of it is a number: "12x" stops from_chars early and gives nullopt,
// as do an empty word, a leading '+' and a value too large for int.
std::optional<int> parse_int(std::string_view s) {
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// from_chars also reads "inf" and "nan", so the isfinite test is needed to keep them out of
// origins and masks, where they would upset the later comparisons and scaling.
std::optional<double> parse_number(std::string_view s) {
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Gives 0xRRGGBBAA. Six digits get a full alpha appended, so "ff8000" becomes 0xFF8000FF, while
// eight digits carry their own. "transparent" is 0, whose alpha of 0 makes fill_frame leave the
// pixel out of the visible box.
std::optional<uint32_t> parse_colour(std::string_view s) {
    if (s == "transparent") return 0u;
    if (s.size() != 6 && s.size() != 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : s) {
        int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    if (s.size() == 6) value = (value << 8) | 0xFFu;
    return value;
}

// A character as it should appear in a message: a space or a byte that would not print is \xNN.
std::string shown(unsigned char c) {
    return c == ' ' ? std::string("\\x20") : engine::shown(std::string(1, static_cast<char>(c)));
}

// "palette", "sprite" and "end" are left out because the callers treat them separately: they mean
// something outside a sprite too.
bool is_sprite_keyword(std::string_view w) {
    return w == "number" || w == "size" || w == "scale" || w == "origin" || w == "mask" || w == "use" ||
           w == "frame" || w == "endsprite";
}

// One frame row as written. The text is a view into the source, and the line number is kept
// because rows are checked only when the sprite closes, long after the line was read.
struct Row {
    int line;
    std::string_view text;
};

struct PendingFrame {
    int line = 0;
    std::vector<Row> rows;
};

// Everything read about the sprite being parsed. Sizes, origin and mask are in the art's own
// pixels; the scale is applied only when finish_sprite builds the final Sprite. Once failed is set
// the sprite will not reach the bank, but its remaining lines are still read for more errors.
struct PendingSprite {
    std::string name;
    int line = 0;
    bool failed = false;
    bool palette_missing = false;  // then its rows are not checked: every character would be "unknown"
    std::optional<int> number;
    // These tell a value that was given from a default. They are set only after the line was
    // accepted, so a bad "size" followed by a good one is not reported as given twice.
    bool has_size = false, has_scale = false, has_origin = false, has_mask = false;
    int width = 0, height = 0, scale = 1;
    double origin_x = 0, origin_y = 0;
    double mask[4] = {0, 0, 0, 0};
    int mask_line = 0;
    // Points at palettes inside state_.palettes. An unordered_map keeps its elements in place when
    // it grows, so the pointers hold while later palettes are added; erasing one during a parse
    // would break them.
    std::vector<const SpritePalette*> uses;
    SpritePalette local;
    std::vector<PendingFrame> frames;
};

// Line-driven state machine for one text. mode_ picks the handler for the next line, and the
// handlers change mode_ as blocks open and close. One instance serves one run, as ok_ and the mode
// are not reset.
class Parser {
public:
    Parser(std::string_view text, const std::string& file, SpriteBank& bank, SpriteLoadState& state,
           std::vector<std::string>& errors)
        : text_(text), file_(file), bank_(bank), state_(state), errors_(errors) {}

    bool run() {
        size_t pos = 0;
        int line_no = 0;
        // The test is <= because a missing final newline sets nl to the text's size and pos to one
        // past it, which ends the loop. For "a\nb" pos goes 0, 2, 4.
        while (pos <= text_.size()) {
            size_t nl = text_.find('\n', pos);
            if (nl == std::string_view::npos) nl = text_.size();
            std::string_view line = text_.substr(pos, nl - pos);
            pos = nl + 1;
            ++line_no;
            // The comment is cut before any handler sees the line, also inside frames and
            // palettes, so '#' can be neither a palette character nor part of a row.
            size_t hash = line.find('#');
            if (hash != std::string_view::npos) line = line.substr(0, hash);
            line = trim(line);
            // Blank lines are dropped in all modes, so they do not count as frame rows, and the
            // handlers can read words[0] without testing for an empty list.
            if (!line.empty()) handle(line_no, line);
        }
        finish_at_end();
        return ok_;
    }

private:
    enum class Mode { top, palette, sprite, frame };

    void error(int line, const std::string& message) {
        errors_.push_back(file_ + ":" + std::to_string(line) + ": " + message);
        ok_ = false;
    }
    // For errors that should cost the current sprite its place in the bank. Plain error() makes
    // the load report failure but leaves the sprite as it is.
    void sprite_error(int line, const std::string& message) {
        error(line, message);
        sprite_.failed = true;
    }
    std::string where(int line) const { return file_ + ":" + std::to_string(line); }

    // Also called again by palette_line and frame_line after they close a block whose 'end' is
    // missing, so that the same line is read once more in the outer mode. They change mode_ first,
    // or the line would come straight back.
    void handle(int line_no, std::string_view line) {
        switch (mode_) {
            case Mode::top: return top_line(line_no, line);
            case Mode::palette: return palette_line(line_no, line);
            case Mode::sprite: return sprite_line(line_no, line);
            case Mode::frame: return frame_line(line_no, line);
        }
    }

    void top_line(int line_no, std::string_view line) {
        auto words = split_words(line);
        std::string_view key = words[0];
        if (key == "palette") {
            if (words.size() != 2) return error(line_no, "'palette' takes one name");
            std::string name(words[1]);
            auto it = state_.palettes.find(name);
            if (it != state_.palettes.end()) {
                error(line_no,
                      "duplicate palette '" + name + "' (first defined at " + it->second.where + ")");
                // Emptied for each duplicate, or characters left from an earlier discarded palette
                // would be reported as defined twice. Sprites that use the name get the first
                // definition.
                discarded_palette_ = SpritePalette{};
                palette_target_ = &discarded_palette_;
            } else {
                // The pointer taken from this reference stays good while other palettes are
                // inserted, since unordered_map does not move its elements.
                auto& named = state_.palettes[name];
                named.where = where(line_no);
                palette_target_ = &named.palette;
            }
            palette_name_ = name;
            palette_line_ = line_no;
            palette_in_sprite_ = false;
            mode_ = Mode::palette;
        } else if (key == "sprite") {
            start_sprite(line_no, words);
        } else if (key == "end") {
            error(line_no, "'end' outside a palette or frame");
        } else if (key == "endsprite") {
            error(line_no, "'endsprite' outside a sprite");
        } else if (is_sprite_keyword(key)) {
            error(line_no, "'" + std::string(key) + "' outside a sprite");
        } else {
            error(line_no, "unknown keyword '" + std::string(key) + "'");
        }
    }

    // Enters sprite mode even when the line is bad, so that the lines up to 'endsprite' are
    // checked as a sprite's rather than each being called misplaced.
    void start_sprite(int line_no, const std::vector<std::string_view>& words) {
        sprite_ = PendingSprite{};
        sprite_.line = line_no;
        mode_ = Mode::sprite;
        if (words.size() != 2) {
            sprite_.name = words.size() > 1 ? std::string(words[1]) : std::string();
            return sprite_error(line_no, "'sprite' takes one name");
        }
        sprite_.name = std::string(words[1]);
        // The name is claimed here, before the body is known to be good, so a second sprite of
        // that name is a duplicate even if the first fails. emplace leaves an existing entry
        // alone, which is why it->second still names the first place.
        auto [it, inserted] = state_.sprite_names.emplace(sprite_.name, where(line_no));
        if (!inserted)
            sprite_error(line_no, "duplicate sprite name '" + sprite_.name + "' (first defined at " +
                                      it->second + ")");
    }

    void palette_line(int line_no, std::string_view line) {
        auto words = split_words(line);
        if (words.size() == 1 && words[0] == "end") {
            mode_ = palette_in_sprite_ ? Mode::sprite : Mode::top;
            return;
        }
        // A keyword here means the palette's `end` was forgotten: say so once and read on as if it
        // had been there, rather than calling every following line a bad entry.
        if (words[0].size() > 1 &&
            (words[0] == "palette" || words[0] == "sprite" || is_sprite_keyword(words[0]))) {
            // Set by hand because the error belongs to the palette's opening line, and sprite_
            // must be marked only when the palette sits inside a sprite. For a top-level palette
            // sprite_ is a leftover from before.
            if (palette_in_sprite_) sprite_.failed = true;
            error(palette_line_, "palette '" + palette_name_ + "' has no 'end'");
            mode_ = palette_in_sprite_ ? Mode::sprite : Mode::top;
            return handle(line_no, line);
        }
        // Reports a bad entry and, for a palette inside a sprite, fails that sprite. The entry is
        // skipped and the palette stays open, so the following entries are still checked.
        auto fail = [&](const std::string& message) {
            if (palette_in_sprite_) sprite_.failed = true;
            error(line_no, message);
        };
        if (words.size() != 2 || words[0].size() != 1)
            return fail("a palette entry is one character and a colour");
        // Converted to unsigned because the value indexes 256-entry tables, and a plain char may
        // be negative for bytes of 0x80 and up.
        auto c = static_cast<unsigned char>(words[0][0]);
        auto colour = parse_colour(words[1]);
        if (!colour)
            return fail("bad colour '" + std::string(words[1]) +
                        "' (expected transparent, RRGGBB or RRGGBBAA)");
        // The first colour is kept. All palette blocks of one sprite fill the same local palette,
        // so a character repeated in a second block counts as defined twice as well.
        if (palette_target_->defined[c])
            return fail("character '" + shown(c) + "' is defined twice in palette '" + palette_name_ + "'");
        palette_target_->defined[c] = true;
        palette_target_->colour[c] = *colour;
    }

    void sprite_line(int line_no, std::string_view line) {
        auto words = split_words(line);
        std::string_view key = words[0];
        const size_t args = words.size() - 1;
        auto wrong_args = [&](const char* usage) {
            sprite_error(line_no, "'" + std::string(key) + "' " + usage);
        };
        // Reports a repeated property and returns whether it was one, so that the caller can leave
        // the first value standing.
        auto twice = [&](bool seen) {
            if (seen)
                sprite_error(line_no,
                             "'" + std::string(key) + "' given twice in sprite '" + sprite_.name + "'");
            return seen;
        };

        if (key == "endsprite") {
            if (args != 0) return wrong_args("takes nothing after it");
            finish_sprite();
            mode_ = Mode::top;
        } else if (key == "frame") {
            if (args != 0) return wrong_args("takes nothing after it");
            sprite_.frames.push_back(PendingFrame{line_no, {}});
            mode_ = Mode::frame;
        } else if (key == "number") {
            if (twice(sprite_.number.has_value())) return;
            std::optional<int> n = args == 1 ? parse_int(words[1]) : std::nullopt;
            if (!n || *n < 0) return wrong_args("takes one whole number, 0 or more");
            // Set before the clash test, so a further 'number' line is reported as given twice
            // even when this one turns out to belong to another sprite.
            sprite_.number = *n;
            auto [it, inserted] = state_.sprite_numbers.emplace(*n, sprite_.name);
            if (!inserted)
                sprite_error(line_no, "sprite number " + std::to_string(*n) + " is already used by '" +
                                          it->second + "'");
        } else if (key == "size") {
            if (twice(sprite_.has_size)) return;
            // With the wrong count of arguments the words are not touched, since words[1] or
            // words[2] might not exist; the empty optional then leads to the same usage message as
            // a bad number.
            std::optional<int> w = args == 2 ? parse_int(words[1]) : std::nullopt;
            std::optional<int> h = args == 2 ? parse_int(words[2]) : std::nullopt;
            if (!w || !h || *w < 1 || *h < 1 || *w > kMaxAuthoredSide || *h > kMaxAuthoredSide)
                return wrong_args("takes a width and a height, 1 to 1024");
            sprite_.has_size = true;
            sprite_.width = *w;
            sprite_.height = *h;
        } else if (key == "scale") {
            if (twice(sprite_.has_scale)) return;
            std::optional<int> s = args == 1 ? parse_int(words[1]) : std::nullopt;
            if (!s || *s < 1 || *s > kMaxScale) return wrong_args("takes one whole number, 1 to 32");
            sprite_.has_scale = true;
            sprite_.scale = *s;
        } else if (key == "origin") {
            if (twice(sprite_.has_origin)) return;
            std::optional<double> x = args == 2 ? parse_number(words[1]) : std::nullopt;
            std::optional<double> y = args == 2 ? parse_number(words[2]) : std::nullopt;
            if (!x || !y) return wrong_args("takes two numbers, x and y");
            sprite_.has_origin = true;
            sprite_.origin_x = *x;
            sprite_.origin_y = *y;
        } else if (key == "mask") {
            if (twice(sprite_.has_mask)) return;
            if (args != 4) return wrong_args("takes four numbers: left top right bottom");
            for (int i = 0; i < 4; ++i) {
                auto v = parse_number(words[static_cast<size_t>(i) + 1]);
                if (!v) return wrong_args("takes four numbers: left top right bottom");
                sprite_.mask[i] = *v;
            }
            sprite_.has_mask = true;
            sprite_.mask_line = line_no;
        } else if (key == "use") {
            if (args == 0) return wrong_args("takes one or more palette names");
            for (size_t i = 1; i < words.size(); ++i) {
                // The palette has to be defined already, earlier in this file or in one loaded
                // before with the same state. Palettes written inside a sprite are not in this map
                // and cannot be used by name elsewhere.
                auto it = state_.palettes.find(std::string(words[i]));
                if (it == state_.palettes.end()) {
                    sprite_error(line_no, "unknown palette '" + std::string(words[i]) + "'");
                    // One unknown name is enough to skip the character check for the whole sprite,
                    // since the missing palette might have defined the characters. Row lengths and
                    // counts are still checked.
                    sprite_.palette_missing = true;
                } else {
                    sprite_.uses.push_back(&it->second.palette);
                }
            }
        } else if (key == "palette") {
            if (args > 1) return wrong_args("takes at most one name");
            // An inner palette needs no name: the one given, or else the sprite's, serves only in
            // error messages.
            palette_target_ = &sprite_.local;
            palette_name_ = args == 1 ? std::string(words[1]) : sprite_.name;
            palette_line_ = line_no;
            palette_in_sprite_ = true;
            mode_ = Mode::palette;
        } else if (key == "sprite") {
            // The previous sprite was never closed; it is dropped and this line starts the next.
            error(sprite_.line, "sprite '" + sprite_.name + "' has no 'endsprite'");
            // Replaces sprite_ outright, so the unclosed one never gets to finish_sprite and the
            // bank.
            start_sprite(line_no, words);
        } else if (key == "end") {
            sprite_error(line_no, "'end' outside a palette or frame");
        } else {
            sprite_error(line_no,
                         "unknown keyword '" + std::string(key) + "' in sprite '" + sprite_.name + "'");
        }
    }

    void frame_line(int line_no, std::string_view line) {
        // Tested before anything about rows, so "end" closes the frame even in a sprite that is 3
        // wide.
        if (line == "end") {
            mode_ = Mode::sprite;
            return;
        }
        // A line that reads like a keyword and cannot be a row (rows hold no spaces and are exactly
        // as wide as the sprite) means the frame's `end` was forgotten.
        auto words = split_words(line);
        // The width settles doubtful lines: "frame" is an ordinary row in a sprite 5 wide, but in
        // one 8 wide it shows that 'end' is missing. When no size has been read yet, a keyword is
        // taken as a keyword.
        const bool could_be_row =
            words.size() == 1 && sprite_.has_size && static_cast<int>(line.size()) == sprite_.width;
        if (!could_be_row && (line == "endsprite" || line == "frame" ||
                              (words.size() > 1 && (words[0] == "sprite" || words[0] == "palette")))) {
            sprite_error(sprite_.frames.back().line, "frame has no 'end'");
            mode_ = Mode::sprite;
            return handle(line_no, line);
        }
        // Stored unchecked, because 'size', 'use' and 'palette' may follow the frame within the
        // sprite. finish_sprite checks the length and the characters.
        sprite_.frames.back().rows.push_back(Row{line_no, line});
    }

    // Closes what is still open from the inside out. Each step drops to the enclosing mode so the
    // next test can report that too: a text ending inside a frame gives one error for the frame
    // and one for its sprite. The open sprite is not added.
    void finish_at_end() {
        if (mode_ == Mode::palette) {
            error(palette_line_, "palette '" + palette_name_ + "' has no 'end'");
            mode_ = palette_in_sprite_ ? Mode::sprite : Mode::top;
        }
        if (mode_ == Mode::frame) {
            error(sprite_.frames.back().line, "frame has no 'end'");
            mode_ = Mode::sprite;
        }
        if (mode_ == Mode::sprite) error(sprite_.line, "sprite '" + sprite_.name + "' has no 'endsprite'");
        mode_ = Mode::top;
    }

    // Checks the sprite as a whole at its 'endsprite' and, if nothing failed, adds it to the bank
    // and queues its pixels. A missing size or an excessive one returns at once, as the later
    // checks depend on it; the rest carry on to report as much as they can.
    void finish_sprite() {
        PendingSprite& s = sprite_;
        if (!s.has_size) return sprite_error(s.line, "sprite '" + s.name + "' has no size");
        const long long side_w = static_cast<long long>(s.width) * s.scale;
        const long long side_h = static_cast<long long>(s.height) * s.scale;
        if (side_w * side_h > kMaxFramePixels)
            return sprite_error(s.line,
                                "sprite '" + s.name + "' is too large at scale " + std::to_string(s.scale));
        if (s.frames.empty() && !s.has_mask)
            sprite_error(s.line, "sprite '" + s.name + "' has no frames and no mask");
        // The box is in unscaled pixels, and its right and bottom edges may equal the frame's
        // size. For a 16x16 sprite "0 0 16 16" passes, while "4 4 4 8" has no width and is
        // refused.
        if (s.has_mask) {
            const double* m = s.mask;
            if (!(m[0] >= 0 && m[1] >= 0 && m[0] < m[2] && m[1] < m[3] && m[2] <= s.width &&
                  m[3] <= s.height))
                sprite_error(s.mask_line, "mask must be a non-empty box inside the " +
                                              std::to_string(s.width) + "x" + std::to_string(s.height) +
                                              " frame");
        }

        // The sprite's own palette is looked in first, then the used ones in the order named.
        SpritePalette lookup = s.local;
        for (const SpritePalette* p : s.uses) {
            for (size_t c = 0; c < 256; ++c) {
                // A colour is taken only for a character that has none yet, so the first palette
                // to define it wins. If the local palette and a used one both define 'a', the
                // local colour stays.
                if (p->defined[c] && !lookup.defined[c]) {
                    lookup.defined[c] = true;
                    lookup.colour[c] = p->colour[c];
                }
            }
        }

        for (const PendingFrame& f : s.frames) {
            if (static_cast<int>(f.rows.size()) != s.height)
                sprite_error(f.line, "frame has " + std::to_string(f.rows.size()) + " rows, expected " +
                                         std::to_string(s.height));
            for (const Row& r : f.rows) {
                if (static_cast<int>(r.text.size()) != s.width) {
                    sprite_error(r.line, "row is " + std::to_string(r.text.size()) +
                                             " characters long, expected " + std::to_string(s.width));
                    // A row of the wrong length gets that one error; its characters are not looked
                    // at.
                    continue;
                }
                for (char ch : r.text) {
                    if (s.palette_missing) break;
                    auto c = static_cast<unsigned char>(ch);
                    if (!lookup.defined[c]) {
                        sprite_error(r.line, "character '" + shown(c) +
                                                 "' is not in the palettes of sprite '" + s.name + "'");
                        // One unknown character a row is enough; without this break a wrong
                        // palette would give an error for each cell.
                        break;
                    }
                }
            }
        }
        // The gate between checking and publishing. Nothing above has touched the bank, so a
        // failed sprite is absent from it, though its name and number remain claimed in the state.
        if (s.failed) return;

        Sprite out;
        out.name = s.name;
        out.number = s.number.value_or(-1);
        // From here on everything is multiplied by the scale. A 16x16 sprite at scale 3 becomes
        // 48x48, and its mask "2 4 14 16" becomes 6, 12, 42, 48. With no mask given, the whole
        // scaled frame is used.
        const int scale = s.scale;
        out.width = s.width * scale;
        out.height = s.height * scale;
        out.origin_x = s.origin_x * scale;
        out.origin_y = s.origin_y * scale;
        if (s.has_mask)
            out.mask = Rect{s.mask[0] * scale, s.mask[1] * scale, s.mask[2] * scale, s.mask[3] * scale};
        else
            out.mask = Rect{0, 0, static_cast<double>(out.width), static_cast<double>(out.height)};
        // The frames exist but are empty until fill_pixels assigns them; their number must match
        // the job's.
        out.frames.resize(s.frames.size());
        SpriteLoadState::PixelJob job;
        job.colour = lookup.colour;
        job.width = s.width;
        job.height = s.height;
        job.scale = scale;
        for (const PendingFrame& f : s.frames) {
            std::vector<std::string_view>& rows = job.frames.emplace_back();
            // Copies views, not characters. They outlive the PendingSprite because they point into
            // the source text.
            for (const Row& r : f.rows) rows.push_back(r.text);
        }
        job.sprite = bank_.add(std::move(out));
        state_.pixel_jobs.push_back(std::move(job));
    }

    std::string_view text_;
    const std::string& file_;
    SpriteBank& bank_;
    SpriteLoadState& state_;
    std::vector<std::string>& errors_;
    bool ok_ = true;

    Mode mode_ = Mode::top;
    PendingSprite sprite_;
    // Where palette entries go: a named palette in the state, the current sprite's local one, or
    // the discarded one. It is set whenever palette mode is entered and read only in that mode.
    SpritePalette* palette_target_ = nullptr;
    SpritePalette discarded_palette_;  // where a duplicate palette's entries go, still checked
    std::string palette_name_;
    int palette_line_ = 0;
    // Tells where the end of the palette leads back to, and whether a bad entry in it also fails
    // the current sprite.
    bool palette_in_sprite_ = false;
};

// One frame's pixels: each character's colour, scaled up, and the box of what shows.
SpriteFrame fill_frame(const SpriteLoadState::PixelJob& job, const std::vector<std::string_view>& rows) {
    // Relies on finish_sprite having checked that there are exactly height rows of width
    // characters. The writes through dst then fill the pixel buffer to its end and no further.
    const int scale = job.scale;
    const auto w = static_cast<size_t>(job.width * scale);
    SpriteFrame frame;
    frame.pixels.resize(w * static_cast<size_t>(job.height * scale));
    uint32_t* dst = frame.pixels.data();
    // The box of what shows and whether all of it is opaque, in the art's own pixels.
    int x0 = job.width, y0 = job.height, x1 = -1, y1 = -1;
    bool opaque = true;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        uint32_t* row_start = dst;
        const std::string_view text = rows[static_cast<size_t>(y)];
        for (int x = 0; x < static_cast<int>(text.size()); ++x) {
            const uint32_t colour = job.colour[static_cast<unsigned char>(text[static_cast<size_t>(x)])];
            std::fill_n(dst, scale, colour);
            dst += scale;
            const uint32_t alpha = colour & 0xFF;
            if (alpha != 0xFF) opaque = false;
            // A half-transparent pixel clears opaque but still counts as visible; only a fully
            // transparent one stays outside the box.
            if (alpha == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        // The loop above wrote one output row, already widened. The other scale - 1 rows are
        // copies of it, and at scale 1 there are none.
        for (int k = 1; k < scale; ++k) {
            std::copy_n(row_start, w, dst);
            dst += w;
        }
    }
    frame.measured = true;
    frame.shape.opaque = opaque && job.width > 0 && job.height > 0;
    // The edges are inclusive, hence the + 1: columns 1 to 3 at scale 2 give a left edge of 2 and
    // a width of (3 - 1 + 1) * 2 = 6. An entirely transparent frame keeps the default box.
    if (x1 >= 0)
        frame.shape = {x0 * scale, y0 * scale, (x1 - x0 + 1) * scale, (y1 - y0 + 1) * scale,
                       frame.shape.opaque};
    return frame;
}

// The pixel jobs left by the parser, on a few threads at once. A sprite defined twice keeps the
// frames of its last definition, as the bank keeps the last.
void fill_pixels(SpriteBank& bank, SpriteLoadState& state) {
    std::vector<const SpriteLoadState::PixelJob*> jobs;
    std::unordered_map<SpriteId, size_t> last;
    for (const auto& job : state.pixel_jobs) {
        // Remembers at which index each sprite's job sits, so a later job for the same sprite
        // replaces it there. This also leaves one job per sprite, so no two threads write the same
        // frames.
        auto [it, fresh] = last.try_emplace(job.sprite, jobs.size());
        if (fresh) {
            jobs.push_back(&job);
        } else {
            jobs[it->second] = &job;
        }
    }
    // Each thread takes every so many jobs, the same ones from run to run: what a thread does, and so
    // the instructions the start costs each thread, does not depend on timing.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxFillThreads);
    auto work = [&](size_t first) {
        // With 4 threads and 10 jobs, thread 1 takes jobs 1, 5 and 9.
        for (size_t i = first; i < jobs.size(); i += threads) {
            const SpriteLoadState::PixelJob& job = *jobs[i];
            std::vector<SpriteFrame>& frames = bank.frames_of(job.sprite);
            for (size_t f = 0; f < job.frames.size() && f < frames.size(); ++f)
                frames[f] = fill_frame(job, job.frames[f]);
        }
    };
    {
        // The calling thread does share 0 itself. Leaving this block joins the helpers, which must
        // happen before the jobs they read are cleared below.
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work, t);
        work(0);
    }
    // The state can be passed to another load, and by then the views in these jobs may point at
    // text that is gone.
    state.pixel_jobs.clear();
}

// Parses without filling pixels. The caller keeps the text unchanged until it has called
// fill_pixels with the same state.
bool parse_sprite_text(std::string_view text, const std::string& file, SpriteBank& bank,
                       SpriteLoadState& state, std::vector<std::string>& errors) {
    return Parser(text, file, bank, state, errors).run();
}

bool read_sprite_file(const std::filesystem::path& path, std::string& text,
                      std::vector<std::string>& errors) {
    if (read_regular_file(path, kMaxSpriteFileBytes, text) != FileRead::ok) {
        errors.push_back(path.string() + ": cannot read the file");
        return false;
    }
    return true;
}

}  // namespace

bool load_sprite_text(std::string_view text, const std::string& file, SpriteBank& bank,
                      SpriteLoadState& state, std::vector<std::string>& errors) {
    const bool ok = parse_sprite_text(text, file, bank, state, errors);
    // Runs after a failed parse too, because the sprites without errors are already in the bank
    // with empty frames.
    fill_pixels(bank, state);
    return ok;
}

bool load_sprite_file(const std::filesystem::path& path, SpriteBank& bank, SpriteLoadState& state,
                      std::vector<std::string>& errors) {
    // Lives until the call below returns, by which time the pixels are filled and nothing refers
    // to it.
    std::string text;
    if (!read_sprite_file(path, text, errors)) return false;
    return load_sprite_text(text, path.string(), bank, state, errors);
}

bool load_sprite_file(const std::filesystem::path& path, SpriteBank& bank, std::vector<std::string>& errors) {
    SpriteLoadState state;
    return load_sprite_file(path, bank, state, errors);
}

bool load_sprite_dir(const std::filesystem::path& dir, SpriteBank& bank, std::vector<std::string>& errors) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    std::filesystem::directory_iterator it(dir, ec), end;
    if (ec) {
        errors.push_back(dir.string() + ": cannot read the folder");
        return false;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        // Kept apart from ec, so that a file whose type cannot be read is just skipped and not
        // taken for a failure of the listing.
        std::error_code type_ec;
        if (it->path().extension() == ".spr" && it->is_regular_file(type_ec)) files.push_back(it->path());
    }
    // A listing that breaks off partway loads nothing, since a missing palette file would bring a
    // flood of misleading errors.
    if (ec) {
        errors.push_back(dir.string() + ": cannot read the folder");
        return false;
    }
    // Directory order is unspecified, so it is fixed here. Names compare as text, not by number:
    // "b10.spr" comes before "b2.spr".
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    // Every file is read before any pixel is filled in, so that all the sprites fill at once.
    SpriteLoadState state;
    // Sized once and not grown afterwards. Growing would move the strings, and a short string
    // keeps its characters inside itself, so the views held by the jobs would dangle.
    std::vector<std::string> texts(files.size());
    bool ok = true;
    for (size_t i = 0; i < files.size(); ++i) {
        // The running result stands last in the chain, so a file is still read and parsed after an
        // earlier one has failed. A file that cannot be read skips only its own parse.
        ok = read_sprite_file(files[i], texts[i], errors) &&
             parse_sprite_text(texts[i], files[i].string(), bank, state, errors) && ok;
    }
    fill_pixels(bank, state);
    return ok;
}

}  // namespace engine
