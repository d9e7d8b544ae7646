// The sprite text loader: what a well-formed file turns into, the errors a malformed one reports
// (with file and line, never a crash), palettes shared across the files of a folder, and the
// game's own sprite files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sprite_loader.h"

namespace {

using engine::Sprite;
using engine::SpriteBank;
using engine::SpriteLoadState;

// What one call of `load` leaves behind, kept together so that a test can look at the sprites, the
// messages and the result of the same run. `ok` starts false and takes the loader's own answer.
struct Loaded {
    SpriteBank bank;
    std::vector<std::string> errors;
    bool ok = false;
};

// Each call starts from an empty bank and an empty load state, so palettes and sprite names from
// one text never clash with those of the next, and the table tests can use `p` and `a` over and
// over. The name `t.spr` is made up; it is what the messages carry in front of the line number.
Loaded load(const std::string& text) {
    Loaded l;
    SpriteLoadState state;
    l.ok = engine::load_sprite_text(text, "t.spr", l.bank, state, l.errors);
    return l;
}

// Pixels lie row after row in one array, and `width` is the scaled width, so x and y are in game
// pixels, not authored ones. In a sprite 6 wide, the pixel at (5, 1) is at index 1 * 6 + 5 = 11.
// The caller keeps frame, x and y within the sprite.
uint32_t pixel(const Sprite& s, int frame, int x, int y) {
    return s.frames[static_cast<size_t>(frame)].pixels[static_cast<size_t>(y * s.width + x)];
}

// One message to a line, for printing beside a failed check; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& errors) {
    std::string out;
    for (const auto& e : errors) out += e + "\n";
    return out;
}

// Size, origin and mask are written in authored pixels and come out multiplied by the scale of 2:
// the size 3 2 becomes 6 by 4, the origin 1.5 2 becomes 3, 4, and the mask 1 0 3 2 becomes 2 0 6
// 4. A half authored pixel in the origin is allowed.
TEST(SpriteLoader, ScalesPixelsOriginAndMaskByTheSpriteScale) {
    Loaded l = load(R"(
palette p
  . transparent
  r ff0000
  g 00ff0080   # half-transparent green
end
sprite thing
number 7
size 3 2
scale 2
origin 1.5 2
mask 1 0 3 2
use p
frame
r.g
.rr
end
frame
ggg
...
end
endsprite
)");
    // An assertion, not an expectation: the lookups below need a sprite that did load, and the
    // messages say why it did not.
    ASSERT_TRUE(l.ok) << joined(l.errors);
    // The bank finds a sprite by its number as well as by its name, and both ways must lead to the
    // same id.
    ASSERT_EQ(l.bank.find_number(7), l.bank.find("thing"));
    const Sprite& s = l.bank.get(l.bank.find("thing"));
    EXPECT_EQ(s.number, 7);
    EXPECT_EQ(s.width, 6);
    EXPECT_EQ(s.height, 4);
    EXPECT_DOUBLE_EQ(s.origin_x, 3);
    EXPECT_DOUBLE_EQ(s.origin_y, 4);
    EXPECT_DOUBLE_EQ(s.mask.left, 2);
    EXPECT_DOUBLE_EQ(s.mask.top, 0);
    // The right and bottom of a mask are edges, one past the last pixel covered, so a mask that
    // reaches the side of the picture has `right` equal to the width: 3 * 2 = 6.
    EXPECT_DOUBLE_EQ(s.mask.right, 6);
    EXPECT_DOUBLE_EQ(s.mask.bottom, 4);
    ASSERT_EQ(s.frame_count(), 2);
    ASSERT_EQ(s.frames[0].pixels.size(), 24u);
    // each authored pixel is a 2x2 block
    const char* expect[4] = {"rr..gg", "rr..gg", "..rrrr", "..rrrr"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            char c = expect[y][x];
            // A colour is held as red, green, blue and alpha from the highest byte down. Six
            // digits get full alpha, so ff0000 becomes FF0000FF; eight digits bring their own, so
            // 00ff0080 stays as written; a transparent character is all zero.
            uint32_t want = c == 'r' ? 0xFF0000FFu : c == 'g' ? 0x00FF0080u : 0u;
            EXPECT_EQ(pixel(s, 0, x, y), want) << x << "," << y;
        }
    // Scaled rows 0 and 1 come from the first authored row, 2 and 3 from the second. The two
    // checks stand on either side of that border in the last column: `g` above it, nothing below.
    // They also show that the second frame has pixels of its own.
    EXPECT_EQ(pixel(s, 1, 5, 1), 0x00FF0080u);
    EXPECT_EQ(pixel(s, 1, 5, 2), 0u);
}

