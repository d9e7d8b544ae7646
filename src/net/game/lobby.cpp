// The lobby: the title's two buttons that start a session of the multiplayer engine (`client` hosts
// a server, `server` joins one), the waiting screen that goes on to the networked level once the
// session is connected, and the watchdog that restarts the game when the session dies.
#include <iostream>
#include <string>

#include "engine/net/network.h"
#include "game/fields.h"
#include "game/focus.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/text.h"
#include "game/texts.h"
#include "net/engine/command_line.h"
#include "net/engine/vorn.h"
#include "net/game/lobby.h"
#include "net/game/net_game.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

constexpr int kMaxClients = 2;
constexpr std::string_view kDefaultPort = "6510", kDefaultAddress = "127.0.0.1";
constexpr double kLivesInNetworkedLevel = 2;

// What was typed, without the spaces around it.
std::string trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

std::string refused(World& w, Text why, std::string_view answer) {
    return fill(text(w, why), {{"answer", answer}});
}

void go_to(World& w, std::string_view room) {
    if (int r = w.find_room(room); r >= 0) w.goto_room(r);
}

// --- the lobby buttons ---------------------------------------------------------------------------

// Hosts: a server on the port asked for, for two clients.
void client_released(World& w, Entity&) {
    w.audio().play("sfx_lobby", false);
    const std::string answer = trimmed(ask(w, text(w, Text::lobby_host_port), kDefaultPort));
    const int port = net::parse_port(answer);
    if (port == 0) {
        tell(w, refused(w, Text::lobby_bad_port, answer));
        return;
    }
    if (net::vorn_serverStart(w, port, kMaxClients) == 1) {
        enter_connecting_room(w, false);
    } else {
        tell(w, text(w, Text::lobby_server_failed));
        w.restart_game();
    }
}

// Joins: a client toward the address and port asked for.
void server_released(World& w, Entity&) {
    w.audio().play("sfx_lobby", false);
    const std::string address = trimmed(ask(w, text(w, Text::lobby_join_address), kDefaultAddress));
    if (!engine::is_numeric_ipv4(address)) {
        tell(w, refused(w, Text::lobby_bad_address, address));
        return;
    }
    const std::string answer = trimmed(ask(w, text(w, Text::lobby_join_port), kDefaultPort));
    const int port = net::parse_port(answer);
    if (port == 0) {
        tell(w, refused(w, Text::lobby_bad_port, answer));
        return;
    }
    if (net::vorn_clientStart(w, address, port) == 1) {
        enter_connecting_room(w, true);
    } else {
        tell(w, text(w, Text::lobby_client_failed));
        w.restart_game();
    }
}

// The button, and what it does written over it.
template <bool Host>
void lobby_button_draw(World& w, Entity& e) {
    w.draw_self(e);
    draw_menu_text(w, e.x + 40, e.y - 26, text(w, Host ? Text::lobby_host : Text::lobby_join),
                   engine::Font::impact, engine::HAlign::centre);
}

// --- the waiting screen ------------------------------------------------------------------------

void go_to_networked_level(World& w) {
    go_to(w, "multiplayer_level");
    game(w).lives = kLivesInNetworkedLevel;
}

// A server counts as connected from its start, so the host goes on at once; a client waits for the
// server's greeting, or gives up when its attempt has failed.
void waitforclient_step(World& w, Entity&) {
    if (game(w).client) {
        if (net::vorn_clientIsConnected(w) == 1) go_to_networked_level(w);
        if (net::vorn_clientConnectionFailed(w) == 1) {
            tell(w, text(w, Text::lobby_no_players));
            w.restart_game();
        }
    } else if (net::vorn_clientIsConnected(w) == 1) {
        go_to_networked_level(w);
    }
}

// The two characters waiting side by side (the entity's own animation), the words over them.
void waitforclient_draw(World& w, Entity& e) {
    w.draw_self(e);
    draw_menu_text(w, 20, 20, text(w, Text::lobby_waiting), engine::Font::grobold);
}

// --- the watchdog --------------------------------------------------------------------------------

// A session that has stopped (the server gone, or this server stopped) sends the player back to the
// start of the game. A restart already on its way (the waiting screen's own) is left to itself, so
// one failure shows one message.
void network_control_step(World& w, Entity&) {
    if (net::vorn_isStarted(w) == 1 || w.room_change_pending()) return;
    tell(w, text(w, Text::lobby_session_died));
    w.restart_game();
}

}  // namespace

std::string ask(World& w, std::string_view message, std::string_view fallback) {
    if (engine::Dialogs* d = w.dialogs()) return d->prompt(message, fallback);
    return std::string(fallback);
}

void tell(World& w, std::string_view message) {
    if (engine::Dialogs* d = w.dialogs()) {
        d->message(message);
    } else {
        std::cout << "Message: " << message << std::endl;
    }
}

void enter_connecting_room(World& w, bool joined) {
    game(w).client = joined;
    go_to(w, "vorn_rom_connecting");
}

void register_lobby_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    sprites.expect({"lobby_host", "lobby_join", "lobby_waiting"});
    auto button = [&](engine::KindId id, const char* name, const char* sprite) -> engine::Kind& {
        auto& b = t.define(id, name);
        b.sprite = sprites.find(sprite);
        b.depth = -100;
        b.on.create = [](World&, Entity& e) { e.image_speed = 0; };
        b.on.focus = focus_whole<>;
        return b;
    };
    auto& host = button(k::client, "client", "lobby_host");
    host.on.pointer_released = client_released;
    host.on.draw = lobby_button_draw<true>;
    auto& join = button(k::server, "server", "lobby_join");
    join.on.pointer_released = server_released;
    join.on.draw = lobby_button_draw<false>;

    auto& wait = t.define(k::vorn_waitforclient, "vorn_waitforclient");
    wait.sprite = sprites.find("lobby_waiting");
    wait.on.create = [](World&, Entity& e) {
        e.image_speed = 0.15;
        e.xscale = e.yscale = 1.5;
    };
    wait.on.step = waitforclient_step;
    wait.on.draw = waitforclient_draw;

    auto& watchdog = t.define(k::vorn_network_control, "vorn_network_control");
    watchdog.visible = false;
    watchdog.on.step = network_control_step;

    register_chat_kinds(t, sprites);
}

}  // namespace game
