#pragma once
// What the tests build their small worlds from: a room with a name, a size and a frame rate and the
// entities placed in it, and a fresh folder of their own that goes, with everything in it, when the
// test ends.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/room.h"

namespace testkit {

// An empty room; add placements with `place`.
inline engine::RoomDef small_room(std::string name = "test", int width = 2000, int height = 1000,
                                  int frame_rate = 60) {
    engine::RoomDef r;
    r.name = std::move(name);
    r.width = width;
    r.height = height;
    r.frame_rate = frame_rate;
    return r;
}

inline engine::Placement placed(engine::KindId kind, double x, double y) {
    engine::Placement p;
    p.kind = kind;
    p.x = x;
    p.y = y;
    return p;
}

inline engine::RoomDef& place(engine::RoomDef& room, engine::KindId kind, double x, double y) {
    room.placements.push_back(placed(kind, x, y));
    return room;
}

// A new, empty folder under the system's temporary folder, removed at the end even where a test
// took its permissions away.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const char* prefix = "nr_test") {
        std::string name =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
        path = ::mkdtemp(name.data()) ? std::filesystem::path(name) : std::filesystem::path();
    }
    ~TempDir() {
        if (path.empty()) return;
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

}  // namespace testkit