// The loader notes what shows of each frame as it scales the art up, so the front end never scans
// the pixels: the same box and opacity as a look at every scaled pixel finds.
TEST(SpriteLoader, EachFrameKnowsTheBoxOfWhatShowsAndWhetherItIsOpaque) {
    // The shape is the expected box in scaled pixels, as x, y, width and height, followed by
    // whether the whole frame is opaque.
    struct Case {
        const char* rows;  // three rows of four, at scale 3
        engine::FrameShape shape;
    };
    // In the third case the lone `r` is at column 1, row 1, so at scale 3 its box starts at 3, 3
    // and is 3 by 3. In the fourth, two opposite corners stretch the box over the whole 12 by 9
    // frame although most of it is empty, which is why a full box alone does not make a frame
    // opaque. A frame with nothing to show has a box of zeros.
    const Case cases[] = {
        {"rrrr rrrr rrrr", {0, 0, 12, 9, true}},
        {"rrrr rrgr rrrr", {0, 0, 12, 9, false}},  // half-transparent inside: not opaque
        {".... .r.. ....", {3, 3, 3, 3, false}},
        {"...g .... r...", {0, 0, 12, 9, false}},
        {".... .... ...r", {9, 6, 3, 3, false}},
        {".... .... ....", {0, 0, 0, 0, false}},
    };
    for (const Case& c : cases) {
        std::string rows = c.rows;
        // The table separates rows with spaces to keep each case on one line; the loader wants
        // them on lines of their own.
        for (char& ch : rows) ch = ch == ' ' ? '\n' : ch;
        Loaded l = load(
            "palette p\n . transparent\n r ff0000\n g 00ff0080\nend\nsprite s\nsize 4 3\nscale 3\n"
            "use p\nframe\n" +
            rows + "\nend\nendsprite\n");
        ASSERT_TRUE(l.ok) << joined(l.errors);
        const Sprite& s = l.bank.get(l.bank.find("s"));
        const engine::SpriteFrame& f = s.frames[0];
        // Only the pixels are copied, so this frame lacks what the loader noted and `shape_of` has
        // to find the answer from the pixels.
        engine::SpriteFrame unmeasured;  // a frame made in code: its shape is worked out
        unmeasured.pixels = f.pixels;
        // Both frames go through the same checks, so the noted shape and the worked-out one cannot
        // drift apart. The cast gives both pointers one type, without which the braced list would
        // not compile.
        for (const engine::SpriteFrame* frame : {&f, static_cast<const engine::SpriteFrame*>(&unmeasured)}) {
            const engine::FrameShape got = engine::shape_of(*frame, s.width, s.height);
            EXPECT_EQ(got.x, c.shape.x) << c.rows;
            EXPECT_EQ(got.y, c.shape.y) << c.rows;
            EXPECT_EQ(got.w, c.shape.w) << c.rows;
            EXPECT_EQ(got.h, c.shape.h) << c.rows;
            EXPECT_EQ(got.opaque, c.shape.opaque) << c.rows;
        }
    }
}

// Spaces, tabs, comments and the carriage return must be gone before a line is read. Otherwise
// `end` with a carriage return would not be the keyword, and the indented row `x.` with its
// comment would be measured as longer than the two characters that the size asks for.
TEST(SpriteLoader, ReadsCommentsIndentationAndWindowsLineEndings) {
    Loaded l = load(
        "# header\r\n\r\n   palette p   # named\r\n\t. transparent\r\n  x 102030\r\nend\r\n"
        "sprite a   # one\r\n  size 2 1\r\n  use p\r\n  frame\r\n    x.   # a row\r\n  end\r\nendsprite\r\n");
    ASSERT_TRUE(l.ok) << joined(l.errors);
    const Sprite& s = l.bank.get(l.bank.find("a"));
    EXPECT_EQ(pixel(s, 0, 0, 0), 0x102030FFu);
    EXPECT_EQ(pixel(s, 0, 1, 0), 0u);
}

// Two sprites cover what may be left out: `pure_mask` has no number, origin or frames, and `whole`
// has no scale or mask. The palettes overlap on purpose, so that each of the characters a, b and c
// shows one step of the lookup order.
TEST(SpriteLoader, DefaultsAndPaletteLookupOrder) {
    Loaded l = load(R"(
palette one
  a 111111
  b 222222
end
palette two
  b 333333
  c 444444
end
sprite pure_mask
size 4 6
scale 3
mask 1 2 3 6
endsprite
sprite whole
size 2 2
use two one
palette
  a aaaaaa
end
frame
ab
cc
end
endsprite
)");
    ASSERT_TRUE(l.ok) << joined(l.errors);
    const Sprite& m = l.bank.get(l.bank.find("pure_mask"));
    EXPECT_EQ(m.frame_count(), 0);
    // A sprite that gives no number carries -1; the loader refuses a negative number in a file, so
    // the two cannot be confused.
    EXPECT_EQ(m.number, -1);
    EXPECT_EQ(m.width, 12);
    // The mask is scaled even where there is no picture: left 1 * 3 = 3, and bottom 6 * 3 = 18.
    EXPECT_DOUBLE_EQ(m.mask.left, 3);
    EXPECT_DOUBLE_EQ(m.mask.bottom, 18);
    EXPECT_DOUBLE_EQ(m.origin_x, 0);

    // no scale means 1 and no mask means the whole frame; the sprite's own palette comes first,
    // then the used ones in the order named
    const Sprite& w = l.bank.get(l.bank.find("whole"));
    EXPECT_EQ(w.width, 2);
    EXPECT_DOUBLE_EQ(w.mask.right, 2);
    EXPECT_DOUBLE_EQ(w.mask.bottom, 2);
    // `a` is also in palette `one` as 111111, but the sprite's own aaaaaa wins. `b` is in both
    // used palettes and comes from `two`, which `use two one` names first. `c` is only in `two`.
    EXPECT_EQ(pixel(w, 0, 0, 0), 0xAAAAAAFFu);
    EXPECT_EQ(pixel(w, 0, 1, 0), 0x333333FFu);
    EXPECT_EQ(pixel(w, 0, 0, 1), 0x444444FFu);
}

