// The local game service's two screens, drawn on a board over the room: the eleven achievements,
// each locked or unlocked with the day it was first unlocked, and the five worlds' leaderboards with
// this device's best scores and the days they were set. A tap, Escape or the pad's B closes the
// board; a tap on the profile's name names it. And the toast: a small banner for two seconds when an
// achievement is unlocked the first time.
#include <string>

#include "engine/dialogs.h"

#include "engine/world.h"
#include "game/focus.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/text.h"
#include "menus/local_service.h"
#include "menus/service_buttons.h"
#include "menus/service_ids.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

constexpr double kPanelLeft = 100, kPanelTop = 40;  // in the view
constexpr int kToastFrames = 120;
constexpr double kToastTop = 16, kToastHeight = 112;
constexpr int kPanelDepth = -3000;

// The room's buttons under the board take no press while it is up.
constexpr engine::KindId kUnderPanel[] = {k::single_player, k::gotoshop,     k::exit,   k::goto_credits,
                                          k::achievements,  k::leaderboards, k::options};

LocalGameService* local(World& w) { return dynamic_cast<LocalGameService*>(w.game_service()); }

// Where the profile's name stands on the board, relative to it: a tap there names the profile.
constexpr engine::Rect kName{640, 18, 960, 66};

bool on_name(World& w, const Entity& e) {
    double x = w.pointer_room_x() - e.x, y = w.pointer_room_y() - e.y;
    return x > kName.left && x < kName.right && y > kName.top && y < kName.bottom;
}

void panel_create(World& w, Entity& e) {
    e.image_speed = 0;
    for (engine::KindId kind : kUnderPanel) {
        w.for_each(kind, [&](Entity& other) { w.set_active(other, false); });
    }
}

void panel_destroy(World& w, Entity&) {
    for (engine::KindId kind : kUnderPanel) w.activate_kind(kind);
}

// A tap on the name asks for a new one; anywhere else it closes the board.
void panel_released(World& w, Entity& e) {
    w.audio().play("sfx_coin", false);
    engine::Dialogs* d = w.dialogs();
    if (on_name(w, e) && d && local(w)) {
        e.ident = std::to_string(d->prompt_async(text(w, Text::profile_prompt), local(w)->profile_name()));
        return;
    }
    w.destroy(e);
}

void panel_dialog(World& w, Entity& e) {
    const engine::DialogAnswer& a = w.dialog_answer();
    if (e.ident != std::to_string(a.id) || a.status != 1) return;
    e.ident.clear();
    if (LocalGameService* s = local(w); s && !a.text.empty()) s->set_profile_name(a.text);
}

// The board first, which closes it (the way back), then the name.
void panel_focus(World& w, const Entity& e, std::vector<engine::FocusTarget>& out) {
    if (!w.has_box(e)) return;
    out.push_back({w.box(e), kBack, true});
    if (local(w)) out.push_back(focus_at(e, kName.left, kName.top, kName.right, kName.bottom));
}

void text_at(World& w, double x, double y, const std::string& s, engine::Font font,
             engine::HAlign align = engine::HAlign::left) {
    draw_menu_text(w, x, y, s, font, align);
}

void draw_achievements(World& w, Entity& e, const LocalGameService* s) {
    engine::SpriteId mark = w.sprite("service_mark");
    for (int a = 0; a < service::kAchievementCount; ++a) {
        const service::Entry& entry = service::kAchievements[static_cast<size_t>(a)];
        double row = e.y + 104 + 44 * a;
        int day = s ? s->unlocked_on(entry.id) : 0;
        engine::SpriteDraw d;
        d.sprite = mark;
        d.frame = day != 0 ? 1 : 0;
        d.x = e.x + 48;
        d.y = row - 2;
        w.canvas().sprite(d);
        text_at(w, e.x + 110, row + 8, text(w, entry.title), engine::Font::impact);
        std::string when = day != 0 ? LocalGameService::day_text(day) : text(w, Text::achievement_locked);
        text_at(w, e.x + 950, row + 8, when, engine::Font::impact, engine::HAlign::right);
    }
}

