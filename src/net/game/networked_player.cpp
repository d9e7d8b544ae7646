// The networked player: the character of the two-player mode. It runs the player's step with rules of
// its own (no activity window, the input from its own fields, a death that parks it far above the
// room) and mirrors itself to the other peer through its groups. The one kind plays two parts: this
// peer's own character, placed in the room, and the copy of the partner's, which the engine creates
// when the partner's groups arrive. Every handler runs on both; only the owner captures input, and a
// copy takes the owner's input, power and name from what arrives. The enemies are each peer's own, so
// they never hurt a copy: it dies on this peer only by what the level itself does to it (a fall out
// of the room, a deadly zone), which its owner meets there too.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "engine/game_service.h"
#include "engine/world.h"
#include "game/body.h"
#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/save_file.h"
#include "game/text.h"
#include "net/engine/mp.h"
#include "net/engine/vorn.h"
#include "net/game/net_game.h"
#include "player/player.h"

namespace game {

namespace {

using engine::Entity;
using engine::Key;
using engine::World;

// Where a dead networked player waits for its room to end.
constexpr double kParked = -100000;

// The input fields under the names the synchronised variable map keeps them by.
struct InputField {
    const char* name;
    bool Fields::*field;
};
constexpr std::array<InputField, 11> kInputFields{{{"key_right", &Fields::key_right},
                                                   {"keypress_right", &Fields::keypress_right},
                                                   {"key_left", &Fields::key_left},
                                                   {"keypress_left", &Fields::keypress_left},
                                                   {"key_down", &Fields::key_down},
                                                   {"key_jump", &Fields::key_jump},
                                                   {"key_fall", &Fields::key_fall},
                                                   {"key_shoot", &Fields::key_shoot},
                                                   {"key_speed", &Fields::key_speed},
                                                   {"key_charge", &Fields::key_charge},
                                                   {"key_shootcharged", &Fields::key_shootcharged}}};

// What the partner's copy needs between two positions to run the same step: the six signals the step
// reads, sent every frame (a jump pressed lasts one frame); and, when they change, the power state
// (which sets the size) and the speeds the step carries from frame to frame, so that a copy whose
// input came late or bunched up still rises, falls and slides as its owner does.
constexpr const char* kControls = "key_right,key_left,key_jump,key_fall,key_shoot,key_speed";
constexpr const char* kMotion = "hp,motionspd,vsp";

bool own(World& w, const Entity& e) { return net::vorn_isLocal(w, e) == 1; }

std::int64_t flag(bool b) { return b ? 1 : 0; }

double number(const engine::NetValue& v) {
    return std::visit(
        [](const auto& x) -> double {
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>)
                return 0;
            else
                return static_cast<double>(x);
        },
        v);
}

// A name as the screens show it: no longer than a profile name, whatever a peer sent.
std::string bounded_name(std::string name) {
    if (name.size() > engine::max_profile_name) name.resize(engine::max_profile_name);
    return name;
}

// --- creation ------------------------------------------------------------------------------------

void declare(World& w, Entity& e) {
    const double fps = w.frame_rate();
    net::mp_sync(w, e);
    net::mp_addPosition(w, e, "Pos", 1);
    net::mp_setType(w, e, "Pos", net::sync_changes);
    net::mp_tolerance(w, e, "Pos", 20);
    net::mp_addBuiltinBasic(w, e, "basicDrawing", 15 * fps);
    net::mp_setType(w, e, "basicDrawing", net::sync_changes);
    net::mp_addBuiltinPhysics(w, e, "basicPhysics", 15 * fps);
    net::mp_setType(w, e, "basicPhysics", net::sync_changes);
    net::mp_add(w, e, "playerName", "name", static_cast<int>(engine::DataType::string), 60 * fps);
    net::mp_setType(w, e, "playerName", net::sync_changes);
    net::mp_add(w, e, "controls", kControls, static_cast<int>(engine::DataType::boolean), 0);
    net::mp_add(w, e, "motion", kMotion, static_cast<int>(engine::DataType::f32), 0);
    net::mp_setType(w, e, "motion", net::sync_changes);
}

void networked_player_create(World& w, Entity& e) {
    Game& g = game(w);
    Fields& f = fields(e);
    for (const InputField& in : kInputFields) f.*in.field = false;
    {
        SaveFile save(g.data_dir);
        f.shoot = save.read(save_key::shoot, 0) == 1;
        f.hp = save.read(save_key::hp, 0);
    }
    w.create(k::create_buttons, 0, 0);
    declare(w, e);

    player_fallback_values(w, e);
    f.dead = false;
    // The first networked player in the room is the first character, the next one the second: on every
    // peer its own player is placed first and the partner's copy comes later.
    g.player = w.count_of_kind(k::vorn_player) == 1 ? 1 : 2;
    playerslist(w, e);

    start_pose(w, e, f);
    e.image_speed = f.animsp;
    register_key_regions(w, KeyLayout::networked);

    f.partner_copy = !own(w, e);
    if (!f.partner_copy) {
        w.view().follow = e.id;
        if (engine::GameService* service = w.game_service()) f.name = bounded_name(service->profile_name());
        net::mp_map_syncIn(w, e, "name", f.name);
    }
}

// --- the frame -----------------------------------------------------------------------------------

// Only this peer's own player reads the devices, the pad filling in what the keys left at 0; its input
// goes into the map, from which the other peer's copy is sent it. A copy's map holds what its owner
// sent, so a copy writes nothing there.
void networked_player_begin_step(World& w, Entity& e) {
    if (!own(w, e)) return;
    Fields& f = fields(e);
    const engine::InputState& in = w.input();
    PlayerSignals s = keyboard_signals(in);
    fill_from_pad(in, s);
    f.key_right = s.right;
    f.keypress_right = in.pressed(Key::right);
    f.key_left = s.left;
    f.keypress_left = in.pressed(Key::left);
    f.key_down = in.held(Key::down);
    f.key_jump = s.jump;
    f.key_fall = s.jump_released;
    f.key_shoot = s.shoot;
    f.key_speed = s.run;
    f.key_charge = in.held(Key::z);
    f.key_shootcharged = in.released(Key::z);
    for (const InputField& field : kInputFields) net::mp_map_syncIn(w, e, field.name, flag(f.*field.field));
}

PlayerSignals own_fields(World&, Entity& e) {
    const Fields& f = fields(e);
    return {f.key_right, f.key_left, f.key_jump, f.key_fall, f.key_shoot, f.key_speed};
}

// The death leaves one body behind and parks the character far above the room, where it is held
// still and keeps its registration until the room ends.
bool park(World& w, Entity& e) {
    Fields& f = fields(e);
    if (!f.dead) {
        Entity& body = w.create(k::player_death, e.x, e.y);
        body.sprite = f.spritedead;
        body.xscale = e.xscale;
        body.yscale = e.yscale;
    }
    f.dead = true;
    e.y = kParked;
    return false;
}

constexpr PlayerRules kNetworkedRules{
    .activity_window = false, .signals = own_fields, .holds_when_parked = true, .die = park};

void networked_player_step(World& w, Entity& e) { player_step(w, e, kNetworkedRules); }

// The input fields end the frame as the begin step left them, whatever the step did; a copy takes the
// owner's input, power and name as they last arrived.
void networked_player_end_step(World& w, Entity& e) {
    Fields& f = fields(e);
    const bool mine = own(w, e);
    if (mine) {
        net::mp_map_syncIn(w, e, "hp", f.hp);
        net::mp_map_syncIn(w, e, "motionspd", f.motionspd);
        net::mp_map_syncIn(w, e, "vsp", f.vsp);
    }
    for (const InputField& in : kInputFields)
        f.*in.field = number(net::mp_map_syncOut(w, e, in.name, flag(f.*in.field))) != 0;
    f.hp = number(net::mp_map_syncOut(w, e, "hp", f.hp));
    if (!mine) {
        f.motionspd = number(net::mp_map_syncOut(w, e, "motionspd", f.motionspd));
        f.vsp = number(net::mp_map_syncOut(w, e, "vsp", f.vsp));
        const engine::NetValue name = net::mp_map_syncOut(w, e, "name", f.name);
        if (const auto* text = std::get_if<std::string>(&name)) f.name = bounded_name(*text);
    }
}

void networked_player_timer0(World&, Entity& e) {
    Fields& f = fields(e);
    f.damaged = false;
    f.invincible = false;
}

// Over the partner's head, its name, so that two players tell their characters apart.
void networked_player_draw_end(World& w, Entity& e) {
    const Fields& f = fields(e);
    if (f.name.empty() || f.dead || own(w, e)) return;
    engine::TextDraw t;
    t.font = engine::Font::impact;
    t.x = e.x;
    t.y = e.y - 150 * std::abs(e.yscale) - 28;
    t.scale = 0.5;
    t.halign = engine::HAlign::centre;
    draw_shadowed(w, t, kShadowGrey, 1, f.name);
}

// --- vorn_player_death ---------------------------------------------------------------------------

// A body that falls out of the room and brings the networked player back: nothing makes one, but a
// room may place it.
void networked_death_create(World& w, Entity& e) {
    if (Entity* p = w.first(k::player)) {
        e.xscale = p->xscale;
        e.yscale = p->yscale;
    }
    e.gravity = 1;
    e.vspeed = -18;
    w.audio().play("sfx_death", false);
}

void networked_death_step(World& w, Entity& e) {
    Game& g = game(w);
    if (e.y > 1500) w.create(k::vorn_player, e.x, e.y);
    if (w.any(k::vorn_player)) {
        // The single-player `player` alone, not the networked players of its class.
        Entity* plain = nullptr;
        w.for_each(k::player, [&](Entity& p) {
            if (!plain && p.kind == k::player) plain = &p;
        });
        w.for_each(k::vorn_player, [&](Entity& p) {
            p.x = 100;
            if (plain) p.x = plain->x;
            p.y = 0;
            w.moved(p);
        });
        w.destroy(e);
        forget_power(w);
        if (g.lives > 0)
            g.lives -= 1;
        else
            w.restart_game();
    }
    w.for_each(k::player, [](Entity& p) { fields(p).death = false; });
    fields(e).death = false;
}

}  // namespace

void register_networked_player_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    // A member of the class `player`: whatever meets the player (coins, power-ups, enemies, the goal)
    // meets the networked player in the same way.
    auto& p = t.define(k::vorn_player, "vorn_player", k::player);
    p.sprite = sprites.find("nerlo_idle");
    p.mask = sprites.find("mask_player128");
    p.depth = -10;
    p.on.create = networked_player_create;
    p.on.begin_step = networked_player_begin_step;
    p.on.step = networked_player_step;
    p.on.end_step = networked_player_end_step;
    p.on.draw = player_draw;
    p.on.draw_end = networked_player_draw_end;
    p.on.timer[0] = networked_player_timer0;

    auto& d = t.define(k::vorn_player_death, "vorn_player_death");
    d.sprite = sprites.find("nerlo_dead");
    d.depth = -500;
    d.on.create = networked_death_create;
    d.on.step = networked_death_step;
}

}  // namespace game
