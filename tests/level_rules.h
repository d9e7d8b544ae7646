#pragma once
// The rules every designed level keeps, checked on a room as it stands when it starts (every placed
// entity created, before the first frame), and the list of levels not designed yet.
#include <set>
#include <string>
#include <vector>

#include "engine/world.h"
#include "game/kinds.h"

namespace levels_check {

// The levels listed in tests/levels_not_yet_designed.txt: still laid out by the seeded generator,
// so the level check and the replays skip them. A level leaves the list once it is designed and
// ships its replay in tests/replays/.
std::set<std::string> not_yet_designed();

// Every rule the running room breaks, one line each (empty when it keeps them all). `goal_kind` is
// the goal the level must end at, `player_kind` the kind of player it places (the networked level's
// is the networked player).
std::vector<std::string> level_problems(engine::World& w, engine::KindId goal_kind,
                                        engine::KindId player_kind);
inline std::vector<std::string> level_problems(engine::World& w, engine::KindId goal_kind) {
    return level_problems(w, goal_kind, game::k::player);
}

}  // namespace levels_check