// One malformed snippet and what must come of it. The line counts from 1 within the snippet, which
// stays true in the loaded text because the good sprite is put after it.
struct Broken {
    const char* what;
    const char* text;
    int line;                    // of the first error
    const char* message;         // part of the first error
    // Many snippets have no sprite `a` at all, and for them the check holds by itself. The
    // duplicate name needs the empty string, because there the first `a` is fine and stays in the
    // bank.
    const char* left_out = "a";  // the sprite the error keeps out of the bank ("" if none)
};

// A sprite that is fine, appended after every broken snippet: it must still load.
constexpr const char* kGoodTail =
    "\nsprite good_tail\nsize 1 1\npalette\n  z 000000\nend\nframe\nz\nend\nendsprite\n";

// A mistake in a single line is reported at that line. One that shows only when a block is
// complete is reported where the block opens: a missing size at the `sprite` line, too few rows at
// the `frame` line, a missing `end` at the `palette` or `frame` line. The size 1024 1024 with
// scale 32 is fine line by line but makes a side of 32768 game pixels, so it too is reported at
// the `sprite` line.
const Broken kBroken[] = {
    {"unknown keyword at the top", "palete p\nend\n", 1, "unknown keyword 'palete'"},
    {"unknown keyword in a sprite", "sprite a\nsize 1 1\nsclae 2\nendsprite\n", 3, "unknown keyword 'sclae'"},
    {"missing size", "sprite a\nmask 0 0 1 1\nendsprite\n", 1, "has no size"},
    {"row too short", "palette p\nx 000000\nend\nsprite a\nsize 3 2\nuse p\nframe\nxxx\nxx\nend\nendsprite\n",
     9, "row is 2 characters long, expected 3"},
    {"too few rows", "palette p\nx 000000\nend\nsprite a\nsize 1 2\nuse p\nframe\nx\nend\nendsprite\n", 7,
     "frame has 1 rows, expected 2"},
    {"character not in the palettes",
     "palette p\nx 000000\nend\nsprite a\nsize 2 1\nuse p\nframe\nxq\nend\nendsprite\n", 8,
     "character 'q' is not in the palettes"},
    {"duplicate sprite name",
     "sprite a\nsize 1 1\nmask 0 0 1 1\nendsprite\nsprite a\nsize 1 1\nmask 0 0 1 1\nendsprite\n", 5,
     "duplicate sprite name 'a' (first defined at t.spr:1)", ""},
    {"duplicate sprite number",
     "sprite first\nnumber 3\nsize 1 1\nmask 0 0 1 1\nendsprite\nsprite a\nnumber 3\nsize 1 1\nmask 0 0 1 "
     "1\nendsprite\n",
     7, "sprite number 3 is already used by 'first'"},
    {"unknown palette", "sprite a\nsize 1 1\nuse nowhere\nmask 0 0 1 1\nendsprite\n", 3,
     "unknown palette 'nowhere'"},
    {"duplicate palette", "palette p\nend\npalette p\nend\n", 3, "duplicate palette 'p'"},
    {"bad colour", "palette p\nx 12345g\nend\n", 2, "bad colour '12345g'"},
    {"short colour", "palette p\nx fff\nend\n", 2, "bad colour 'fff'"},
    {"character defined twice", "palette p\nx 000000\nx ffffff\nend\n", 3, "character 'x' is defined twice"},
    {"entry of two characters", "palette p\nxy 000000\nend\n", 2, "one character and a colour"},
    {"palette without end", "palette p\nx 000000\nsprite fine\nsize 1 1\nmask 0 0 1 1\nendsprite\n", 1,
     "palette 'p' has no 'end'"},
    {"frame without end", "sprite a\nsize 1 1\nframe\nendsprite\n", 3, "frame has no 'end'"},
    {"sprite without endsprite", "sprite a\nsize 1 1\nmask 0 0 1 1\n", 1, "sprite 'a' has no 'endsprite'"},
    {"sprite inside a sprite",
     "sprite a\nsize 1 1\nmask 0 0 1 1\nsprite b\nsize 1 1\nmask 0 0 1 1\nendsprite\n", 1,
     "sprite 'a' has no 'endsprite'"},
    {"end outside a block", "end\n", 1, "'end' outside a palette or frame"},
    {"endsprite outside a sprite", "endsprite\n", 1, "'endsprite' outside a sprite"},
    {"sprite keyword outside a sprite", "size 3 3\n", 1, "'size' outside a sprite"},
    {"sprite without a name", "sprite\nsize 1 1\nendsprite\n", 1, "'sprite' takes one name"},
    {"no frames and no mask", "sprite a\nsize 2 2\nendsprite\n", 1, "has no frames and no mask"},
    {"mask outside the frame", "sprite a\nsize 4 4\nmask 0 0 5 4\nendsprite\n", 3,
     "mask must be a non-empty box"},
    {"empty mask", "sprite a\nsize 4 4\nmask 2 0 2 4\nendsprite\n", 3, "mask must be a non-empty box"},
    {"size not a number", "sprite a\nsize 3 x\nendsprite\n", 2, "'size' takes a width and a height"},
    {"size too large", "sprite a\nsize 100000 2\nendsprite\n", 2, "'size' takes a width and a height"},
    {"zero size", "sprite a\nsize 0 2\nendsprite\n", 2, "'size' takes a width and a height"},
    {"scale not whole", "sprite a\nsize 1 1\nscale 1.5\nmask 0 0 1 1\nendsprite\n", 3,
     "'scale' takes one whole number"},
    {"frame too large in game pixels", "sprite a\nsize 1024 1024\nscale 32\nmask 0 0 1 1\nendsprite\n", 1,
     "too large"},
    {"origin not numbers", "sprite a\nsize 1 1\norigin 1 nan\nmask 0 0 1 1\nendsprite\n", 3,
     "'origin' takes two numbers"},
    {"mask with three numbers", "sprite a\nsize 1 1\nmask 0 0 1\nendsprite\n", 3,
     "'mask' takes four numbers"},
    {"negative number", "sprite a\nnumber -2\nsize 1 1\nmask 0 0 1 1\nendsprite\n", 2,
     "'number' takes one whole number"},
    {"size given twice", "sprite a\nsize 1 1\nsize 1 1\nmask 0 0 1 1\nendsprite\n", 3, "'size' given twice"},
    {"use with no names", "sprite a\nsize 1 1\nuse\nmask 0 0 1 1\nendsprite\n", 3,
     "'use' takes one or more palette names"},
};

