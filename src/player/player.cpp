// The player: momentum running, a jump whose height follows how long the button is held, one air
// jump, stomps, head bumps, springs and platforms. Its step is one ordered list; the order is the
// behaviour (a stomp made here comes before the enemy's contact handler runs).
#include "player/player.h"

#include <array>
#include <cmath>

#include "game/body.h"
#include "game/contact.h"
#include "game/control.h"
#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/save_file.h"

namespace game {

namespace {

using engine::Entity;
using engine::Key;
using engine::PadButton;
using engine::World;

// The fallback values, replaced by the chosen character's at creation.
constexpr double kFallbackWalk = 2, kFallbackJump = -7, kFallbackGrav = 0.3, kFallbackAnim = 5;
constexpr double kFallbackAccel = 0.1;

constexpr double kRunFactor = 1.3;  // top speed while the run key is held
constexpr double kJumpCut = 1.7;    // releasing the jump divides the rise once
constexpr double kEdge = 5;         // the player never passes this close to the room's sides
// Above this height a networked player is parked: dead, out of the way until its room ends.
constexpr double kParkedBelow = -90000;

// The activity window around the view: 600 pixels to its left, 3000 wide, from 600 above the room.
constexpr double kWindowLeft = 600, kWindowWidth = 3000, kWindowAbove = 600;

// The player's body: one-way planks hold it only from above, it keeps 0.9 of its speed per frame with
// no direction held, faces left with `dir` 0, falls at up to 45 and runs faster as it speeds up.
constexpr BodyRules kPlayerBody{.one_way_planks = true,
                                .lands_when_still = true,
                                .fall_cap = 45,
                                .left_facing = 0,
                                .stop_decay = 0.9,
                                .run_from = 0.5,
                                .run_pace_by_speed = true};

bool touch_off(World& w) {
    return game(w).settings.touch == engine::TouchButtons::off && !game(w).touch_always;
}

// A key region in window pixels on the 1200 by 720 grid: its left edge is gw * left_grid + left_shift
// and its width gw * width, with gw the window's width / 1200; the same for the top with gh.
struct KeyRegion {
    Key key;
    double left_grid, left_shift, top_grid, top_shift, width, height;
};
using KeyRegions = std::array<KeyRegion, 6>;

constexpr KeyRegions kPlayerRegions{{{Key::up, 200, -45, 350, -55.5, 237.5, 177.5},
                                     {Key::down, 200, -45, 600, -55.5, 237.5, 177.5},
                                     {Key::left, 75, -75, 475, -75, 237.5, 227.5},
                                     {Key::right, 325, -55.5, 475, -75, 237.5, 227.5},
                                     {Key::space, 1020, 0, 430, 0, 200, 200},
                                     {Key::z, 830, 0, 550, 0, 200, 200}}};
constexpr KeyRegions kNetworkedRegions{{{Key::up, 200, -45, 350, -55.5, 187.5, 152.5},
                                        {Key::down, 200, -45, 600, -55.5, 187.5, 152.5},
                                        {Key::left, 75, -55.5, 475, -45, 187.5, 152.5},
                                        {Key::right, 325, -55.5, 475, -45, 187.5, 152.5},
                                        {Key::space, 1020, 0, 430, 0, 200, 200},
                                        {Key::z, 830, 0, 550, 0, 200, 200}}};

// The layout of the kind of player the room holds.
KeyLayout layout_here(World& w) { return w.any(k::vorn_player) ? KeyLayout::networked : KeyLayout::player; }

// --- creation ----------------------------------------------------------------------------------

void player_create(World& w, Entity& e) {
    Game& g = game(w);
    Fields& f = fields(e);
    {
        SaveFile save(g.data_dir);
        f.shoot = save.read(save_key::shoot, 0) == 1;
        f.hp = save.read(save_key::hp, 0);
        g.player = save.read(save_key::global_player, save_default::global_player);
    }
    w.create(k::create_buttons, 0, 0);

    player_fallback_values(w, e);

    playerslist(w, e);

    start_pose(w, e, f);
    e.image_speed = f.animsp;

    register_key_regions(w, KeyLayout::player);
    w.view().follow = e.id;
}

// --- the step ----------------------------------------------------------------------------------

PlayerSignals devices(World& w, Entity&) {
    PlayerSignals s = keyboard_signals(w.input());
    fill_from_pad(w.input(), s);
    return s;
}

// The player dies into its body, which takes the character's picture, and is gone.
bool die_into_body(World& w, Entity& e) {
    Entity& body = w.create(k::player_death, e.x, e.y);
    body.sprite = fields(e).spritedead;
    w.destroy(e);
    return true;
}

constexpr PlayerRules kPlayerRules{
    .activity_window = true, .signals = devices, .holds_when_parked = false, .die = die_into_body};

// Far above the room, a parked character stays where it is: no speed of its own or of the engine's.
void hold_if_parked(Entity& e, Fields& f, const PlayerRules& r) {
    if (!r.holds_when_parked || e.y >= kParkedBelow) return;
    f.vsp = f.hsp = f.grav = 0;
    e.hspeed = e.vspeed = e.gravity = 0;
}

void keep_activity_window(World& w, Entity& e) {
    const engine::View& v = w.view();
    // What falls out of the room stays awake wherever it is, so its own removal below the room fires:
    // the window ends at the room's bottom edge and would freeze it there for good.
    // The enemies' shots and what they leave behind end by their own clocks (a lifetime, the fuse, an
    // animation): frozen outside the window, a dynamite fallen into a pit would lie there for good.
    w.keep_awake({v.left - kWindowLeft, -kWindowAbove, v.left - kWindowLeft + kWindowWidth, w.room_height()},
                 &e,
                 {k::control, k::emptyhd, k::piranha, k::turnaround, k::npc_death, k::spike, k::star,
                  k::alien_fireball, k::snowball, k::rock, k::dinamite, k::explosion, k::hit});
}

void face(Entity& e, const Fields& f) {
    double sx = std::fabs(e.xscale);
    e.xscale = f.dir == 1 ? sx : -sx;
}

void touch_enemies(World& w, Entity& e, Fields& f) {
    Entity* enemy = w.meeting(e, 0, 0, k::npc);
    if (!enemy) return;
    if (is_laser(*enemy)) {
        hurt_player(w, e);
        return;
    }
    Game& g = game(w);
    Fields& ef = fields(*enemy);
    if (enemy->y > e.y && (f.vsp > 0 || w.any(k::piranha))) {
        ef.death = true;
        g.score += 200;
        f.vsp = f.jumpsp / 2;
        f.thrown = true;
    } else {
        hurt_player(w, e);
    }
    if (f.invincible) {
        ef.death = true;
        g.score += 200;
        f.vsp = f.jumpsp / 4;
        f.thrown = true;
    }
}

}  // namespace

void player_step(World& w, Entity& e, const PlayerRules& rules) {
    Fields& f = fields(e);

    // Everything far from the camera stands still.
    if (rules.activity_window) keep_activity_window(w, e);

    // Size and facing.
    double size = f.hp == 0 ? 0.5 : 0.7;
    e.xscale = size;
    e.yscale = size;
    face(e, f);

    // Keyboard, then the pad for what the keyboard left; the goal takes the controls away.
    PlayerSignals in = rules.signals(w, e);
    if (f.stopcontrol) in.right = in.left = in.jump = in.jump_released = in.shoot = false;

    // Walking with momentum; both directions at once are neither. Walls stop the player.
    f.walksp = in.run ? f.truesp * kRunFactor : f.truesp;
    if (in.right && in.left) in.right = in.left = false;
    walk(e, f, in.right, in.left, kPlayerBody);
    stop_at_wall(w, e, f, kPlayerBody);
    hold_if_parked(e, f, rules);
    e.x += f.hsp;

    // Jumping: from the ground, or once in the air unless just bounced.
    f.grounded = false;
    if (f.vsp >= 0 && f.thrown) f.thrown = false;
    take_off(w, e, f, in.jump, !f.thrown, in.right, in.left);

    // Enemies, springs and the chimney.
    touch_enemies(w, e, f);
    if (Entity* spring = w.meeting(e, 0, 0, k::spring)) {
        spring->image_speed = 0.5;
        w.audio().play("sfx_spring", false);
        f.vsp = f.jumpsp * 1.5;
        f.thrown = true;
    }
    if (Entity* chimney = w.meeting(e, 0, 0, k::chimney); chimney && chimney->y > e.y && f.vsp >= 0) {
        int room = w.find_room("hd_level6");
        if (room >= 0) w.goto_room(room);
    }

    // Releasing the jump early cuts the rise.
    if (in.jump_released && !f.thrown && f.vsp < -1) f.vsp = f.vsp / kJumpCut;

    // Standing on a block that was just bumped throws the player up.
    if (Entity* b = w.meeting(e, 0, 1, k::block); b && fields(*b).breakbrick) {
        f.vsp = kBumpThrow;
        f.thrown = true;
    }

    // Gravity, then up and down: the head bumps one block per frame, and the fall is capped.
    f.vsp += f.grav;
    meet_head_and_ground(w, e, f, kPlayerBody);
    hold_if_parked(e, f, rules);
    fall(e, f, kPlayerBody);

    // One fireball at a time.
    if (in.shoot && !w.any(k::fireball) && f.shoot) {
        double s = f.dir == 1 ? 1 : -1;
        Entity& fb = w.create(k::fireball, e.x + 8 * s, e.y - 62);
        fb.hspeed = 8 * s;
    }

    take_pose(e, f, kPlayerBody);

    // The room's sides.
    if (e.x > w.room_width() - kEdge || e.x < kEdge) {
        e.x = std::clamp(e.x, kEdge, w.room_width() - kEdge);
        f.hsp = 0;
        f.motionspd = 0;
    }

    // Landing restores the air jump; falling out or a hit while small kills.
    if (f.grounded) f.jumps_used = f.jumps;
    if (e.y > w.room_height()) f.death = true;
    if (f.hp < 0) f.death = true;
    if (f.death && rules.die(w, e)) return;

    // Platforms carry the player through the engine-applied speeds.
    if (w.any(k::movingh)) {
        Entity* near = w.meeting(e, 0, 15, k::movingh) ? w.nearest(e.x, e.y, k::movingh) : nullptr;
        e.hspeed = near ? fields(*near).xmov : 0;
    }
    if (w.any(k::movingv)) {
        Entity* near = w.meeting(e, 0, 1, k::movingv) ? w.nearest(e.x, e.y, k::movingv) : nullptr;
        if (near) {
            e.vspeed = fields(*near).ymov;
            f.grav = 0;
        } else {
            e.vspeed = 0;
            f.grav = 1.4;
        }
    }
}

namespace {

void player_timer0(World& w, Entity& e) {
    Fields& f = fields(e);
    f.damaged = false;
    f.invincible = false;
    w.audio().set_pitch(kLevelMusic, 1);
}

// --- the on-screen buttons ---------------------------------------------------------------------

struct ButtonPlace {
    double x, y, scale;
};
constexpr ButtonPlace kButtonA{1020, 430, 2}, kButtonB{830, 550, 2}, kPad{225, 500, 2.5};

template <const ButtonPlace& P>
void button_create(World&, Entity& e) {
    e.xscale = e.yscale = P.scale;
    e.alpha = 0.5;
    e.image_speed = 0;
}

template <const ButtonPlace& P>
void button_step(World& w, Entity& e) {
    e.x = w.view().left + P.x;
    e.y = w.view().top + P.y;
    // A finger (never the mouse) shows that this is a touch screen.
    for (const engine::PointerRaw& p : w.input().raw().pointers) {
        if (p.id >= 1) game(w).touched = true;
    }
    // The options may have turned the buttons off or on again since the level began.
    if (touch_off(w) != w.key_regions().empty()) register_key_regions(w, layout_here(w));
}

// The touch buttons would hide the level from a player with keys or a pad: by default they show
// once the screen has been touched in this run, or always where the command line asks for them;
// the options can show them always or never. Their key regions work whether drawn or not, unless
// they are off.
void button_draw(World& w, Entity& e) {
    const Game& g = game(w);
    bool shown = g.touch_always;
    switch (g.settings.touch) {
        case engine::TouchButtons::automatic: shown = shown || g.touched; break;
        case engine::TouchButtons::on: shown = true; break;
        case engine::TouchButtons::off: break;
    }
    if (shown) w.draw_self(e);
}

void create_buttons_create(World& w, Entity&) {
    w.create(k::button_a, 0, 0);
    w.create(k::button_b, 0, 0);
    w.create(k::oPause_Mobile, 0, 0);
    w.create(k::controller, 0, 0);
}

}  // namespace

PlayerSignals keyboard_signals(const engine::InputState& in) {
    PlayerSignals s;
    s.right = in.held(Key::right);
    s.left = in.held(Key::left);
    s.jump = in.pressed(Key::space);
    s.jump_released = in.released(Key::space);
    s.shoot = in.pressed(Key::z);
    s.run = in.held(Key::z);
    return s;
}

void fill_from_pad(const engine::InputState& in, PlayerSignals& s) {
    int pad = in.first_pad();
    if (pad < 0) return;
    s.right = s.right || in.pad_held(pad, PadButton::dpad_right);
    s.left = s.left || in.pad_held(pad, PadButton::dpad_left);
    s.jump = s.jump || in.pad_pressed(pad, PadButton::a);
    s.jump_released = s.jump_released || in.pad_released(pad, PadButton::a);
    s.shoot = s.shoot || in.pad_pressed(pad, PadButton::x);
}

void player_fallback_values(World& w, Entity& e) {
    Fields& f = fields(e);
    f.walksp = kFallbackWalk;
    f.truesp = f.walksp;
    f.jumpsp = kFallbackJump;
    f.grav = kFallbackGrav;
    f.animsp = kFallbackAnim;
    f.jumps = 1;
    f.jumps_used = f.jumps;
    f.death = false;
    f.thrown = false;
    f.stopcontrol = false;
    f.damaged = false;
    f.invincible = false;
    f.vswitch = false;
    f.hsp = 0;
    f.vsp = 0;
    f.grounded = true;
    f.dir = 1;
    f.motionspd = 0;
    f.accel = kFallbackAccel;
    f.spriteidle = w.sprite("nerlo_idle");
    f.spritejump = w.sprite("nerlo_jump");
    f.spriterun = w.sprite("nerlo_run");
    f.spritedead = w.sprite("nerlo_dead");
}

// With the touch buttons off, a touch on the level is only a touch: no key regions.
void register_key_regions(World& w, KeyLayout layout) {
    w.clear_key_regions();
    if (touch_off(w)) return;
    double gw = w.input().window_width() / 1200.0, gh = w.input().window_height() / 720.0;
    for (const KeyRegion& r : layout == KeyLayout::player ? kPlayerRegions : kNetworkedRegions) {
        double left = gw * r.left_grid + r.left_shift, top = gh * r.top_grid + r.top_shift;
        w.add_key_region(r.key, {left, top, left + r.width * gw, top + r.height * gh});
    }
}

// Blinking after a hit or a power-up: drawn only in the frames in which the phase turns to 1.
void player_draw(World& w, Entity& e) {
    Fields& f = fields(e);
    if (f.damaged) {
        f.vswitch = !f.vswitch;
        if (!f.vswitch) return;
    }
    w.draw_self(e);
}

void playerslist(World& w, Entity& e) {
    const Game& g = game(w);
    if (g.player != 1 && g.player != 2) return;
    double jump_level, run_level;
    {
        SaveFile save(g.data_dir);
        jump_level = save.read(save_key::jump_upgrade, 0);
    }
    {
        SaveFile save(g.data_dir);
        run_level = save.read(save_key::run_upgrade, 0);
    }
    Fields& f = fields(e);
    f.walksp = 7 + run_level / 2;
    f.truesp = f.walksp;
    f.jumpsp = -25 - jump_level / 1.5;
    f.grav = 1.4;
    f.animsp = 0.15;
    f.accel = 0.4;
    f.jumps = 1;
    f.jumps_used = 1;
    f.death = false;
    f.thrown = false;
    f.stopcontrol = false;
    f.damaged = false;
    const char* who = g.player == 1 ? "nerlo" : "rummo";
    auto sprite = [&](const char* pose) { return w.sprite(std::string(who) + "_" + pose); };
    f.spriteidle = sprite("idle");
    f.spritejump = sprite("jump");
    f.spriterun = sprite("run");
    f.spritedead = sprite("dead");
    e.mask = w.sprite("mask_player128");
}

void register_player_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    auto& p = t.define(k::player, "player");
    p.sprite = sprites.find("nerlo_idle");
    p.mask = sprites.find("mask_player128");
    sprites.expect(
        {"nerlo_jump", "nerlo_run", "nerlo_dead", "rummo_idle", "rummo_jump", "rummo_run", "rummo_dead"});
    p.depth = -10;
    p.on.create = player_create;
    p.on.step = [](World& w, Entity& e) { player_step(w, e, kPlayerRules); };
    p.on.draw = player_draw;
    p.on.timer[0] = player_timer0;

    auto& cb = t.define(k::create_buttons, "create_buttons");
    cb.on.create = create_buttons_create;

    auto& a = t.define(k::button_a, "button_a");
    a.sprite = sprites.find("button_a");
    a.depth = -1000;
    a.on.create = button_create<kButtonA>;
    a.on.step = button_step<kButtonA>;
    a.on.draw = button_draw;
    auto& b = t.define(k::button_b, "button_b");
    b.sprite = sprites.find("button_b");
    b.depth = -1000;
    b.on.create = button_create<kButtonB>;
    b.on.step = button_step<kButtonB>;
    b.on.draw = button_draw;
    auto& pad = t.define(k::controller, "controller");
    pad.sprite = sprites.find("controller");
    pad.depth = -1000;
    pad.on.create = button_create<kPad>;
    pad.on.step = button_step<kPad>;
    pad.on.draw = button_draw;
}

}  // namespace game
