// The small screen elements around the pause button: the pause menu with its two pages, the sound
// toggle, the help panel and the buttons that open it, and outside the levels the credits room and
// the link buttons. Every one of the paused screen removes itself in the first frame the game is not
// paused, so resuming needs no clean-up list.
#include "menus/overlays.h"

#include <optional>
#include <string>

#include "engine/dialogs.h"
#include "engine/world.h"
#include "game/fields.h"
#include "game/focus.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/save_file.h"
#include "game/text.h"
#include "game/texts.h"
#include "menus/options.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

// The pages the link buttons open: settings of this build.
constexpr const char* kFacebookPage = "https://example.org/nerlo-rummo/facebook";
constexpr const char* kTwitterPage = "https://example.org/nerlo-rummo/twitter";
// The four credit lines: the music, its address, the sprite art, its address.
constexpr Text kCreditLines[4] = {Text::credits_music, Text::credits_music_page, Text::credits_art,
                                  Text::credits_art_page};

constexpr int kOverlayDepth = -1100;  // above the frozen level, below the pause button's wipe

void coin(World& w) { w.audio().play("sfx_coin", false); }
void death(World& w) { w.audio().play("sfx_death", false); }
bool paused(World& w) { return game(w).pause; }

void still(World&, Entity& e) { e.image_speed = 0; }

// Every element of the paused screen goes as soon as the game runs again.
void gone_when_running(World& w, Entity& e) {
    if (!paused(w)) w.destroy(e);
}

// --- oVolume: the sound toggle -------------------------------------------------------------------
// The one that `control` makes at the start of the game applies the saved setting in its first step
// and goes at once, since the game is not paused; the one on the paused screen stays to be toggled
// and saves the setting as it is toggled and again as it goes.

void volume_create(World& w, Entity& e) {
    SaveFile save(game(w).data_dir);
    fields(e).mute = save.read(save_key::mute, save_default::mute) == 1;
    e.image_index = 1;
    e.image_speed = 0;
    e.xscale = e.yscale = 0.5;
}

void volume_step(World& w, Entity& e) {
    bool mute = fields(e).mute;
    w.audio().set_master_gain(mute ? 0 : 1);
    e.image_index = mute ? 0 : 1;
    if (!paused(w)) w.destroy(e);
}

void save_mute(World& w, const Entity& e) {
    SaveFile save(game(w).data_dir);
    save.write(save_key::mute, fields(e).mute ? 1 : 0);
    save.close();
}

// Stored at once: a restart or a quit from the pause menu changes the room without the toggle's
// removal, and the setting must survive those too.
void volume_pressed(World& w, Entity& e) {
    Fields& f = fields(e);
    f.mute = !f.mute;
    save_mute(w, e);
}

// Only the toggle of the paused screen: the one made at the start of the game goes at once.
void volume_focus(World& w, const Entity& e, std::vector<engine::FocusTarget>& out) {
    if (paused(w)) focus_whole<>(w, e, out);
}

void volume_destroy(World& w, Entity& e) { save_mute(w, e); }

// --- pausemenu: resume, restart, quit, and the quit confirmation ------------------------------------

void pausemenu_create(World& w, Entity& e) {
    e.y -= 100;
    e.image_index = 0;
    e.image_speed = 0;
    e.xscale = e.yscale = 1;
    // The help buttons and the shop sign of the paused screen come with the menu.
    const engine::View& v = w.view();
    w.create(k::info, v.left + 60, v.top + 560);
    w.create(k::tip, v.left + 1060, v.top + 560);
    w.create(k::shop, v.left + 880, v.top + 200);
    add_pause_options(w, 200, 80);  // beside the sound toggle
}

// Strict bounds: a pointer exactly on an edge hits nothing.
bool inside(double v, double low, double high) { return v > low && v < high; }

// Restarting costs a life; without one left the run is over and the title comes back.
void restart_level(World& w) {
    Game& g = game(w);
    death(w);
    if (g.lives > 0) {
        w.activate_all();
        g.lives -= 1;
        w.restart_room();
    } else {
        int menu = w.find_room("menu");
        if (menu >= 0) w.goto_room(menu);
    }
}

// The entries, relative to the menu's position. Page 0: resume, restart, the inert entry, quit;
// page 1: quit for good, and back.
constexpr engine::Rect kResume{80, 100, 240, 170}, kRestart{80, 170, 240, 240}, kInert{80, 250, 240, 320},
    kQuit{80, 330, 240, 400};