// The first error must be the mistake itself, with its line; further errors that follow from it
// are allowed. The sprite appended to each snippet must load even after a block that was never
// closed, so the loader has to find its footing again at the next `sprite` line.
TEST(SpriteLoader, ReportsEachMistakeWithFileAndLineAndKeepsTheRest) {
    for (const Broken& b : kBroken) {
        SCOPED_TRACE(b.what);
        Loaded l = load(std::string(b.text) + kGoodTail);
        EXPECT_FALSE(l.ok);
        ASSERT_FALSE(l.errors.empty());
        const std::string prefix = "t.spr:" + std::to_string(b.line) + ": ";
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the message begins with the prefix.
        EXPECT_EQ(l.errors[0].rfind(prefix, 0), 0u) << l.errors[0];
        EXPECT_NE(l.errors[0].find(b.message), std::string::npos) << l.errors[0];
        EXPECT_NE(l.bank.find("good_tail"), engine::kNoSprite) << joined(l.errors);
        // An empty name means that the case keeps no sprite out, so there is nothing to look up.
        if (*b.left_out) {
            EXPECT_EQ(l.bank.find(b.left_out), engine::kNoSprite) << "a sprite with an error is left out";
        }
    }
}

TEST(SpriteLoader, ReportsEveryErrorOfAFileInOnePass) {
    Loaded l = load(
        "palette p\nx 000000\nend\nsprite a\nsize 2 1\nuse p\nframe\nxq\nend\nendsprite\n"
        "bogus\nsprite b\nsize 2 1\nuse p\nframe\nxxx\nend\nendsprite\n");
    ASSERT_EQ(l.errors.size(), 3u) << joined(l.errors);
    EXPECT_EQ(l.errors[0].rfind("t.spr:8: ", 0), 0u);
    EXPECT_EQ(l.errors[1].rfind("t.spr:11: ", 0), 0u);
    EXPECT_EQ(l.errors[2].rfind("t.spr:16: ", 0), 0u);
}

