#include "session/session.h"

#include <cmath>
#include <iostream>
#include <map>
#include <sstream>

#include "engine/room_file.h"
#include "engine/settings.h"
#include "engine/sprite_loader.h"
#include "game/control.h"
#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/level_table.h"
#include "game/rooms.h"
#include "game/save_file.h"
#include "menus/focus.h"
#include "menus/local_service.h"
#include "menus/service_buttons.h"
#include "menus/time_attack.h"
#include "net/engine/vorn.h"
#include "net/game/net_game.h"

namespace game {

namespace {

std::string json_number(double v) {
    if (!std::isfinite(v)) return "null";
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The ghost: a world of its own on the live session's kinds, sprites and rooms, racing the level from
// its start on a replay's input. It has no sound, no save, no game service and no front end, and
// holds nothing of the live world's, so nothing it does reaches it.
class WorldGhost final : public Ghost {
public:
    WorldGhost(const engine::World& live, int room, const std::string& replay)
        : world_(live.kinds(), live.sprites()) {
        std::vector<std::string> errors;
        replay_.load_text(replay, "the best run", errors);
        last_ = replay_.last_frame();
        for (int i = 0; i < live.room_count(); ++i) world_.add_room(live.room_def(i));
        wire(world_, focus_, {});
        world_.set_game_start(start_game);
        start_time_attack(world_, room);
        world_.start(room);
        rate_ = world_.frame_rate();
    }
    void step() override {
        world_.set_raw_input(replay_.input_for(world_.frame()));
        world_.step_frame();
    }
    const engine::Entity* player() const override {
        auto& w = const_cast<engine::World&>(world_);
        return w.first(k::player);
    }
    long finished_at() const override { return game(const_cast<engine::World&>(world_)).time_attack.finish; }
    long frame() const override { return world_.frame(); }
    bool failed() const override {
        const TimeAttack& t = game(const_cast<engine::World&>(world_)).time_attack;
        if (t.finish >= 0) return false;
        return t.entries > 1 || world_.frame() > last_ + 10L * rate_;
    }

    // The game's values and hooks, as every world of the game has them.
    static void wire(engine::World& w, MenuFocus& focus, const std::filesystem::path& data_dir) {
        auto g = std::make_unique<Game>();
        g->data_dir = data_dir;
        w.set_data(std::move(g));
        MenuFocus* f = &focus;
        w.add_before_frame([f](engine::World& at) { f->before_frame(at); });
        w.add_screen_overlay([f](engine::World& at) { f->draw(at); });
        install_time_attack(w);
    }

private:
    MenuFocus focus_;
    engine::World world_;  // after the focus it holds
    engine::ReplayReader replay_;
    long last_ = -1;
    int rate_ = 60;
};

}  // namespace

int time_attack_room(const engine::World& w, const std::string& level) {
    int n = 0;
    if (!level.empty() && level.size() <= 2 && level.find_first_not_of("0123456789") == std::string::npos)
        n = std::stoi(level);
    int room = n >= 1 && n <= levels::kLevels ? w.find_room(levels::level_room(n)) : w.find_room(level);
    if (room < 0 || levels::level_number(w.room_def(room).name) == 0) return -1;
    return room;
}

Session::Session() = default;
Session::~Session() = default;

std::unique_ptr<Session> Session::create(const SessionOptions& o, std::vector<std::string>& errors) {
    std::unique_ptr<Session> s(new Session());
    if (!engine::load_sprite_dir(o.asset_dir / "sprites", s->sprites_, errors)) return nullptr;
    register_kinds(s->kinds_, s->sprites_);
    s->sprites_.expect({"focus_corner"});  // drawn by the menu focus made below
    // Every sprite the code names was asked for while the kinds were registered: one the assets lack
    // would leave an invisible player or coin, so the game does not start without it.
    for (const std::string& name : s->sprites_.missing())
        errors.push_back((o.asset_dir / "sprites").string() + ": no sprite \"" + name +
                         "\", which the game needs");
    if (!s->sprites_.missing().empty()) return nullptr;
    s->world_ = std::make_unique<engine::World>(s->kinds_, s->sprites_);
    engine::World& w = *s->world_;
    s->focus_ = std::make_unique<MenuFocus>();
    WorldGhost::wire(w, *s->focus_, o.data_dir);
    SaveFile::tidy(o.data_dir);
    Game& g = game(w);
    g.touch_always = o.touch;
    g.settings_dir = o.data_dir;
    g.settings = engine::load_settings(o.data_dir);
    // The command line shows the input display for this run, as though the player had switched it on.
    if (o.input_display) g.settings.input_display = true;
    {
        std::vector<std::string> problems;
        g.texts = Texts::load(o.asset_dir / kTextDir, g.settings.language, problems);
        for (const std::string& p : problems) std::cerr << p << "\n";
    }
    g.frame_skip = o.frame_skip;
    g.time_attack.make_ghost = [world = &w](int room, const std::string& replay) -> std::unique_ptr<Ghost> {
        return std::make_unique<WorldGhost>(*world, room, replay);
    };
    w.random().reseed(o.seed);
    w.set_game_start(start_game);
    // The game service is our own, on this device.
    LocalGameService::Hooks hooks;
    engine::World* world = &w;
    hooks.show = [world](LocalGameService::Screen screen) {
        open_service_screen(*world, screen == LocalGameService::Screen::leaderboards);
    };
    hooks.unlocked = [world](std::string_view id) { show_unlock_toast(*world, id); };
    s->service_ = std::make_unique<LocalGameService>(o.data_dir, std::move(hooks));
    w.set_game_service(s->service_.get());
    if (!load_rooms(w, o.asset_dir / "rooms", errors)) return nullptr;

    s->first_room_ = 0;  // the first room of the order: the title
    if (!o.room_file.empty()) {
        engine::RoomDef room;
        if (!engine::load_room_file(o.room_file, s->kinds_, s->sprites_, room_code, room, errors))
            return nullptr;
        // A room being tried out replaces the room of its name, or joins the order at its end.
        int at = w.find_room(room.name);
        if (at < 0) {
            at = w.add_room(std::move(room));
        } else {
            w.replace_room(at, std::move(room));
        }
        s->first_room_ = at;
    }
    if (!o.time_attack.empty()) {
        s->first_room_ = time_attack_room(w, o.time_attack);
        if (s->first_room_ < 0) {
            errors.push_back("unknown level \"" + o.time_attack +
                             "\": a level is 1 to 25 or a level room's name");
            return nullptr;
        }
        s->time_attack_ = true;
        s->time_attack_keeps_best_ = !o.verify;
    } else if (o.room_file.empty() && !o.first_room.empty()) {
        s->first_room_ = w.find_room(o.first_room);
        if (s->first_room_ < 0) {
            errors.push_back("unknown room \"" + o.first_room + "\"");
            return nullptr;
        }
    }
    return s;
}

void Session::entered_network_session(bool joined, bool to_waiting_screen) {
    if (to_waiting_screen) {
        enter_connecting_room(*world_, joined);
    } else {
        game(*world_).client = joined;
    }
}

void Session::start() {
    if (time_attack_) {
        start_time_attack(*world_, first_room_);
        // A run being checked races no ghost and keeps nothing.
        if (!time_attack_keeps_best_) {
            TimeAttack& t = game(*world_).time_attack;
            t.save_dir.clear();
            t.best.reset();
            t.checking = true;
        }
    }
    world_->start(first_room_);
}

void Session::start_in(int room) {
    first_room_ = room;
    world_->start(room);
}

int Session::add_room_text(const std::string& text, std::vector<std::string>& errors) {
    engine::RoomDef room;
    if (!engine::parse_room(text, "(room text)", kinds_, sprites_, room_code, room, errors)) return -1;
    return world_->add_room(std::move(room));
}

std::string Session::player_json() {
    // A paused or deactivated player still is the player; an awake one comes first.
    engine::Entity* p = world_->first(k::player);
    if (!p) p = world_->first_member(k::player);
    if (!p) return "null";
    const Fields& f = fields(*p);
    std::string out = "{";
    out += "\"x\":" + json_number(p->x);
    out += ",\"y\":" + json_number(p->y);
    out += ",\"hsp\":" + json_number(f.hsp);
    out += ",\"vsp\":" + json_number(f.vsp);
    out += ",\"hp\":" + json_number(f.hp);
    out += ",\"shoot\":" + json_number(f.shoot);
    out += ",\"grounded\":" + json_number(f.grounded);
    out += ",\"motionspd\":" + json_number(f.motionspd);
    out += ",\"jumps_used\":" + json_number(f.jumps_used);
    out += "}";
    return out;
}

std::string Session::report_json() {
    engine::World& w = *world_;
    const Game& g = game(w);
    std::string out = "{";
    out += "\"room\":" + json_string(w.room().name);
    out += ",\"frame\":" + std::to_string(last_frame());
    out += ",\"score\":" + json_number(g.score);
    out += ",\"lives\":" + json_number(g.lives);
    out += ",\"coins\":" + json_number(g.coins);
    out += ",\"entities\":" + std::to_string(w.active_count());
    out += ",\"kinds\":{";
    std::map<std::string, int> counts;
    for (int id = 0; id < kinds_.size(); ++id) {
        auto kid = static_cast<engine::KindId>(id);
        if (!kinds_.defined(kid)) continue;
        int n = w.count_of_kind(kid);  // by its own kind, so a class's members count once
        if (n > 0) counts[kinds_.get(kid).name] = n;
    }
    bool first = true;
    for (const auto& [name, n] : counts) {
        out += (first ? "" : ",") + json_string(name) + ":" + std::to_string(n);
        first = false;
    }
    out += "}";
    out += ",\"player\":" + player_json();
    out += ",\"partner\":" + partner_json();
    out += clock_json();
    out += "}";
    return out;
}

// The two-player mode's shared clock, where one runs.
std::string Session::clock_json() {
    const engine::Entity* clock = world_->first(k::vorn_time);
    return clock ? ",\"clock\":" + json_number(fields(*clock).time) : "";
}

std::string Session::partner_json() {
    engine::Entity* copy = nullptr;
    world_->for_each(k::vorn_player, [&](engine::Entity& e) {
        if (!copy && net::vorn_isLocal(*world_, e) == 0) copy = &e;
    });
    if (!copy) return "null";
    return "{\"x\":" + json_number(copy->x) + ",\"y\":" + json_number(copy->y) +
           ",\"name\":" + json_string(fields(*copy).name) + "}";
}

std::string Session::trace_json() {
    return "{\"frame\":" + std::to_string(last_frame()) + ",\"room\":" + json_string(world_->room().name) +
           ",\"player\":" + player_json() + ",\"partner\":" + partner_json() + clock_json() + "}";
}

}  // namespace game