constexpr engine::Rect kQuitForGood{40, 315, 114, 400}, kQuitBack{210, 315, 290, 400};

bool inside(double mx, double my, const engine::Rect& r) {
    return inside(mx, r.left, r.right) && inside(my, r.top, r.bottom);
}

void pausemenu_released(World& w, Entity& e) {
    double mx = w.pointer_room_x() - e.x, my = w.pointer_room_y() - e.y;
    if (e.image_index == 0) {
        if (inside(mx, my, kResume)) {
            // As a press on the pause button does: the button thaws the level in its step.
            game(w).pause = false;
            w.for_each(k::oPause_Mobile, [](Entity& b) { fields(b).d = true; });
            coin(w);
        } else if (inside(mx, my, kRestart)) {
            restart_level(w);
        } else if (inside(mx, my, kInert)) {
            coin(w);
        } else if (inside(mx, my, kQuit)) {
            e.image_index = 1;
            coin(w);
        }
    } else if (inside(mx, my, kQuitForGood)) {
        death(w);
        w.restart_game();
    } else if (inside(mx, my, kQuitBack)) {
        e.image_index = 0;
    }
}

// The inert entry takes no focus: it does nothing but sound.
void pausemenu_focus(World&, const Entity& e, std::vector<engine::FocusTarget>& out) {
    auto at = [&](const engine::Rect& r, int back = kNoBack, bool first = false) {
        out.push_back(focus_at(e, r.left, r.top, r.right, r.bottom, back, first));
    };
    if (e.image_index == 0) {
        at(kResume, kNoBack, true);
        at(kRestart);
        at(kQuit);
    } else {
        at(kQuitBack, kBack);
        at(kQuitForGood);
    }
}

void pausemenu_draw(World& w, Entity& e) {
    w.draw_self(e);
    double cx = e.x + 160;
    if (e.image_index == 0) {
        draw_menu_text(w, cx, e.y + 30, text(w, Text::pause_title), engine::Font::grobold,
                       engine::HAlign::centre);
        // The entries in the small face, inside their buttons; the inert entry has neither.
        draw_menu_text(w, cx, e.y + 120, text(w, Text::pause_resume), engine::Font::impact,
                       engine::HAlign::centre);
        draw_menu_text(w, cx, e.y + 192, text(w, Text::pause_restart), engine::Font::impact,
                       engine::HAlign::centre);
        draw_menu_text(w, cx, e.y + 352, text(w, Text::pause_quit), engine::Font::impact,
                       engine::HAlign::centre);
    } else {
        draw_menu_text(w, cx, e.y + 60, text(w, Text::quit_title_1), engine::Font::grobold,
                       engine::HAlign::centre);
        draw_menu_text(w, cx, e.y + 110, text(w, Text::quit_title_2), engine::Font::grobold,
                       engine::HAlign::centre);
        draw_menu_text(w, cx, e.y + 180, text(w, Text::quit_warning_1), engine::Font::impact,
                       engine::HAlign::centre);
        draw_menu_text(w, cx, e.y + 215, text(w, Text::quit_warning_2), engine::Font::impact,
                       engine::HAlign::centre);
    }
}

// --- info, tip, instructions, shop: the help panel and what opens it ----------------------------

void open_instructions(World& w, double x, double y) {
    w.create(k::instructions, x + 20, y - 140);
    coin(w);
}

void info_released(World& w, Entity& e) { open_instructions(w, e.x, e.y); }

// The tip opens the same panel in the same place, over the info button.
void tip_released(World& w, Entity& e) {
    const Entity* info = w.first(k::info);
    if (!info) info = &e;
    open_instructions(w, info->x, info->y);
}

constexpr engine::KindId kPanelHides[] = {k::pausemenu, k::shop, k::tip, k::info};

// While the panel is up only the panel reacts.
void instructions_create(World& w, Entity& e) {
    e.image_speed = 0;
    for (engine::KindId kind : kPanelHides) {
        w.for_each(kind, [&](Entity& other) { w.set_active(other, false); });
    }
}

void instructions_held(World& w, Entity& e) {
    w.destroy(e);
    for (engine::KindId kind : kPanelHides) w.activate_kind(kind);
}