// Every prefix of a valid file and a run of byte-level mutations of it: the loader must never
// crash, and everything it says must be in the "FILE:LINE: message" form.
TEST(SpriteLoader, SurvivesTruncatedAndMangledInput) {
    const std::string good =
        "palette p\n . transparent\n x 0a0b0c\n y 0a0b0c80\nend\nsprite s\nnumber 1\nsize 3 2\nscale 2\n"
        "origin 1 2\nmask 0 0 3 2\nuse p\nframe\nx.y\nyyx\nend\nendsprite\n";
    // Apart from surviving, each text must keep the result and the messages in step: success
    // exactly when there is no message. A failed assertion in here leaves only this lambda, so the
    // loops go on to the next text.
    auto check = [](const std::string& text) {
        Loaded l = load(text);
        for (const auto& e : l.errors) {
            ASSERT_EQ(e.rfind("t.spr:", 0), 0u) << e;
            // The prefix `t.spr:` is 6 characters long, so the search starts after its colon and
            // finds the one that closes the line number.
            ASSERT_NE(e.find(": ", 6), std::string::npos) << e;
        }
        EXPECT_EQ(l.ok, l.errors.empty());
    };
    // From the empty text up to and including the whole file, so the input breaks off once at
    // every byte: inside keywords, numbers, colours and rows.
    for (size_t n = 0; n <= good.size(); ++n) check(good.substr(0, n));
    // Bytes with a meaning to the format, such as a line break, the comment sign and a minus,
    // along with a zero byte and one outside ASCII. The text travels as a `std::string`, so a zero
    // byte does not cut it short.
    const char noise[] = {'\n', ' ', '#', 'x', '9', '\0', '\xff', 'e', '-'};
    // A fixed start makes every run produce the same 2000 texts, so a failure can be repeated. The
    // unsigned arithmetic below wraps around, which the language defines.
    uint32_t seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        std::string text = good;
        // Three changes to a fresh copy of the good text. Nothing is ever removed, so the text is
        // never empty and the remainder by its size is always defined.
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1664525u + 1013904223u;
            size_t at = (seed >> 8) % text.size();
            char c = noise[(seed >> 4) % sizeof(noise)];
            // Multiplier and increment are both odd, so the lowest bit flips at every step and
            // overwriting alternates with inserting. Overwriting keeps the length but can destroy
            // a line break; inserting shifts all that follows.
            if (seed & 1)
                text[at] = c;
            else
                text.insert(at, 1, c);
        }
        check(text);
    }
}

// Gives each test an empty folder to write sprite files into, removed again afterwards.
class SpriteLoaderDir : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own name is part of the path, so the tests of this fixture do not meet in one
        // folder. It is cleared first because a run that was cut short may have left files, and
        // the folder loader would read those too.
        dir_ =
            std::filesystem::path(testing::TempDir()) /
            ("sprite_loader_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a loader opens the file.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    std::filesystem::path dir_;
};

// This file and the next depend on each other: the palette takes three lines, and the sprite uses
// it on its own third line. The line numbers expected below count on that.
constexpr const char* kPaletteFile = "palette shared\n  k 123456\nend\n";
constexpr const char* kSpriteFile = "sprite dot\nsize 1 1\nuse shared\nframe\nk\nend\nendsprite\n";

// The sprite file is written first but sorts last, so the test passes only if the folder is read
// in order of names and the palettes are carried along. The text file holds no valid keyword and
// would raise an error if it were read.
TEST_F(SpriteLoaderDir, PalettesCarryToLaterFilesInNameOrder) {
    write("10_sprites.spr", kSpriteFile);
    write("00_palettes.spr", kPaletteFile);
    write("notes.txt", "not a sprite file");
    SpriteBank bank;
    std::vector<std::string> errors;
    ASSERT_TRUE(engine::load_sprite_dir(dir_, bank, errors)) << joined(errors);
    EXPECT_EQ(bank.size(), 1);
    EXPECT_EQ(pixel(bank.get(bank.find("dot")), 0, 0, 0), 0x123456FFu);

    // one file loaded alone knows only its own palettes
    SpriteBank alone;
    errors.clear();
    EXPECT_FALSE(engine::load_sprite_file(dir_ / "10_sprites.spr", alone, errors));
    ASSERT_EQ(errors.size(), 1u);
    // The message starts with the path as it was given, not just the file name, and points at the
    // `use` line.
    EXPECT_EQ(errors[0], (dir_ / "10_sprites.spr").string() + ":3: unknown palette 'shared'");
}

// The first file fails because its palette comes only with the second. The third repeats both. Its
// `use shared` brings no further message, since the palette from the second file is still known,
// which leaves three in all.
TEST_F(SpriteLoaderDir, APaletteIsUnknownToFilesBeforeItAndClashesAcrossFilesAreReported) {
    write("a_sprites.spr", kSpriteFile);
    write("b_palettes.spr", kPaletteFile);
    write("c_again.spr", kPaletteFile + std::string(kSpriteFile));
    SpriteBank bank;
    std::vector<std::string> errors;
    EXPECT_FALSE(engine::load_sprite_dir(dir_, bank, errors));
    ASSERT_EQ(errors.size(), 3u) << joined(errors);
    EXPECT_NE(errors[0].find("a_sprites.spr:3: unknown palette 'shared'"), std::string::npos);
    EXPECT_NE(errors[1].find("c_again.spr:1: duplicate palette 'shared' (first defined at "),
              std::string::npos);
    EXPECT_NE(errors[2].find("c_again.spr:4: duplicate sprite name 'dot'"), std::string::npos);
}