void draw_leaderboards(World& w, Entity& e, const LocalGameService* s) {
    text_at(w, e.x + 60, e.y + 130, text(w, Text::boards_world), engine::Font::impact);
    text_at(w, e.x + 620, e.y + 130, text(w, Text::boards_best), engine::Font::impact, engine::HAlign::right);
    text_at(w, e.x + 950, e.y + 130, text(w, Text::boards_set_on), engine::Font::impact,
            engine::HAlign::right);
    for (int i = 0; i < service::kWorldBoards; ++i) {
        const service::Entry& entry = service::kLeaderboards[static_cast<size_t>(i)];
        double row = e.y + 190 + 70 * i;
        double best = s ? s->best_score(entry.id) : 0;
        int day = s ? s->best_set_on(entry.id) : 0;
        text_at(w, e.x + 60, row, text(w, entry.title), engine::Font::grobold);
        text_at(w, e.x + 620, row, number_text(best), engine::Font::grobold, engine::HAlign::right);
        text_at(w, e.x + 950, row + 6, day != 0 ? LocalGameService::day_text(day) : "-", engine::Font::impact,
                engine::HAlign::right);
    }
}

void panel_draw(World& w, Entity& e) {
    w.draw_self(e);
    const LocalGameService* s = local(w);
    bool boards = e.image_index >= 1;
    text_at(w, e.x + 500, e.y + 24, text(w, boards ? Text::leaderboards_title : Text::achievements_title),
            engine::Font::grobold, engine::HAlign::centre);
    if (s) text_at(w, e.x + 950, e.y + 30, s->profile_name(), engine::Font::impact, engine::HAlign::right);
    if (boards) {
        draw_leaderboards(w, e, s);
    } else {
        draw_achievements(w, e, s);
    }
    text_at(w, e.x + 500, e.y + 596, text(w, Text::close_hint), engine::Font::impact, engine::HAlign::centre);
}

// --- service_toast ------------------------------------------------------------------------------

void toast_create(World&, Entity& e) { e.timer[0] = kToastFrames; }

void toast_timer0(World& w, Entity& e) { w.destroy(e); }

void toast_draw_screen(World& w, Entity& e) {
    engine::SpriteDraw d;
    d.sprite = e.sprite;
    d.x = e.x;
    d.y = e.y;
    w.canvas().sprite(d);
    draw_menu_text(w, e.x + 240, e.y + 18, text(w, Text::achievement_unlocked), engine::Font::impact,
                   engine::HAlign::centre);
    for (const service::Entry& entry : service::kAchievements) {
        if (entry.id == e.ident) {
            draw_menu_text(w, e.x + 240, e.y + 58, text(w, entry.title), engine::Font::impact,
                           engine::HAlign::centre);
        }
    }
}

}  // namespace

void open_service_screen(World& w, bool leaderboards) {
    Entity& panel = w.create(k::service_panel, w.view().left + kPanelLeft, w.view().top + kPanelTop);
    panel.image_index = leaderboards ? 1 : 0;
}

void show_unlock_toast(World& w, std::string_view achievement) {
    // Toasts that come together stand one under another.
    int shown = w.count_all(k::service_toast);
    Entity& t = w.create(k::service_toast, 600 - 240, kToastTop + kToastHeight * shown);
    t.ident = std::string(achievement);  // which achievement it tells of
}

void register_service_screen_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    auto& panel = t.define(k::service_panel, "service_panel");
    panel.sprite = sprites.find("service_panel");
    sprites.expect({"service_mark"});  // drawn over the panel
    panel.depth = kPanelDepth;
    panel.on.create = panel_create;
    panel.on.destroy = panel_destroy;
    panel.on.pointer_released = panel_released;
    panel.on.draw = panel_draw;
    panel.on.focus = panel_focus;
    panel.on.dialog = panel_dialog;
    panel.focus_layer = kDialogLayer;

    auto& toast = t.define(k::service_toast, "service_toast");
    toast.sprite = sprites.find("service_toast");
    toast.persistent = true;
    toast.depth = kPanelDepth - 10;
    toast.on.create = toast_create;
    toast.on.timer[0] = toast_timer0;
    toast.on.draw = [](World&, Entity&) {};  // drawn in the screen layer only
    toast.on.draw_screen = toast_draw_screen;
}

}  // namespace game
