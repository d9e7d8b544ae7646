/*
 * Builds a room definition from the text of a room file: one command a line, plus maps drawn in
 * characters that stand for entities. A parser object made for a single text fills the caller's
 * room as it goes, looking up kinds, sprites and room code by name. A bad line is reported with
 * its number and reading goes on, so one run can list several mistakes; the result is then false
 * and the room may be partly filled. Order matters for maps: the cell size and the keys have to
 * come before the map that uses them.
 */
#include "engine/room_file.h"

#include <charconv>
#include <cmath>
#include <map>

#include "engine/files.h"
#include "engine/words.h"

namespace engine {

namespace {

// What a room can hold. A room of the largest side needs a grid of 4,098 by 4,098 cells at most,
// and no room more than about a million cells: every level is far below both. Positions outside the
// room are fine, but not so far out that the numbers stop meaning pixels.
constexpr int kMaxRoomSide = 262'144;
// Equal to 65536 by 65536, so a room with the largest side of 262144 may be at most 16384 the
// other way.
constexpr double kMaxRoomArea = 4'294'967'296.0;  // square pixels
constexpr int kMaxCell = 1024;
constexpr double kMaxCoordinate = 16'777'216;
constexpr double kMaxScale = 64;
constexpr double kMaxFrame = 65'536;
constexpr std::size_t kMaxRoomFileBytes = 16u << 20;

bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

bool to_number(std::string_view s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole word must be a number, and a finite one, since from_chars also reads "inf" and
    // "nan".
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool to_int(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool to_colour(std::string_view s, Colour& out) {
    // Without the length test "fff" would be read as 000fff.
    if (s.size() != 6) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
    return ec == std::errc() && p == s.data() + s.size();
}

// A map character's meaning: a placement without a position, and where in the cell it stands.
struct Key {
    // Its x and y stay 0 here; each map cell that uses the key sets them in its own copy.
    Placement p;
    bool at_bottom = false;  // bottom centre of the cell (characters, enemies) instead of top left
};

// Holds references to the caller's tables and error list, so it must not outlive the call that
// made it. line_no is kept here so that fail can name the line from inside any helper.
struct Parser {
    std::string_view file;
    const KindTable& kinds;
    const SpriteBank& sprites;
    const RoomCodeLookup& codes;
    std::vector<std::string>& errors;
    int line_no = 0;

    // Returns false on purpose, so a caller can report and give up, or clear its `ok`, in one
    // statement.
    bool fail(const std::string& msg) {
        errors.push_back(std::string(file) + ":" + std::to_string(line_no) + ": " + msg);
        return false;
    }

    // Reads `name=value` properties after a kind into `p`.
    bool properties(const std::vector<std::string_view>& w, size_t from, Placement& p, bool* at_bottom) {
        // Stops at the first bad property; those before it have already been stored in `p`.
        for (size_t i = from; i < w.size(); ++i) {
            auto eq = w[i].find('=');
            if (eq == std::string_view::npos) return fail("expected name=value, got \"" + shown(w[i]) + "\"");
            std::string_view name = w[i].substr(0, eq), value = w[i].substr(eq + 1);
            double num = 0;
            if (name == "sprite") {
                p.sprite = sprites.find(value);
                if (p.sprite == kNoSprite) return fail("unknown sprite \"" + shown(value) + "\"");
            } else if (name == "id") {
                p.ident = std::string(value);
            } else if (name == "at" && at_bottom) {
                // Only a key passes at_bottom. For a place line it is null, and "at" ends up as an
                // unknown property.
                if (value != "bottom" && value != "topleft") return fail("at= must be bottom or topleft");
                *at_bottom = value == "bottom";
            } else if (name == "depth") {
                if (!to_int(value, p.depth)) return fail("depth must be a whole number");
                // Needed to tell depth=0 from no depth given.
                p.has_depth = true;
            } else if (name == "xscale" || name == "yscale" || name == "scale" || name == "frame") {
                if (!to_number(value, num)) return fail(std::string(name) + " must be a number");
                if (name == "frame" && !within(num, 0, kMaxFrame))
                    return fail("frame must be from 0 to 65536");
                if (name != "frame" && !within(num, -kMaxScale, kMaxScale))
                    return fail(std::string(name) + " must be from -64 to 64");
                // "scale" sets both directions, and of two settings the later wins: "scale=2
                // yscale=1" gives 2 across and 1 down. Negative values are accepted.
                if (name == "xscale" || name == "scale") p.xscale = num;
                if (name == "yscale" || name == "scale") p.yscale = num;
                if (name == "frame") p.image_index = num;
            } else {
                return fail("unknown property \"" + shown(name) + "\"");
            }
        }
        return true;
    }

    bool kind_of(std::string_view name, KindId& out) {
        out = kinds.find(name);
        if (out == kNoKind) return fail("unknown kind \"" + shown(name) + "\"");
        return true;
    }

    bool parse(std::string_view text, RoomDef& room) {
        std::map<char, Key> keys;
        int cell = 64;
        double map_x = 0, map_y = 0;
        bool in_map = false, have_name = false, have_size = false, ok = true, map_too_far = false;
        int map_row = 0;
        std::vector<std::vector<Placement>> map_rows;
        size_t pos = 0;
        // With `<=` the text after the last newline is read too, even when it is empty; `pos` then
        // passes the size and the loop ends.
        while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view raw = text.substr(pos, end - pos);
            pos = end + 1;
            ++line_no;
            // Files with Windows line ends would otherwise have a '\r' at the end of each map row,
            // and "endmap" would not match.
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            // Map rows are taken before comments are cut and words are split, because each
            // character's column is its position. A '#' is no comment here, and just the exact
            // line "endmap" ends the map.
            if (in_map) {
                if (raw == "endmap") {
                    // The map's entities are made from its bottom row up, so that whatever stands on
                    // the ground finds it there when it is created.
                    for (auto row = map_rows.rbegin(); row != map_rows.rend(); ++row)
                        room.placements.insert(room.placements.end(), row->begin(), row->end());
                    // Emptied so that a second map in the file does not add these rows again.
                    map_rows.clear();
                    in_map = false;
                    continue;
                }
                map_rows.emplace_back();
                for (size_t c = 0; c < raw.size(); ++c) {
                    char ch = raw[c];
                    if (ch == '.' || ch == ' ') continue;
                    auto it = keys.find(ch);
                    if (it == keys.end()) {
                        ok = fail("map character '" + shown(std::string_view(&raw[c], 1)) + "' has no key");
                        continue;
                    }
                    Placement p = it->second.p;
                    // With the map at 0 64 and cells of 64, column 3 of row 1 gives x 192 and y
                    // 128. A key with at=bottom moves that to 224 and 192, the middle of the
                    // cell's lower edge.
                    p.x = map_x + static_cast<double>(c) * cell;
                    p.y = map_y + static_cast<double>(map_row) * cell;
                    if (it->second.at_bottom) {
                        p.x += cell / 2.0;
                        p.y += cell;
                    }
                    if (!within(p.x, -kMaxCoordinate, kMaxCoordinate) ||
                        !within(p.y, -kMaxCoordinate, kMaxCoordinate)) {
                        // Reported once for the whole file, as a map placed too far out would
                        // otherwise give an error for row after row.
                        if (!map_too_far)
                            ok = fail("the map reaches farther than 16777216 pixels from the room's corner");
                        map_too_far = true;
                        break;
                    }
                    map_rows.back().push_back(p);
                }
                // Blank rows count too, each moving the rows after it down by one cell.
                ++map_row;
                continue;
            }
            // When there is no '#', find gives npos and substr keeps the whole line.
            std::string_view line = raw.substr(0, raw.find('#'));
            auto w = split_words(line);
            if (w.empty()) continue;
            std::string_view cmd = w[0];
            // Each command is matched together with its number of words, so a known command with
            // too few or too many falls through to "cannot read" at the end.
            if (cmd == "room" && w.size() == 2) {
                room.name = std::string(w[1]);
                have_name = true;
            } else if (cmd == "size" && w.size() == 3) {
                // The area is worked out as a double, because the product of two permitted sides
                // can be far beyond an int. The sides are checked first.
                if (!to_int(w[1], room.width) || !to_int(w[2], room.height) || room.width <= 0 ||
                    room.height <= 0 || room.width > kMaxRoomSide || room.height > kMaxRoomSide ||
                    static_cast<double>(room.width) * room.height > kMaxRoomArea) {
                    ok = fail(
                        "size needs a width and height from 1 to 262144, and at most 4294967296 pixels in "
                        "all");
                    // Leaves a valid size behind, whatever was read before the error.
                    room.width = room.height = 1;
                }
                // Set even after a bad size, so that the end does not also complain of a missing
                // one.
                have_size = true;
            } else if (cmd == "speed" && w.size() == 2) {
                if (!to_int(w[1], room.frame_rate) || room.frame_rate <= 0 || room.frame_rate > 240)
                    ok = fail("speed needs a frame rate from 1 to 240");
            } else if (cmd == "background" && w.size() == 2) {
                room.background = sprites.find(w[1]);
                if (room.background == kNoSprite) ok = fail("unknown sprite \"" + shown(w[1]) + "\"");
            } else if (cmd == "colour" && w.size() == 2) {
                if (!to_colour(w[1], room.background_colour)) ok = fail("colour needs six hex digits");
            } else if (cmd == "music" && w.size() == 2) {
                room.music = std::string(w[1]);
            } else if (cmd == "code" && w.size() == 2) {
                // With no lookup given, any code name is reported as unknown.
                room.creation_code = codes ? codes(w[1]) : RoomCode{};
                if (!room.creation_code) ok = fail("unknown room code \"" + shown(w[1]) + "\"");
            } else if (cmd == "cell" && w.size() == 2) {
                if (!to_int(w[1], cell) || cell <= 0 || cell > kMaxCell) {
                    ok = fail("cell needs a size from 1 to 1024");
                    // Later maps are still laid out with a usable size, so their own mistakes can
                    // be found.
                    cell = 64;
                }
            } else if (cmd == "key" && w.size() >= 3) {
                // A '.' marks an empty cell in a map, so it cannot stand for an entity.
                if (w[1].size() != 1 || w[1][0] == '.' || w[1][0] == '#') {
                    ok = fail("a key is one character other than '.' and '#'");
                    continue;
                }
                Key k;
                // Both helpers have already reported the error, so here only `ok` has to be
                // cleared.
                if (!kind_of(w[2], k.p.kind) || !properties(w, 3, k.p, &k.at_bottom)) {
                    ok = false;
                    continue;
                }
                // A later line for the same character replaces the earlier one for the maps that
                // follow. Maps already read hold copies and do not change.
                keys[w[1][0]] = k;
            } else if (cmd == "map" && w.size() == 3) {
                if (!to_number(w[1], map_x) || !to_number(w[2], map_y) ||
                    !within(map_x, -kMaxCoordinate, kMaxCoordinate) ||
                    !within(map_y, -kMaxCoordinate, kMaxCoordinate)) {
                    ok = fail(
                        "map needs the x and y of its top left, each within 16777216 of the room's corner");
                    map_x = map_y = 0;
                }
                // Entered even after a bad position: otherwise the rows would be read as commands
                // and each give an error.
                in_map = true;
                map_row = 0;
            } else if (cmd == "place" && w.size() >= 4) {
                Placement p;
                if (!kind_of(w[1], p.kind)) {
                    ok = false;
                    continue;
                }
                if (!to_number(w[2], p.x) || !to_number(w[3], p.y) ||
                    !within(p.x, -kMaxCoordinate, kMaxCoordinate) ||
                    !within(p.y, -kMaxCoordinate, kMaxCoordinate)) {
                    ok = fail("place needs a kind, and an x and y each within 16777216 of the room's corner");
                    continue;
                }
                // A bad property does not drop the entity, as a bad kind or position does; the
                // parse fails all the same.
                if (!properties(w, 4, p, nullptr)) ok = false;
                room.placements.push_back(p);
            } else {
                ok = fail("cannot read \"" + shown(line) + "\"");
            }
        }
        // The rows of a map left open are not in the room, since only "endmap" moves them there.
        if (in_map) ok = fail("map without endmap");
        if (!have_name) ok = fail("no room name");
        if (!have_size) ok = fail("no room size");
        return ok;
    }
};

}  // namespace

bool parse_room(std::string_view text, const std::string& file_name, const KindTable& kinds,
                const SpriteBank& sprites, const RoomCodeLookup& codes, RoomDef& out,
                std::vector<std::string>& errors) {
    Parser p{file_name, kinds, sprites, codes, errors};
    // `out` is not cleared first: placements are added to those it already holds, and settings the
    // text leaves out keep their values.
    return p.parse(text, out);
}

bool load_room_file(const std::filesystem::path& path, const KindTable& kinds, const SpriteBank& sprites,
                    const RoomCodeLookup& codes, RoomDef& out, std::vector<std::string>& errors) {
    std::string text;
    if (const FileRead r = read_regular_file(path, kMaxRoomFileBytes, text); r != FileRead::ok) {
        errors.push_back(path.string() + ":0: cannot read the room file: " + describe(r, kMaxRoomFileBytes));
        return false;
    }
    return parse_room(text, path.string(), kinds, sprites, codes, out, errors);
}

}  // namespace engine