// The third call hands a folder to the function that reads a single file. The loaders add to the
// list they are given instead of clearing it, so three calls leave three messages.
TEST_F(SpriteLoaderDir, MissingFolderOrFileIsAnError) {
    SpriteBank bank;
    std::vector<std::string> errors;
    EXPECT_FALSE(engine::load_sprite_dir(dir_ / "nope", bank, errors));
    EXPECT_FALSE(engine::load_sprite_file(dir_ / "nope.spr", bank, errors));
    EXPECT_FALSE(engine::load_sprite_file(dir_, bank, errors));
    EXPECT_EQ(errors.size(), 3u);
    EXPECT_EQ(bank.size(), 0);
}

// ---- the game's own sprite files ------------------------------------------------------------

class GameSprites : public ::testing::Test {
protected:
    // The folder is loaded once for the whole suite, and the tests only read what it gave. A
    // failed load is not reported here: the result and the messages are kept for the test that
    // checks them, and the others still run on whatever sprites did load.
    static void SetUpTestSuite() {
        bank_ = new SpriteBank;
        std::vector<std::string> errors;
        ok_ = engine::load_sprite_dir(NR_ASSET_DIR "/sprites", *bank_, errors);
        errors_ = new std::string(joined(errors));
    }
    static void TearDownTestSuite() {
        delete bank_;
        delete errors_;
    }
    // Turns a missing name into a null pointer, so that a test can stop with a plain assertion.
    // The sprite belongs to the shared bank and must not be kept beyond the suite.
    const Sprite* get(const char* name) {
        engine::SpriteId id = bank_->find(name);
        return id == engine::kNoSprite ? nullptr : &bank_->get(id);
    }
    static SpriteBank* bank_;
    static std::string* errors_;
    static bool ok_;
};
SpriteBank* GameSprites::bank_ = nullptr;
std::string* GameSprites::errors_ = nullptr;
bool GameSprites::ok_ = false;

// True for a pixel that shows at all, half-transparent ones included: 0x00FF0080 counts. This is
// looser than the `opaque` of a frame's shape, which a single half-transparent pixel makes false.
bool opaque(uint32_t p) { return (p & 0xFF) != 0; }

TEST_F(GameSprites, AllFilesLoadWithoutErrors) { EXPECT_TRUE(ok_) << *errors_; }

TEST_F(GameSprites, CharactersHaveTheirNumbersFramesAndStandOnTheirOrigin) {
    struct Want {
        const char* name;
        int number, min_frames, max_frames;
        bool grounded;
    };
    // Where the least and the greatest number of frames are equal, as for the jumps, the count
    // must be exact. The poses marked false are not held to the bottom row.
    const Want wants[] = {
        {"nerlo_idle", 2, 2, 4, true},  {"nerlo_run", 5, 4, 6, true},   {"nerlo_jump", 6, 3, 3, false},
        {"nerlo_dead", 3, 1, 2, true},  {"rummo_idle", 9, 2, 4, true},  {"rummo_run", 7, 4, 6, true},
        {"rummo_jump", 8, 3, 3, false}, {"rummo_dead", 10, 1, 2, true},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.name);
        const Sprite* s = get(w.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(bank_->find_number(w.number), bank_->find(w.name));
        EXPECT_EQ(s->width, 128);
        EXPECT_EQ(s->height, 128);
        EXPECT_DOUBLE_EQ(s->origin_x, 64);
        // The origin is at the middle of the lower edge. Rows run from 0 to 127, so 128 is the
        // edge just below the last row, and that row is the one searched for a visible pixel.
        EXPECT_DOUBLE_EQ(s->origin_y, 128);
        EXPECT_GE(s->frame_count(), w.min_frames);
        EXPECT_LE(s->frame_count(), w.max_frames);
        for (int f = 0; f < s->frame_count(); ++f) {
            // a standing pose reaches the bottom row, where the origin is; a jumping one may not
            bool touches = false;
            for (int x = 0; x < s->width; ++x) touches = touches || opaque(pixel(*s, f, x, s->height - 1));
            if (w.grounded) {
                EXPECT_TRUE(touches) << "frame " << f;
            }
        }
    }
}

