// The entities around the networked game that every player sees: the chat, the player list and the
// shared clock. The chat and the clock are mirrored to the other peers whatever room they are in; the
// chat's copies only carry their player's message, the local chat lists everybody's.
#include <string>
#include <variant>

#include "engine/input.h"
#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/text.h"
#include "game/texts.h"
#include "net/engine/mp.h"
#include "net/engine/sync_values.h"
#include "net/engine/vorn.h"
#include "net/engine/vorn_log.h"
#include "net/game/lobby.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

constexpr double kLineHeight = 20;
constexpr double kListRowHeight = 26;
constexpr int kClockTop = 2000, kClockStart = 1000;

// The display name of a player's networked player, when it is in this room and has one.
const std::string* player_name(World& w, const std::string& hash) {
    Entity* p = net::vorn_findPlayerInstance(w, k::vorn_player, hash);
    const Fields* f = p ? fields_if(*p) : nullptr;
    return f ? &f->name : nullptr;
}

std::string shown_name(World& w, const std::string* name) {
    return name && !name->empty() ? *name : text(w, Text::chat_nameless);
}

// A line the screen draws as one line: '#' would break it.
std::string one_line(std::string s) {
    for (char& c : s)
        if (c == '#') c = ' ';
    return s;
}

// Where the overlays stand: fixed on the screen, whatever part of the level the view shows.
double on_screen_x(World& w, double x) { return w.view().left + x; }
double on_screen_y(World& w, double y) { return w.view().top + y; }

// --- the chat -------------------------------------------------------------------------------------

void chat_create(World& w, Entity& e) {
    Fields& f = fields(e);
    net::mp_sync(w, e);
    net::mp_stayAlive(w, e);
    net::mp_add(w, e, "message", "message", 11, 5);
    net::mp_setType(w, e, "message", net::sync_changes);
    f.message.clear();
    net::mp_map_syncIn(w, e, "message", f.message);
    if (net::vorn_isLocal(w, e) == 1) {
        f.output.clear();
        f.cache.clear();
    }
}

bool local(World& w, Entity& e) { return net::vorn_isLocal(w, e) == 1; }

void open_prompt(World& w, Entity& e) {
    Fields& f = fields(e);
    engine::Dialogs* d = w.dialogs();
    if (!d || f.str_id >= 0) return;  // one prompt at a time
    f.str_id = d->prompt_async(text(w, Text::chat_prompt), "");
    w.audio().play("sfx_lobby", false);
}

// The button stays where it was placed on the screen, and Enter or the pad's B opens the prompt as a
// click on it does.
void chat_begin_step(World& w, Entity& e) {
    if (!local(w, e)) return;
    e.x = on_screen_x(w, e.xstart);
    e.y = on_screen_y(w, e.ystart);
    w.moved(e);
    const engine::InputState& in = w.input();
    const int pad = in.first_pad();
    if (in.pressed_on_keyboard(engine::Key::enter) || (pad >= 0 && in.pad_pressed(pad, engine::PadButton::b)))
        open_prompt(w, e);
}

// Every player's newest message, once: a text repeated by its player is not listed again.
void chat_step(World& w, Entity& e) {
    if (!local(w, e)) return;
    const std::vector<std::string>* players = net::vorn_getPlayers(w);
    if (!players) return;
    Fields& f = fields(e);
    for (const std::string& hash : *players) {
        Entity* chat = net::vorn_findPlayerInstance(w, k::vorn_chat, hash);
        if (!chat) continue;
        const std::string& message = fields(*chat).message;
        if (message.empty()) continue;
        auto it = f.cache.find(hash);
        if (it != f.cache.end() && it->second == message) continue;
        f.cache.insert_or_assign(hash, message);
        f.output.push_back(shown_name(w, player_name(w, hash)) + ": " + message);
        net::vorn_debugger(w, "vorn_chat", net::vlog::info, "CHAT: " + f.output.back());
        w.audio().play("sfx_chat", false);
    }
}

// On copies this takes the received message into the field.
void chat_end_step(World& w, Entity& e) {
    Fields& f = fields(e);
    const engine::NetValue v = net::mp_map_syncOut(w, e, "message", f.message);
    if (const auto* text = std::get_if<std::string>(&v)) f.message = *text;
}

void chat_released(World& w, Entity& e) {
    if (local(w, e)) open_prompt(w, e);
}

void chat_dialog(World& w, Entity& e) {
    Fields& f = fields(e);
    const engine::DialogAnswer& a = w.dialog_answer();
    if (!local(w, e) || a.id != f.str_id) return;
    f.str_id = -1;
    const std::string line = chat_line(a.text);
    if (a.status == 0 || line.empty()) return;
    f.message = line;
    net::mp_map_syncIn(w, e, "message", f.message);
}

// The newest line 70 pixels above the bottom of the screen, the older ones above it, each on a strip
// of the chat box; then the button.
void chat_draw(World& w, Entity& e) {
    if (!local(w, e)) return;
    const Fields& f = fields(e);
    const double n = static_cast<double>(f.output.size());
    const engine::SpriteId strip = w.sprite("chat_line");
    for (std::size_t i = 0; i < f.output.size(); ++i) {
        const double x = on_screen_x(w, 50);
        const double y = on_screen_y(w, w.view().height - 50 - kLineHeight * n + kLineHeight * double(i));
        engine::SpriteDraw d;
        d.sprite = strip;
        d.x = x - 8;
        d.y = y - 2;
        d.alpha = 0.75;
        w.canvas().sprite(d);
        draw_menu_text(w, x, y, one_line(f.output[i]), engine::Font::impact);
    }
    w.draw_self(e);
    draw_menu_text(w, e.x + 78, e.y - 26, text(w, Text::chat_hint), engine::Font::impact,
                   engine::HAlign::right);
}

