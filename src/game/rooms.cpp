/*
 * Fills the world with the rooms of a list file, in the order of its lines. A faulty entry is
 * reported and skipped while the loop goes on, so one run gathers the errors of the whole list;
 * the rooms that did load stay in the world even when the result is false. The file loader is
 * handed room_code to look up creation code by name.
 */
#include "game/rooms.h"

#include <fstream>
#include <set>

#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"

namespace game {

namespace {

// Every level room turns the heads-up display on.
void level_code(engine::World& w) {
    // Without a controller the display flag is skipped, but the frame skipper is still made.
    if (engine::Entity* c = w.get(game(w).control)) fields(*c).ingame = true;
    if (game(w).frame_skip) w.create(k::KPX_FrameSkip_obj, 0, 0);
}

}  // namespace

engine::RoomCode room_code(std::string_view name) {
    if (name == "level") return level_code;
    return {};
}

bool load_rooms(engine::World& world, const std::filesystem::path& room_dir,
                std::vector<std::string>& errors) {
    std::filesystem::path order_path = room_dir / "order.txt";
    std::ifstream order(order_path);
    if (!order) {
        errors.push_back(order_path.string() + ":0: cannot open the room order");
        return false;
    }
    bool ok = true;
    std::set<std::string> seen;
    std::string line;
    int line_no = 0;
    while (std::getline(order, line)) {
        ++line_no;
        // With no '#', find gives npos and the whole line is kept. The cut comes before the
        // trimming, so blanks in front of a remark go too.
        line = line.substr(0, line.find('#'));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        std::string name = line.substr(start);
        // The name is recorded before its file is loaded, so repeating a room that failed still
        // counts as a duplicate.
        if (!seen.insert(name).second) {
            errors.push_back(order_path.string() + ":" + std::to_string(line_no) + ": room \"" + name +
                             "\" listed twice");
            ok = false;
            continue;
        }
        engine::RoomDef room;
        if (!engine::load_room_file(room_dir / (name + ".room"), world.kinds(), world.sprites(), room_code,
                                    room, errors)) {
            ok = false;
            continue;
        }
        if (room.name != name) {
            errors.push_back((room_dir / (name + ".room")).string() + ":1: the file names room \"" +
                             room.name + "\", the order \"" + name + "\"");
            ok = false;
            continue;
        }
        world.add_room(std::move(room));
    }
    // When entries have failed, their own messages already explain an empty world.
    if (world.room_count() == 0 && ok) {
        errors.push_back(order_path.string() + ":0: the order lists no room");
        ok = false;
    }
    return ok;
}

}  // namespace game
