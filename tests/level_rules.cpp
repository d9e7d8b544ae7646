#include "level_rules.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "game/kinds.h"

namespace levels_check {

namespace {

using engine::Entity;
using engine::KindId;
using engine::World;
namespace k = game::k;

constexpr double kViewWidth = 1200;
// The heads-up display covers the top three rows of the view: nothing to stand on goes there.
constexpr double kHudBandBottom = 3 * 64;

// Kinds and classes by name, so a kind the game does not have (yet) is simply absent from the list.
using Names = std::vector<const char*>;

// What can hurt the player by touch: the enemies and their shots are `npc`s; the plant and the mole
// handle the player themselves.
const Names kHarmful{"npc", "instadeath", "laser", "plant_idle", "mole_idle"};

// What belongs inside or against the ground: the jumper rises out of it through solids, deadly zones
// line the bottom of pits, the plant and the mole come up out of it.
const Names kMayOverlapGround{"piranha", "instadeath", "plant_idle", "mole_idle"};

// Enemies that need nothing under their feet: the fliers, and the jumper that rests only on blocks.
// The burning beam hangs where it is put, like a flier.
const Names kNeedNoGround{"piranha",    "bee",       "vulture",    "pterosautio",
                          "plant_idle", "mole_idle", "laser_crash"};

// A wall of light stands on the floor it closes off: it is the one solid that may lie on the ground.
const Names kStandOnGround{"laser"};

bool is_any(const World& w, KindId kind, const Names& classes) {
    return std::any_of(classes.begin(), classes.end(), [&](const char* name) {
        KindId c = w.kinds().find(name);
        return c != engine::kNoKind && w.kinds().is_a(kind, c);
    });
}

// A walker's patrol: ground or a platform under its feet and a cell to either side.
constexpr double kPatrolReach = 64;

std::string name_at(const World& w, const Entity& e) {
    std::ostringstream s;
    s << w.kinds().get(e.kind).name << " at (" << e.x << ", " << e.y << ")";
    return s.str();
}

}  // namespace

std::set<std::string> not_yet_designed() {
    std::set<std::string> out;
    std::ifstream in(std::string(NR_TEST_DIR) + "/levels_not_yet_designed.txt");
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string name;
        while (words >> name) out.insert(name);
    }
    return out;
}

std::vector<std::string> level_problems(World& w, KindId goal_kind, KindId player_kind) {
    std::vector<std::string> problems;
    auto problem = [&](const std::string& p) { problems.push_back(p); };

    // Only what the room file placed: the player's buttons and the controller are not the level's.
    std::set<KindId> placed;
    for (const engine::Placement& p : w.room().placements) placed.insert(p.kind);
    std::vector<Entity*> all;
    for (KindId kind : placed)
        w.for_each(kind, [&](Entity& e) {
            if (e.kind == kind) all.push_back(&e);
        });

    int players = w.count_of_kind(player_kind);
    if (players != 1) problem("the room places " + std::to_string(players) + " players, not one");
    Entity* player = w.first(player_kind);

    std::vector<Entity*> goals;
    for (Entity* e : all)
        if (e->kind == k::goal || (e->kind >= k::goal_world1 && e->kind <= k::goal_world5))
            goals.push_back(e);
    if (goals.size() != 1) {
        problem("the room places " + std::to_string(goals.size()) + " goals, not one");
    } else if (goals[0]->kind != goal_kind) {
        problem("it ends at a " + w.kinds().get(goals[0]->kind).name + ", not at a " +
                w.kinds().get(goal_kind).name);
    }
    const Entity* goal = goals.empty() ? nullptr : goals[0];
    double goal_right = goal ? (w.has_box(*goal) ? w.box(*goal).right : goal->x) : 0;
    if (goal && w.room_width() - goal_right > kViewWidth)
        problem("the goal stands more than a screen before the level's end: " + name_at(w, *goal));

    // The first screen: the view as it stands when the level starts, centred on the player.
    double view_left = 0;
    if (player)
        view_left = std::clamp(player->x - kViewWidth / 2, 0.0, std::max(0.0, w.room_width() - kViewWidth));
    double first_screen_end = view_left + kViewWidth;

    for (Entity* e : all) {
        const KindId kind = e->kind;
        const bool boxed = w.has_box(*e);
        const engine::Rect box = boxed ? w.box(*e) : engine::Rect{e->x, e->y, e->x, e->y};
        // A top the player could stand on, inside the band, would put the player under the display.
        if (boxed && w.kinds().is_a(kind, k::solid) && box.top < kHudBandBottom &&
            !w.meeting(*e, 0, -1, k::solid))
            problem(name_at(w, *e) + " is a place to stand in the heads-up display's band");
        if (kind == k::ground) continue;
        if (goal && e != goal && box.left >= goal_right) problem(name_at(w, *e) + " stands past the goal");
        if (is_any(w, kind, kHarmful) && box.right > view_left && box.left < first_screen_end)
            problem(name_at(w, *e) + " can hurt the player on the first screen");
        if (!boxed || is_any(w, kind, kMayOverlapGround)) continue;
        if (w.kinds().is_a(kind, k::solid)) {
            // Blocks, planks and platforms stand clear of the ground and of each other, with room
            // above and below: none is buried in the ground or laid on it.
            std::vector<Entity*> met;
            w.all_meeting(*e, 0, 0, k::solid, met);
            for (Entity* o : met)
                if (o->kind == k::ground || o->serial > e->serial)
                    problem(name_at(w, *e) + " overlaps " + name_at(w, *o));
            if (Entity* o = w.meeting(*e, 0, -1, k::ground))
                problem(name_at(w, *e) + " lies under " + name_at(w, *o));
            if (Entity* o = w.meeting(*e, 0, 1, k::ground); o && !is_any(w, kind, kStandOnGround))
                problem(name_at(w, *e) + " lies on " + name_at(w, *o));
            continue;
        }
        if (w.kinds().is_a(kind, k::npc) && !is_any(w, kind, kNeedNoGround)) {
            if (!w.meets(*e, -kPatrolReach, 1, k::solid) || !w.meets(*e, 0, 1, k::solid) ||
                !w.meets(*e, kPatrolReach, 1, k::solid))
                problem(name_at(w, *e) + " has no ground or platform wide enough to stand on");
        }
        if (Entity* o = w.meeting(*e, 0, 0, k::solid)) {
            problem(name_at(w, *e) + " stands inside " + name_at(w, *o));
        }
    }
    return problems;
}

}  // namespace levels_check