// --- the player list ------------------------------------------------------------------------------

// The list's lines: each player's name, or "(Other room)".
std::vector<std::string> listed(World& w) {
    std::vector<std::string> lines;
    if (const std::vector<std::string>* players = net::vorn_getPlayers(w)) {
        for (const std::string& hash : *players) {
            const std::string* name = player_name(w, hash);
            lines.push_back(one_line(name ? shown_name(w, name) : text(w, Text::players_other_room)));
        }
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : ", ") + l;
    return out;
}

// A player who joins is welcomed with a sound; the engine's log tells of every change to the list.
void playerlist_step(World& w, Entity& e) {
    const std::vector<std::string> lines = listed(w);
    Fields& f = fields(e);
    const int n = static_cast<int>(lines.size());
    if (f.players > 0 && n > f.players) w.audio().play("sfx_join", false);
    f.players = n;
    const std::string names = joined(lines);
    if (names != f.message) {
        f.message = names;
        net::vorn_debugger(w, "vorn_playerlist", net::vlog::info,
                           text(w, Text::players_title) + " " + std::to_string(n) + " (" + names + ")");
    }
}

// "Players:" and their count, then a line a player: a dark figure and the name, or "(Other room)"
// for a player whose networked player is not in this room.
void playerlist_draw(World& w, Entity& e) {
    const std::vector<std::string> lines = listed(w);
    const std::size_t n = lines.size();
    engine::SpriteDraw panel;
    panel.sprite = e.sprite;
    panel.x = on_screen_x(w, 20);
    panel.y = on_screen_y(w, 24);
    panel.alpha = 0.9;
    w.canvas().sprite(panel);
    engine::TextDraw t;
    t.x = on_screen_x(w, 40);
    t.y = on_screen_y(w, 35);
    w.canvas().text(t, text(w, Text::players_title) + " " + std::to_string(n));
    const engine::SpriteId figure = w.sprite("nerlo_idle");
    for (std::size_t i = 0; i < n; ++i) {
        // A row of the list is a little taller than a chat line: the figure and the name need it.
        const double row = kListRowHeight * static_cast<double>(i);
        engine::SpriteDraw d;
        d.sprite = figure;
        d.x = on_screen_x(w, 52);
        d.y = on_screen_y(w, row + 84);
        d.xscale = d.yscale = 0.16;
        d.blend = 0x000000;
        w.canvas().sprite(d);
        engine::TextDraw line;
        line.x = on_screen_x(w, 70);
        line.y = on_screen_y(w, row + 62);
        w.canvas().text(line, lines[i]);
    }
}

// --- the shared clock ----------------------------------------------------------------------------

// Only the server's clock runs: a client's own removes itself, while the copy the engine makes from
// the server's groups keeps itself.
void time_create(World& w, Entity& e) {
    if (net::vorn_isServer(w) == 0) {
        w.destroy(e);
        return;
    }
    net::mp_sync(w, e);
    net::mp_stayAlive(w, e);
    net::mp_add(w, e, "time", "time", 3, 20.0 * w.frame_rate());
    net::mp_setType(w, e, "time", net::sync_changes);
    fields(e).time = kClockStart;
}

// The count goes on from what the map holds: a copy thus takes up the server's count as it arrives
// (before the frame's begin step) and counts on by itself between the server's sends.
void time_begin_step(World& w, Entity& e) {
    Fields& f = fields(e);
    f.time = net::number_of(net::mp_map_syncOut(w, e, "time", f.time)) + 1;
    if (f.time > kClockTop) f.time = 0;
    net::mp_map_syncIn(w, e, "time", f.time);
}

void time_end_step(World& w, Entity& e) {
    Fields& f = fields(e);
    f.time = net::number_of(net::mp_map_syncOut(w, e, "time", f.time));
}

}  // namespace

std::string chat_line(std::string_view typed) {
    std::string out;
    for (char c : typed) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) continue;  // one line, no control codes
        out.push_back(c);
    }
    if (out.size() > net::max_string_length) {
        std::size_t end = net::max_string_length;
        while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;  // whole characters
        out.resize(end);
    }
    return out;
}

void register_chat_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    sprites.expect({"chat_button", "chat_line", "playerlist_panel", "nerlo_idle"});
    auto& chat = t.define(k::vorn_chat, "vorn_chat");
    chat.sprite = sprites.find("chat_button");
    chat.depth = -900;
    chat.on.create = chat_create;
    chat.on.begin_step = chat_begin_step;
    chat.on.step = chat_step;
    chat.on.end_step = chat_end_step;
    chat.on.pointer_released = chat_released;
    chat.on.dialog = chat_dialog;
    chat.on.draw = chat_draw;

    auto& list = t.define(k::vorn_playerlist, "vorn_playerlist");
    list.sprite = sprites.find("playerlist_panel");
    list.depth = -900;
    list.on.step = playerlist_step;
    list.on.draw = playerlist_draw;

    auto& clock = t.define(k::vorn_time, "vorn_time");
    clock.visible = false;
    clock.on.create = time_create;
    clock.on.begin_step = time_begin_step;
    clock.on.end_step = time_end_step;
}

}  // namespace game