// A sprite that is only a collision box, on the same 128 by 128 canvas and origin as the
// characters. The box runs from 40 to 88, which is 24 to each side of the origin at 64, so it is
// the same seen from the left and the right, and it ends at 128, level with the feet.
TEST_F(GameSprites, PlayerMaskIsABoxAboutTheBody) {
    const Sprite* m = get("mask_player128");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->frame_count(), 0);
    EXPECT_EQ(m->width, 128);
    EXPECT_DOUBLE_EQ(m->origin_x, 64);
    EXPECT_DOUBLE_EQ(m->origin_y, 128);
    EXPECT_DOUBLE_EQ(m->mask.left, 40);
    EXPECT_DOUBLE_EQ(m->mask.right, 88);
    EXPECT_DOUBLE_EQ(m->mask.top, 24);
    EXPECT_DOUBLE_EQ(m->mask.bottom, 128);
}

TEST_F(GameSprites, ScreenElementsHaveTheirSizesAndOrigins) {
    struct Want {
        const char* name;
        int w, h;
        double ox, oy;
        int frames;
    };
    // Most are placed by their top left corner. The controller is placed by its centre, 40 of 80,
    // and `spr_transition2` by its right edge, with its origin at the full width of 32.
    const Want wants[] = {
        {"button_a", 100, 100, 0, 0, 1},     {"button_b", 100, 100, 0, 0, 1},
        {"controller", 80, 80, 40, 40, 1},   {"pause_button", 80, 80, 0, 0, 2},
        {"spr_transition", 32, 32, 0, 0, 1}, {"spr_transition2", 32, 32, 32, 0, 1},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.name);
        const Sprite* s = get(w.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->width, w.w);
        EXPECT_EQ(s->height, w.h);
        EXPECT_DOUBLE_EQ(s->origin_x, w.ox);
        EXPECT_DOUBLE_EQ(s->origin_y, w.oy);
        EXPECT_EQ(s->frame_count(), w.frames);
    }
}

// The wipe edges are stacked every 32 pixels down the screen: they must join the black area
// without a gap and join each other without a seam.
TEST_F(GameSprites, WipeEdgesTouchTheBlackAreaAndTileDownTheScreen) {
    for (const char* name : {"spr_transition", "spr_transition2"}) {
        SCOPED_TRACE(name);
        const Sprite* s = get(name);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->frame_count(), 1);
        // The black area lies on the side of the origin: column 0 for an origin at 0, column 31
        // for one at 32. That column must be solid black from top to bottom.
        const int solid_x = s->origin_x == 0 ? 0 : s->width - 1;
        for (int y = 0; y < s->height; ++y) EXPECT_EQ(pixel(*s, 0, solid_x, y), 0x000000FFu) << y;
        for (int x = 0; x < s->width; ++x) {
            const uint32_t top = pixel(*s, 0, x, 0), bottom = pixel(*s, 0, x, s->height - 1);
            // The bottom row of one copy lies directly above the top row of the next, so both must
            // show in the same columns, or the edge would have a step every 32 pixels.
            EXPECT_EQ(opaque(top), opaque(bottom)) << x;
            if (opaque(top)) {
                EXPECT_EQ(top, 0x000000FFu);
            }
        }
    }
}

// The enemies' sprites carry their catalogue numbers, and enough frames for what their kinds
// do on a given frame: the plant's hide rests on frame 7, the snowman lets go on frame 8 and ends
// on 9, the miner lets go on 3 and ends on 5, the mole's rock leaves on 5, and a dying enemy
// rests on frame 2.
TEST_F(GameSprites, EnemiesHaveTheirNumbersAndTheFramesTheirKindsCountOn) {
    struct Want {
        const char* name;
        int number;  // -1: the sprite goes by name only
        int min_frames;
    };
    // Frames count from 0, so an animation that rests on frame 7 needs at least 8 of them. In the
    // same way `snowman_throw` needs 10 for frame 9, `miner_throw` and `mole_attack` need 6 for
    // frame 5, and a death resting on frame 2 needs 3. More frames are allowed.
    const Want wants[] = {
        {"golem_stand", 63, 1},
        {"golem_walk", 64, 2},
        {"golem_dead", 65, 3},
        {"golem_attack", -1, 6},
        {"beetle_stand", 107, 1},
        {"beetle_walk", 108, 2},
        {"beetle_dead", 110, 3},
        {"beetle_attack", -1, 10},
        {"kong_walk", 58, 2},
        {"kong_dead", 56, 3},
        {"kong_attack", -1, 6},
        {"yeti_stand", -1, 1},
        {"yeti_walk", -1, 2},
        {"yeti_dead", -1, 3},
        {"yeti_attack", -1, 6},
        {"scorpion_stand", 111, 1},
        {"scorpion_walk", 112, 2},
        {"scorpion_attack", -1, 10},
        {"t_rex_stand", 79, 1},
        {"t_rex_walk", 80, 2},
        {"t_rex_dead", 78, 3},
        {"t_rex_attack", -1, 6},
        {"turtle", 52, 2},
        {"turtle_dead", -1, 3},
        {"bee_fly", -1, 2},
        {"bee_attack", -1, 6},
        {"bee_dead", 60, 3},
        {"vulture_fly", -1, 2},
        {"vulture_dead", 51, 3},
        {"pterosautio_fly", -1, 2},
        {"pterosautio_dead", 85, 3},
        {"plant_idle", 87, 1},
        {"plant_attack", -1, 4},
        {"plant_hide", -1, 8},
        {"plant_appear", -1, 4},
        {"spr_plant_dead", 90, 3},
        {"mole_idle", -1, 1},
        {"mole_attack", -1, 6},
        {"mole_dig", -1, 2},
        {"mole_appear", -1, 2},
        {"snowman_idle", 36, 1},
        {"snowman_throw", 37, 10},
        {"snowman_death", -1, 2},
        {"miner_idle", 99, 1},
        {"miner_throw", 101, 6},
        {"miner_death", -1, 2},
        {"alien_fireball", -1, 1},
        {"snowball", -1, 1},
        {"rock", -1, 1},
        {"dinamite", -1, 1},
        {"explosion", -1, 2},
        {"chimney", -1, 1},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.name);
        const Sprite* s = get(w.name);
        ASSERT_NE(s, nullptr);
        if (w.number >= 0) {
            EXPECT_EQ(bank_->find_number(w.number), bank_->find(w.name));
        }
        EXPECT_GE(s->frame_count(), w.min_frames);
    }
}