// What the game does with the keyboard, a pad and the touch screen.
struct HelpLine {
    double y;
    std::optional<Text> device;  // none on a line that goes on from the one above
    Text what;
};
constexpr HelpLine kHelpLines[] = {
    {76, Text::help_keys, Text::help_keys_1},
    {112, std::nullopt, Text::help_keys_2},
    {156, Text::help_pad, Text::help_pad_1},
    {200, Text::help_touch, Text::help_touch_1},
};

void instructions_draw(World& w, Entity& e) {
    w.draw_self(e);
    draw_menu_text(w, e.x + 540, e.y + 20, text(w, Text::help_title), engine::Font::grobold,
                   engine::HAlign::centre);
    for (const HelpLine& line : kHelpLines) {
        if (line.device)
            draw_menu_text(w, e.x + 40, e.y + line.y, text(w, *line.device), engine::Font::impact);
        draw_menu_text(w, e.x + 170, e.y + line.y, text(w, line.what), engine::Font::impact);
    }
    draw_menu_text(w, e.x + 540, e.y + 244, text(w, Text::close_hint), engine::Font::impact,
                   engine::HAlign::centre);
}

// --- credits and the link buttons ----------------------------------------------------------------

void credits_draw(World& w, Entity&) {
    draw_menu_text(w, w.room_width() / 2 - 102, 60, text(w, Text::credits_title), engine::Font::grobold);
    for (int i = 0; i < 4; ++i)
        draw_menu_text(w, 60, 200 + 100 * i, text(w, kCreditLines[i]), engine::Font::grobold);
}

void goto_credits_released(World& w, Entity&) {
    int room = w.find_room("rm_credits");
    if (room >= 0) w.goto_room(room);
    coin(w);
}

template <const char* const& Page>
void link_pressed(World& w, Entity&) {
    if (engine::Dialogs* d = w.dialogs()) d->open_url(Page);
}

}  // namespace

void register_overlay_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    // The sprite is named after the kind unless another (or none, for nullptr) is given.
    auto element = [&](engine::KindId id, const char* name, const char* sprite = "") -> engine::Kind& {
        auto& e = t.define(id, name);
        e.sprite = !sprite ? engine::kNoSprite : sprites.find(*sprite ? sprite : name);
        e.depth = kOverlayDepth;
        e.on.create = still;
        return e;
    };
    auto& vol = element(k::oVolume, "oVolume", "volume");
    vol.on.create = volume_create;
    vol.on.step = volume_step;
    vol.on.pointer_pressed = volume_pressed;
    vol.on.destroy = volume_destroy;
    vol.on.focus = volume_focus;
    vol.focus_layer = kPausedLayer;

    auto& menu = element(k::pausemenu, "pausemenu");
    menu.on.create = pausemenu_create;
    menu.on.step = gone_when_running;
    menu.on.pointer_released = pausemenu_released;
    menu.on.draw = pausemenu_draw;
    menu.on.focus = pausemenu_focus;
    menu.focus_layer = kPausedLayer;

    auto& info = element(k::info, "info");
    info.on.step = gone_when_running;
    info.on.pointer_released = info_released;
    info.on.focus = focus_whole<>;
    info.focus_layer = kPausedLayer;
    auto& tip = element(k::tip, "tip");
    tip.on.step = gone_when_running;
    tip.on.pointer_released = tip_released;
    tip.on.focus = focus_whole<>;
    tip.focus_layer = kPausedLayer;
    element(k::shop, "shop").on.step = gone_when_running;

    auto& panel = element(k::instructions, "instructions");
    panel.depth = kOverlayDepth - 10;
    panel.on.create = instructions_create;
    panel.on.step = gone_when_running;
    panel.on.pointer_held = instructions_held;
    panel.on.draw = instructions_draw;
    panel.on.focus = focus_whole<kBack>;
    panel.focus_layer = kPanelLayer;

    auto& credits = element(k::credits, "credits", nullptr);
    credits.on.draw = credits_draw;
    auto& to_credits = element(k::goto_credits, "goto_credits");
    to_credits.on.pointer_released = goto_credits_released;
    to_credits.on.focus = focus_whole<>;
    auto& facebook = element(k::facebook, "facebook");
    facebook.on.pointer_pressed = link_pressed<kFacebookPage>;
    facebook.on.focus = focus_whole<>;
    auto& twitter = element(k::twitter, "twitter");
    twitter.on.pointer_pressed = link_pressed<kTwitterPage>;
    twitter.on.focus = focus_whole<>;
}

}  // namespace game
