#pragma once
// Reads the game's sprite text files (assets/sprites/*.spr) into a SpriteBank.
//
// A file holds named palettes (`palette NAME` ... `end`, one "character colour" entry a line) and
// sprites (`sprite NAME` ... `endsprite`, with `number`, `size`, `scale`, `origin`, `mask`, `use`,
// an optional palette block of its own and `frame` ... `end` blocks of rows). `#` starts a comment.
// Palettes stay known to every file loaded after the one that defines them, which is why a folder
// is read in name order and the shared palettes live in 00_palettes.spr.
//
// Errors never stop a load: each is reported as "FILE:LINE: message", the sprite it concerns is left
// out, and the rest of the file is still read, so one pass shows every mistake in a file.
#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/sprite.h"

namespace engine {

// The colours (0xRRGGBBAA) that one palette gives to its authoring characters.
struct SpritePalette {
    std::array<uint32_t, 256> colour{};
    std::bitset<256> defined;
};

// What one load carries from file to file: the named palettes, and where each sprite name and
// number was first defined, so that a clash between two files is reported like one within a file.
struct SpriteLoadState {
    struct Named {
        SpritePalette palette;
        std::string where;  // "FILE:LINE" of its definition
    };
    std::unordered_map<std::string, Named> palettes;
    std::unordered_map<std::string, std::string> sprite_names;  // name -> "FILE:LINE"
    std::unordered_map<int, std::string> sprite_numbers;        // number -> sprite name

    // Filling in the frames' pixels (scaled up) is most of a load, and each sprite's is its own: the
    // parser leaves it here, and it is done once the text is read, several sprites at a time. The
    // rows point into the text being read, so it must outlive the job.
    struct PixelJob {
        SpriteId sprite = kNoSprite;
        std::array<uint32_t, 256> colour{};
        int width = 0, height = 0, scale = 1;  // the art's own, before scaling
        std::vector<std::vector<std::string_view>> frames;
    };
    std::vector<PixelJob> pixel_jobs;
};

// Parses one file's text; `file` is the name used in the error messages. Returns true when the text
// had no errors. Sprites without errors are added to the bank even when others fail.
bool load_sprite_text(std::string_view text, const std::string& file, SpriteBank& bank,
                      SpriteLoadState& state, std::vector<std::string>& errors);

// One file, with only its own palettes, or with the palettes of earlier loads sharing `state`.
bool load_sprite_file(const std::filesystem::path& path, SpriteBank& bank, std::vector<std::string>& errors);
bool load_sprite_file(const std::filesystem::path& path, SpriteBank& bank, SpriteLoadState& state,
                      std::vector<std::string>& errors);

// Every *.spr file of a folder (not its subfolders), in name order, palettes carrying across files.
bool load_sprite_dir(const std::filesystem::path& dir, SpriteBank& bank, std::vector<std::string>& errors);

}  // namespace engine