// A walker swaps between its sprites every frame and an enemy turns into its other forms in
// place: the sprites a walker swaps between must keep one collision box, and every form must stand
// on the same point, or the enemy would jump or catch on walls as its picture changes. The other
// forms' reach is their own.
TEST_F(GameSprites, AnEnemysFormsStandOnOnePointAndItsWalkingSpritesShareAMask) {
    // The first name of each list sets the origin, and where masks are compared also the mask,
    // that the rest are measured against.
    const std::vector<std::vector<const char*>> kinds = {
        {"golem_stand", "golem_walk", "golem_attack"},
        {"beetle_stand", "beetle_walk", "beetle_attack"},
        {"kong_walk", "kong_attack"},
        {"yeti_stand", "yeti_walk", "yeti_attack"},
        {"scorpion_stand", "scorpion_walk", "scorpion_attack"},
        {"t_rex_stand", "t_rex_walk", "t_rex_attack"},
        {"bee_fly", "bee_attack"},
        {"plant_idle", "plant_attack", "plant_hide", "plant_appear"},
        {"mole_idle", "mole_attack", "mole_dig", "mole_appear"},
        {"snowman_idle", "snowman_throw", "snowman_death"},
        {"miner_idle", "miner_throw", "miner_death"},
    };
    for (const auto& forms : kinds) {
        const Sprite* first = get(forms[0]);
        ASSERT_NE(first, nullptr) << forms[0];
        for (const char* name : forms) {
            SCOPED_TRACE(name);
            const Sprite* s = get(name);
            ASSERT_NE(s, nullptr);
            EXPECT_DOUBLE_EQ(s->origin_x, first->origin_x);
            EXPECT_DOUBLE_EQ(s->origin_y, first->origin_y);
            const std::string n = name;
            // Attack and other forms are held to the origin alone. `plant_idle` is named outright
            // because it has neither of the two endings.
            const bool walking = n.ends_with("_stand") || n.ends_with("_walk") || n == "plant_idle";
            if (walking) {
                EXPECT_DOUBLE_EQ(s->mask.left, first->mask.left);
                EXPECT_DOUBLE_EQ(s->mask.right, first->mask.right);
                EXPECT_DOUBLE_EQ(s->mask.top, first->mask.top);
                EXPECT_DOUBLE_EQ(s->mask.bottom, first->mask.bottom);
            }
        }
    }
}

// A walker settles its mask on the ground, so the mask must end where its feet do or it would
// stand sunk into the ground or hovering over it; the mole also looks for ground one pixel below
// its mask. The chimney takes a player whose feet are above the chimney's own y, so its mouth
// must lie above that point.
TEST_F(GameSprites, GroundEnemiesStandOnTheirMasksAndTheChimneysMouthIsAboveItsOrigin) {
    for (const char* name :
         {"golem_walk", "beetle_walk", "kong_walk", "yeti_walk", "scorpion_walk", "t_rex_walk", "turtle",
          "plant_idle", "mole_appear", "snowman_idle", "miner_idle"}) {
        SCOPED_TRACE(name);
        const Sprite* s = get(name);
        ASSERT_NE(s, nullptr);
        // The two checks together put the lower edge of the mask, the origin and the lower edge of
        // the picture on one line. A picture with empty space added below would have to move its
        // origin and mask along with it.
        EXPECT_DOUBLE_EQ(s->mask.bottom, s->origin_y);
        EXPECT_DOUBLE_EQ(s->origin_y, s->height);
    }
    const Sprite* c = get("chimney");
    ASSERT_NE(c, nullptr);
    // Y grows downwards, so a smaller value is higher up: the whole mask must end strictly above
    // the origin.
    EXPECT_LT(c->mask.bottom, c->origin_y);
}

}  // namespace
