// The time attack. An attempt begins at every entry into the raced level: the lives, power and
// score of a fresh world start, the level's own seed, and input read as a world's first frame
// reads it, so that a replay of the attempt started from nothing runs the very same frames. The
// timer counts every unpaused frame from the first in the room to the one the goal is touched in.
// A death restarts the attempt at once. A finished attempt that beats the best is kept with its
// replay, and the best run is raced as a ghost: a world of its own re-simulating that replay.
#include "menus/time_attack.h"

#include <iostream>

#include "game/fields.h"
#include "game/focus.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/level_table.h"
#include "game/text.h"

namespace game {

namespace {

using engine::Entity;
using engine::Key;
using engine::World;

constexpr int kResultsDelay = 40;    // frames between the goal and the results panel
constexpr int kMessageFrames = 240;  // how long a message stays
constexpr double kGhostAlpha = 0.4;
constexpr double kPanelWidth = 600, kPanelHeight = 400;
constexpr double kButtonWidth = 176, kButtonHeight = 64;
constexpr double kButtonTop = 300;  // within the panel
constexpr double kButtonLefts[] = {24, 212, 400};
constexpr double kLevelScale = 0.75;

TimeAttack& ta(World& w) { return game(w).time_attack; }

void end_mode(World& w);

bool racing(World& w) { return ta(w).on && w.room_index() == ta(w).room; }

void say(World& w, const std::string& text) {
    TimeAttack& t = ta(w);
    t.message = text;
    t.message_until = w.frame() + kMessageFrames;
    std::cerr << text << "\n";
}

// --- the attempt ---------------------------------------------------------------------------------

void begin_attempt(World& w) {
    Game& g = game(w);
    TimeAttack& t = g.time_attack;
    g.lives = 2;
    g.score = 0;
    g.coins = 0;
    g.pause = false;
    w.random().reseed(level_seed(t.room));
    w.forget_input();
    t.frames = 0;
    t.tick = 0;
    t.finish = -1;
    t.finish_tick = -1;
    t.kept = false;
    ++t.entries;
    t.ghost.reset();
    t.playback.reset();
    t.recorder.reset();
    t.recording.reset();
    if (t.watching && t.best) {
        t.playback = std::make_unique<engine::ReplayReader>();
        std::vector<std::string> errors;
        t.playback->load_text(t.best->replay, "the best run", errors);
        return;
    }
    t.watching = false;
    t.recording = std::make_unique<std::ostringstream>();
    t.recorder = std::make_unique<engine::ReplayWriter>(*t.recording);
    if (t.best && !t.best->stale && t.make_ghost) t.ghost = t.make_ghost(t.room, t.best->replay);
}

// Any other room ends the mode, however it is reached (the paused screen's way out, a restart of
// the game): the save comes back before anything of that room reads it.
void room_entry(World& w) {
    if (racing(w)) {
        begin_attempt(w);
    } else if (ta(w).on) {
        end_mode(w);
    }
}

// The ghost's best run no longer finishes: marked in its file, and raced no more.
void mark_stale(World& w) {
    TimeAttack& t = ta(w);
    t.ghost.reset();
    if (!t.best) return;
    t.best->stale = true;
    store_best_run(t.save_dir, w.room_def(t.room).name, *t.best);
    say(w, text(w, Text::ta_stale));
}

void step_ghost(World& w) {
    TimeAttack& t = ta(w);
    if (!t.ghost) return;
    t.ghost->step();
    if (t.ghost->failed()) mark_stale(w);
}

// A finished attempt: kept when it beats the best.
void finish_attempt(World& w) {
    TimeAttack& t = ta(w);
    t.previous_best = t.best && !t.best->stale ? t.best->frames : -1;
    t.new_best = false;
    if (t.watching || !t.recorder) return;
    std::string error;
    t.recorder->finish(error);
    if (t.checking || (t.previous_best >= 0 && t.finish >= t.previous_best)) return;
    BestRun run;
    run.frames = t.finish;
    run.replay = t.recording->str();
    t.best = run;
    t.new_best = true;
    if (!t.save_dir.empty() && !store_best_run(t.save_dir, w.room_def(t.room).name, run))
        say(w, text(w, Text::ta_not_stored));
}

void input_filter(World& w, engine::RawInput& raw) {
    if (!racing(w)) return;
    TimeAttack& t = ta(w);
    if (t.finish >= 0) {
        if (!t.kept) {
            t.kept = true;
            finish_attempt(w);
        }
        if (t.tick == t.finish_tick + kResultsDelay && !w.any(k::ta_results)) {
            const engine::View& v = w.view();
            w.create(k::ta_results, v.left + (v.width - kPanelWidth) / 2,
                     v.top + (v.height - kPanelHeight) / 2);
        }
        ++t.tick;
        return;
    }
    if (t.playback) {
        // Escape still leaves a watched run for the results.
        bool leave = raw.keys[static_cast<size_t>(Key::escape)];
        raw = t.playback->input_for(t.tick);
        if (leave) {
            t.finish = t.best->frames;
            t.finish_tick = t.tick - kResultsDelay;
        }
    }
    if (t.recorder) t.recorder->write_frame(t.tick, raw);
    ++t.tick;
    // A paused race holds its ghost too: the two keep to the timer's frames.
    if (!game(w).pause) {
        step_ghost(w);
        ++t.frames;
    }
}

// --- drawing ---------------------------------------------------------------------------------------

void draw_ghost(World& w) {
    TimeAttack& t = ta(w);
    if (!t.ghost || w.any(k::ta_results)) return;  // the results panel stands over the race
    const Entity* p = t.ghost->player();
    if (!p || !p->visible || p->sprite == engine::kNoSprite) return;
    engine::SpriteDraw d;
    d.sprite = p->sprite;
    d.frame = static_cast<int>(p->image_index);
    d.x = p->x - w.view().left;
    d.y = p->y - w.view().top;
    d.xscale = p->xscale;
    d.yscale = p->yscale;
    d.blend = 0xB0D0FF;
    d.alpha = kGhostAlpha;
    w.canvas().sprite(d);
}

void draw_clock(World& w) {
    TimeAttack& t = ta(w);
    engine::SpriteDraw plate;
    plate.sprite = w.sprite("ta_clock");
    plate.x = (w.view().width - 280) / 2;
    plate.y = 40;
    w.canvas().sprite(plate);
    long shown = t.finish >= 0 ? t.finish : t.frames;
    draw_menu_text(w, w.view().width / 2, 50, time_text(shown, w.frame_rate()), engine::Font::grobold,
                   engine::HAlign::centre);
    if (t.watching)
        draw_menu_text(w, w.view().width / 2, 110, text(w, Text::ta_best_run), engine::Font::impact,
                       engine::HAlign::centre);
}

void draw_message(World& w) {
    TimeAttack& t = ta(w);
    if (t.message.empty() || w.frame() > t.message_until) return;
    draw_menu_text(w, w.view().width / 2, w.view().height - 60, t.message, engine::Font::impact,
                   engine::HAlign::centre);
}

// The held directions, jump and run as small keys in the bottom left corner.
void draw_input_display(World& w) {
    if (!game(w).settings.input_display || !w.any(k::player)) return;
    const engine::InputState& in = w.input();
    int pad = in.first_pad();
    auto pad_held = [&](engine::PadButton b) { return pad >= 0 && in.pad_held(pad, b); };
    struct Cap {
        double x, y;
        bool held;
        std::string_view label;
    };
    const double left = 20, bottom = w.view().height - 20 - 48;
    const Cap caps[] = {
        {left + 52, bottom - 52, in.held(Key::up) || pad_held(engine::PadButton::dpad_up), "^"},
        {left, bottom, in.held(Key::left) || pad_held(engine::PadButton::dpad_left), "<"},
        {left + 52, bottom, in.held(Key::down) || pad_held(engine::PadButton::dpad_down), "v"},
        {left + 104, bottom, in.held(Key::right) || pad_held(engine::PadButton::dpad_right), ">"},
        {left + 176, bottom, in.held(Key::space) || pad_held(engine::PadButton::a),
         text(w, Text::ta_key_jump)},
        {left + 228, bottom, in.held(Key::z), text(w, Text::ta_key_run)},
    };
    for (const Cap& c : caps) {
        engine::SpriteDraw d;
        d.sprite = w.sprite("ta_key");
        d.frame = c.held ? 1 : 0;
        d.x = c.x;
        d.y = c.y;
        w.canvas().sprite(d);
        draw_menu_text(w, c.x + 24, c.y + 6, c.label, engine::Font::impact, engine::HAlign::centre);
    }
}

void overlay(World& w) {
    if (racing(w)) {
        draw_ghost(w);
        draw_clock(w);
    }
    draw_input_display(w);
    if (ta(w).on) draw_message(w);
}

// --- the results panel ---------------------------------------------------------------------------

enum class Choice { none, retry, watch, leave };

bool can_watch(World& w) { return ta(w).best && !ta(w).best->stale; }

Choice choice_at(World& w, const Entity& e, double x, double y) {
    for (int i = 0; i < 3; ++i) {
        double l = e.x + kButtonLefts[i], t = e.y + kButtonTop;
        if (x > l && x < l + kButtonWidth && y > t && y < t + kButtonHeight) {
            if (i == 1 && !can_watch(w)) return Choice::none;
            return static_cast<Choice>(i + 1);
        }
    }
    return Choice::none;
}

void results_create(World&, Entity& e) { e.image_speed = 0; }

void results_released(World& w, Entity& e) {
    Choice c = choice_at(w, e, w.pointer_room_x(), w.pointer_room_y());
    if (c == Choice::none) return;
    w.audio().play("sfx_coin", false);
    TimeAttack& t = ta(w);
    if (c == Choice::leave) {
        leave_time_attack(w);
        return;
    }
    t.watching = c == Choice::watch;
    w.restart_room();
}

void results_focus(World& w, const Entity& e, std::vector<engine::FocusTarget>& out) {
    for (int i = 0; i < 3; ++i) {
        if (i == 1 && !can_watch(w)) continue;
        out.push_back(focus_at(e, kButtonLefts[i], kButtonTop, kButtonLefts[i] + kButtonWidth,
                               kButtonTop + kButtonHeight, i == 2 ? kBack : kNoBack, i == 0));
    }
}

void results_draw(World& w, Entity& e) {
    w.draw_self(e);
    TimeAttack& t = ta(w);
    const int rate = w.frame_rate();
    const double cx = e.x + kPanelWidth / 2;
    Text title = t.watching ? Text::ta_best_run : t.new_best ? Text::ta_new_best : Text::ta_finished;
    draw_menu_text(w, cx, e.y + 30, text(w, title), engine::Font::grobold, engine::HAlign::centre);
    draw_menu_text(w, e.x + 60, e.y + 110, text(w, Text::ta_time), engine::Font::impact);
    draw_menu_text(w, e.x + 540, e.y + 110, time_text(t.finish, rate), engine::Font::impact,
                   engine::HAlign::right);
    draw_menu_text(w, e.x + 60, e.y + 160, text(w, Text::ta_best), engine::Font::impact);
    long best = t.best ? t.best->frames : -1;
    draw_menu_text(w, e.x + 540, e.y + 160, best >= 0 ? time_text(best, rate) : "-", engine::Font::impact,
                   engine::HAlign::right);
    draw_menu_text(w, e.x + 60, e.y + 210, text(w, Text::ta_difference), engine::Font::impact);
    std::string diff = t.previous_best >= 0 ? difference_text(t.finish, t.previous_best, rate) : "-";
    draw_menu_text(w, e.x + 540, e.y + 210, diff, engine::Font::impact, engine::HAlign::right);
    const Text labels[] = {Text::ta_retry, Text::ta_watch, Text::ta_leave};
    for (int i = 0; i < 3; ++i) {
        engine::SpriteDraw d;
        d.sprite = w.sprite("ta_button");
        d.frame = i;
        d.x = e.x + kButtonLefts[i];
        d.y = e.y + kButtonTop;
        d.alpha = i == 1 && !can_watch(w) ? 0.35 : 1;
        w.canvas().sprite(d);
        draw_menu_text(w, d.x + kButtonWidth / 2, d.y + 14, text(w, labels[i]), engine::Font::impact,
                       engine::HAlign::centre);
    }
}

// --- the level buttons of a world menu -------------------------------------------------------------

void level_create(World&, Entity& e) {
    e.image_index = 3;
    e.image_speed = 0;
    e.xscale = e.yscale = kLevelScale;
}

void level_released(World& w, Entity& e) {
    int room = w.find_room(levels::level_room(fields(e).resume));
    if (room < 0) return;
    w.audio().play("sfx_coin", false);
    start_time_attack(w, room);
    w.goto_room(room);
}

void level_draw(World& w, Entity& e) {
    w.draw_self(e);
    int level = fields(e).resume;
    int world = levels::world_of_level(level);
    if (level == levels::first_level(world))
        draw_menu_text(w, w.room_width() / 2, e.y - 44, text(w, Text::ta_title), engine::Font::impact,
                       engine::HAlign::centre);
    std::string label = std::to_string(world) + "-" + std::to_string(level - levels::first_level(world) + 1);
    draw_menu_text(w, e.x + kButtonWidth * kLevelScale / 2, e.y + 8, label, engine::Font::impact,
                   engine::HAlign::centre);
    if (fields(e).best >= 0)
        draw_menu_text(w, e.x + kButtonWidth * kLevelScale / 2, e.y + 56,
                       time_text(static_cast<long>(fields(e).best), 60), engine::Font::impact,
                       engine::HAlign::centre);
}

// The best time of a level button's level, read once when the button is made (a new best can only be
// set in the level, and the world menu is made again on the way back): -1 when there is none.
double menu_best(World& w, int level) {
    std::string problem;
    const std::filesystem::path& dir = ta(w).on ? ta(w).save_dir : game(w).data_dir;
    auto best = read_best_run(dir, levels::level_room(level), problem);
    return best && !best->stale ? static_cast<double>(best->frames) : -1;
}

}  // namespace

void start_time_attack(World& w, int room) {
    Game& g = game(w);
    TimeAttack& t = g.time_attack;
    if (!t.on) {
        t.save_dir = g.data_dir;
        g.data_dir.clear();  // no save while racing
    }
    t.on = true;
    t.room = room;
    t.watching = false;
    std::string problem;
    t.best = read_best_run(t.save_dir, w.room_def(room).name, problem);
    if (!problem.empty()) say(w, text(w, Text::ta_garbled));
    if (!problem.empty()) std::cerr << problem << "\n";
}

namespace {

void end_mode(World& w) {
    Game& g = game(w);
    TimeAttack& t = g.time_attack;
    if (t.on) g.data_dir = t.save_dir;
    t.on = false;
    t.ghost.reset();
    t.recorder.reset();
    t.recording.reset();
    t.playback.reset();
    t.best.reset();
}

}  // namespace

void leave_time_attack(World& w) {
    int world = levels::world_of_room(w.room_def(ta(w).room).name);
    end_mode(w);
    int menu = w.find_room(levels::world_menu(world > 0 ? world : 1));
    if (menu >= 0) w.goto_room(menu);
}

void add_time_attack_buttons(World& w, int world) {
    if (world < 1 || world > levels::kWorlds) return;
    const double width = kButtonWidth * kLevelScale, gap = 16;
    const int n = levels::last_level(world) - levels::first_level(world) + 1;
    double x = (w.room_width() - (n * width + (n - 1) * gap)) / 2;
    for (int level = levels::first_level(world); level <= levels::last_level(world); ++level) {
        Entity& b = w.create(k::ta_level, x, 540);
        fields(b).resume = level;
        fields(b).best = menu_best(w, level);
        x += width + gap;
    }
}

void install_time_attack(World& w) {
    w.add_room_entry(room_entry);
    w.add_input_filter(input_filter);
    w.add_screen_overlay(overlay);
}

void register_time_attack_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    sprites.expect({"ta_clock", "ta_key", "ta_button"});
    auto& level = t.define(k::ta_level, "ta_level");
    level.sprite = sprites.find("ta_button");
    level.depth = -100;
    level.on.create = level_create;
    level.on.pointer_released = level_released;
    level.on.draw = level_draw;
    level.on.focus = focus_whole<>;

    auto& results = t.define(k::ta_results, "ta_results");
    results.sprite = sprites.find("ta_panel");
    results.depth = -2000;
    results.on.create = results_create;
    results.on.pointer_released = results_released;
    results.on.draw = results_draw;
    results.on.focus = results_focus;
    results.focus_layer = kDialogLayer;
}

}  // namespace game
