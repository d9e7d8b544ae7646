// The options: a board over the title or the paused screen with the two volumes, the window or full
// screen, the scaling, the touch buttons, the player's name, the input display and the bindings of keys and
// pad buttons to the game's keys. Every change is stored in "settings.ini" at once and put in force by the
// front end from the next frame on. The name is the local game service's profile name: one name for the
// service's boards and for two-player games.
#include "menus/options.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <tuple>

#include "engine/dialogs.h"
#include "engine/pixel_font.h"
#include "engine/settings.h"
#include "engine/world.h"
#include "game/fields.h"
#include "game/focus.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/text.h"
#include "menus/local_service.h"

namespace game {

namespace {

using engine::Entity;
using engine::Key;
using engine::PadButton;
using engine::Settings;
using engine::World;

constexpr double kPanelLeft = 100, kPanelTop = 40;  // in the view
// Lower depths lie in front here: the gears use -100 and -1100, the board -3100.
constexpr int kPanelDepth = -3100;                  // over the paused screen and the service's board
// The caps of the bindings, and the wider ones of the left column's choices; the cap's picture is
// 160 pixels wide, stretched to the cap.
constexpr double kCapWidth = 128, kWideCap = 160, kCapHeight = 44, kCapPicture = 160;
constexpr double kStep = 44;  // a volume's minus and plus

// What a control does.
enum class What {
    // wait_for writes these values as plain numbers and waiting casts them back, counting from
    // music_down = 0, so key is 9 and pad is 10.
    music_down,
    music_up,
    effects_down,
    effects_up,
    screen,
    scaling,
    touch,
    name,
    input_display,
    key,
    pad,
    defaults,
    back
};

// A pressable area of the board. Nothing keeps these between frames: controls() builds them anew
// for each press, focus query and draw.
struct Control {
    What what;
    // Used for key and pad, where it is a row of kBindings; the other controls leave it 0.
    int index = 0;      // the binding's row
    engine::Rect rect;  // relative to the board
};

// A row of bindings: the game's key and pad button it stands for (-1 for none on that device).
struct BindingRow {
    Text label;
    // Cast to an index into Settings::keys or Settings::pad, so a -1 must be filtered out before
    // use, as controls() does.
    int key, pad;
};
// The order is the order on the board, and the row number is what a waiting dialog remembers. The
// pause row must stay at index 7, because board_draw puts the fixed Escape name at bind_row(7).
constexpr BindingRow kBindings[] = {
    {Text::bind_left, int(Key::left), int(PadButton::dpad_left)},
    {Text::bind_right, int(Key::right), int(PadButton::dpad_right)},
    {Text::bind_up, int(Key::up), int(PadButton::dpad_up)},
    {Text::bind_down, int(Key::down), int(PadButton::dpad_down)},
    {Text::bind_jump, int(Key::space), int(PadButton::a)},
    {Text::bind_run, int(Key::z), int(PadButton::x)},
    {Text::bind_confirm, int(Key::enter), -1},
    {Text::bind_pause, int(Key::escape), int(PadButton::start)},
    {Text::bind_back, -1, int(PadButton::b)},
};

// The left column's rows, and the bindings' columns.
constexpr double kRowTop = 110, kRowGap = 56, kControlLeft = 290;
// In the order of the rows that controls() hands out: label 0 stands beside the music steps, label
// 6 beside the input display's cap. A new setting needs its place in both.
constexpr Text kRowLabels[] = {Text::options_music,        Text::options_effects, Text::options_screen,
                               Text::options_scaling,      Text::options_touch,   Text::options_name,
                               Text::options_input_display};
// Also places the bottom caps: with 7 labels, Defaults and Back start at 110 + 56 * 7 + 20 = 522,
// so another label moves them down by itself.
constexpr int kRows = static_cast<int>(std::size(kRowLabels));
constexpr double kBindTop = 110, kBindGap = 48, kKeyLeft = 660, kPadLeft = 812;

double row(int i) { return kRowTop + kRowGap * i; }
double bind_row(int i) { return kBindTop + kBindGap * i; }

// A rectangle of the shared cap height: cap_at(290, 222, 160) gives left 290, top 222, right 450,
// bottom 266.
engine::Rect cap_at(double left, double top, double width = kCapWidth) {
    return {left, top, left + width, top + kCapHeight};
}

// The one source of the board's layout. Presses, focus and drawing all go through this list, so a
// control moved here moves for the three of them together.
std::vector<Control> controls() {
    std::vector<Control> out;
    // Minus spans 290 to 334 and plus 414 to 458, which leaves 80 pixels between them for the
    // volume's number.
    auto step = [&](What down, What up, int r) {
        out.push_back({down, 0, {kControlLeft, row(r), kControlLeft + kStep, row(r) + kStep}});
        out.push_back({up, 0, {kControlLeft + 124, row(r), kControlLeft + 124 + kStep, row(r) + kStep}});
    };
    step(What::music_down, What::music_up, 0);
    step(What::effects_down, What::effects_up, 1);
    out.push_back({What::screen, 0, cap_at(kControlLeft, row(2), kWideCap)});
    out.push_back({What::scaling, 0, cap_at(kControlLeft, row(3), kWideCap)});
    out.push_back({What::touch, 0, cap_at(kControlLeft, row(4), kWideCap)});
    out.push_back({What::name, 0, cap_at(kControlLeft, row(5), kWideCap)});
    out.push_back({What::input_display, 0, cap_at(kControlLeft, row(6), kWideCap)});
    for (int i = 0; i < static_cast<int>(std::size(kBindings)); ++i) {
        // The last row has no key (-1), and Escape is fixed, so neither gets a key cap. Without a
        // cap there is no way to start a capture for them.
        if (kBindings[i].key >= 0 && kBindings[i].key != int(Key::escape))
            out.push_back({What::key, i, cap_at(kKeyLeft, bind_row(i))});
        // Leaves out the confirm row, whose pad entry is -1.
        if (kBindings[i].pad >= 0) out.push_back({What::pad, i, cap_at(kPadLeft, bind_row(i))});
    }
    out.push_back({What::defaults, 0, cap_at(kControlLeft, row(kRows) + 20, kWideCap)});
    out.push_back({What::back, 0, cap_at(40, row(kRows) + 20, kWideCap)});
    return out;
}

// Null when there is no game service or it is of another class, so callers test the result before
// using it.
LocalGameService* local(World& w) { return dynamic_cast<LocalGameService*>(w.game_service()); }

void coin(World& w) { w.audio().play("sfx_coin", false); }

// --- what waits for an answer: the name's prompt or a key to bind ------------------------------
// The entity's ident holds "id what row" while a dialog is open.

struct Waiting {
    // Below zero means that no dialog is open for this board.
    int id = -1;
    What what = What::back;
    int row = 0;
};

// Reads back what wait_for wrote: "12 9 4" is dialog 12, a key, row 4. An empty or broken text
// yields a fresh Waiting with id -1, never a half-read one.
Waiting waiting(const Entity& e) {
    Waiting out;
    int what = 0;
    const char* p = e.ident.data();
    const char* end = p + e.ident.size();
    auto r1 = std::from_chars(p, end, out.id);
    if (r1.ec != std::errc() || r1.ptr == end) return {};
    // from_chars does not skip blanks, so the + 1 steps over the separator; the test against `end`
    // above makes sure there is one to step over.
    auto r2 = std::from_chars(r1.ptr + 1, end, what);
    if (r2.ec != std::errc() || r2.ptr == end) return {};
    auto r3 = std::from_chars(r2.ptr + 1, end, out.row);
    if (r3.ec != std::errc()) return {};
    out.what = static_cast<What>(what);
    return out;
}

// A negative id clears the text, so nothing is waiting. A later call replaces the earlier one,
// which leaves one awaited dialog at a time: the answer to a replaced one no longer matches in
// board_dialog.
void wait_for(Entity& e, int id, What what, int row) {
    e.ident = id < 0 ? std::string()
                     : std::to_string(id) + " " + std::to_string(int(what)) + " " + std::to_string(row);
}

// --- the board ----------------------------------------------------------------------------------

// What stands under the board takes no press while it is up.
constexpr engine::KindId kUnderBoard[] = {k::single_player, k::gotoshop,     k::exit,    k::goto_credits,
                                          k::achievements,  k::leaderboards, k::options, k::pausemenu,
                                          k::oVolume,       k::info,         k::tip,     k::shop};

// Switches the elements beneath off instead of removing them, so that they come back as they were.
// board_destroy must cover the same kinds, which is why both walk kUnderBoard.
void board_create(World& w, Entity& e) {
    e.image_speed = 0;
    fields(e).d = w.any(k::pause_options);  // opened over the paused screen: goes when the game runs again
    for (engine::KindId kind : kUnderBoard) {
        w.for_each(kind, [&](Entity& other) { w.set_active(other, false); });
    }
}

// Back and board_step both end the board through destroy, so the reactivation stands here once.
// After a resume, the paused screen's elements need it to run the step in which they remove
// themselves.
void board_destroy(World& w, Entity&) {
    for (engine::KindId kind : kUnderBoard) w.activate_kind(kind);
}

// On the title the flag is false and the pause state is not looked at; otherwise the board would
// close in its first step there.
void board_step(World& w, Entity& e) {
    if (fields(e).d && !game(w).pause) w.destroy(e);
}

// Carries out one control. The simple ones change the settings on the spot; name, key and pad open
// a dialog and note its id, and board_dialog finishes the work when the answer comes.
void press(World& w, Entity& e, const Control& c) {
    engine::Dialogs* d = w.dialogs();
    const int most = Settings::kMaxVolume;
    switch (c.what) {
        case What::music_down:
            // Clamped at both ends: a minus at 0 leaves 0 and a plus at kMaxVolume leaves
            // kMaxVolume, though the press still sounds.
            change_settings(w, [](Settings& s) { s.music_volume = std::max(0, s.music_volume - 1); });
            break;
        case What::music_up:
            change_settings(w, [&](Settings& s) { s.music_volume = std::min(most, s.music_volume + 1); });
            break;
        case What::effects_down:
            change_settings(w, [](Settings& s) { s.effects_volume = std::max(0, s.effects_volume - 1); });
            break;
        case What::effects_up:
            change_settings(w, [&](Settings& s) { s.effects_volume = std::min(most, s.effects_volume + 1); });
            break;
        case What::screen: change_settings(w, [](Settings& s) { s.fullscreen = !s.fullscreen; }); break;
        case What::scaling:
            change_settings(w, [](Settings& s) { s.integer_scaling = !s.integer_scaling; });
            break;
        case What::touch:
            // Goes round the three modes by number: 0 to 1, 1 to 2, and 2 back to 0 as 3 % 3. The
            // 3 has to match the number of TouchButtons values.
            change_settings(
                w, [](Settings& s) { s.touch = static_cast<engine::TouchButtons>((int(s.touch) + 1) % 3); });
            break;
        case What::name:
            // Without dialogs or without the local service there is nowhere to ask or to keep a
            // name, so the press does no more than sound.
            if (d && local(w))
                wait_for(e, d->prompt_async(text(w, Text::options_name_prompt), local(w)->profile_name()),
                         What::name, 0);
            break;
        case What::input_display:
            change_settings(w, [](Settings& s) { s.input_display = !s.input_display; });
            break;
        case What::key:
        case What::pad:
            if (d) {
                auto device =
                    c.what == What::key ? engine::Dialogs::Device::keyboard : engine::Dialogs::Device::pad;
                // The row is kept with the id, since the answer brings the captured name but not
                // which binding it is for.
                wait_for(e, d->capture_async(device), c.what, c.index);
            }
            break;
        case What::defaults:
            // Copies just the two binding tables from a default Settings; volumes, screen,
            // scaling, touch and input display keep their values.
            change_settings(w, [](Settings& s) {
                Settings fresh;
                s.keys = fresh.keys;
                s.pad = fresh.pad;
            });
            break;
        case What::back: w.destroy(e); break;
    }
    // Sounds for every control, Back included; it uses the world alone, as the board may be
    // destroyed by now.
    coin(w);
}

// Brings the pointer from room coordinates to the board's, then tests strictly, so a point on an
// edge hits nothing. A release at (300, 120) on the board lies in 290 to 334 by 110 to 154 and
// turns the music down.
void board_released(World& w, Entity& e) {
    double x = w.pointer_room_x() - e.x, y = w.pointer_room_y() - e.y;
    for (const Control& c : controls()) {
        if (x > c.rect.left && x < c.rect.right && y > c.rect.top && y < c.rect.bottom) {
            press(w, e, c);
            // Leaves at once, because the press may have been Back and have destroyed the board.
            return;
        }
    }
}

// The second half of press for name, key and pad. An answer whose id is not the awaited one is
// ignored and leaves the waiting state alone.
void board_dialog(World& w, Entity& e) {
    const engine::DialogAnswer& a = w.dialog_answer();
    Waiting at = waiting(e);
    if (at.id < 0 || at.id != a.id) return;
    // Cleared before the status is looked at, so a cancelled or empty answer also ends the wait
    // and the cap is no longer lit. `at` is a copy and keeps the control and row for the code
    // below.
    wait_for(e, -1, What::back, 0);
    if (a.status != 1 || a.text.empty()) return;
    // The remainder keeps the index inside the table whatever row was read. For a name the row is
    // 0 and `b` goes unused.
    const BindingRow& b = kBindings[static_cast<size_t>(at.row) % std::size(kBindings)];
    switch (at.what) {
        case What::name:
            if (LocalGameService* s = local(w)) s->set_profile_name(a.text);
            break;
        case What::key:
            // b.key is not -1 here, since rows without a key have no key cap to start from; the
            // same holds for b.pad below.
            change_settings(w, [&](Settings& s) { engine::rebind_key(s, static_cast<Key>(b.key), a.text); });
            break;
        case What::pad:
            change_settings(
                w, [&](Settings& s) { engine::rebind_pad(s, static_cast<PadButton>(b.pad), a.text); });
            break;
        default: break;
    }
}

// Every control; the way back is the Back cap, which Escape and B press.
void board_focus(World&, const Entity& e, std::vector<engine::FocusTarget>& out) {
    // Uses the very rectangles that board_released tests, and marks the music's minus as the
    // target to begin with.
    for (const Control& c : controls()) {
        int back = c.what == What::back ? kBack : kNoBack;
        out.push_back(focus_at(e, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, back,
                               c.what == What::music_down));
    }
}

// A pad button as the player knows it.
const std::string& pad_caption(World& w, const std::string& name) {
    static constexpr std::pair<std::string_view, Text> kNames[] = {
        {"a", Text::pad_a},
        {"b", Text::pad_b},
        {"x", Text::pad_x},
        {"y", Text::pad_y},
        {"back", Text::pad_back},
        {"guide", Text::pad_guide},
        {"start", Text::pad_start},
        {"leftstick", Text::pad_leftstick},
        {"rightstick", Text::pad_rightstick},
        {"leftshoulder", Text::pad_leftshoulder},
        {"rightshoulder", Text::pad_rightshoulder},
        {"dpup", Text::pad_dpup},
        {"dpdown", Text::pad_dpdown},
        {"dpleft", Text::pad_dpleft},
        {"dpright", Text::pad_dpright},
    };
    // A name missing from the table is returned as it came. The result may then refer to `name`
    // itself, so the caller's string must outlive it; board_draw passes one held in the settings.
    for (const auto& [id, caption] : kNames) {
        if (id == name) return text(w, caption);
    }
    return name;
}

// A text centred on `cx` that keeps within `width`: a long one is drawn smaller, in the first size
// that fits (a name or a key's name can be long; the smallest size fits anything the caps hold).
void fitted(World& w, double cx, double y, std::string_view s, double width) {
    engine::TextDraw t;
    t.font = engine::Font::impact;
    t.halign = engine::HAlign::centre;
    t.x = cx;
    t.y = y;
    engine::PixelFont font(w.sprites());
    // Measured once at full size and multiplied by each scale. For a width of 112, a text 200 wide
    // fails at 200 and 133, fits at 100 and is drawn at half size. If no scale fits, the last one,
    // a third, stays.
    const double full = font.line_width(s, engine::PixelFont::pixel(t));
    for (double scale : {1.0, 2.0 / 3, 1.0 / 2, 1.0 / 3}) {
        t.scale = scale;
        if (full * scale <= width) break;
    }
    // Smaller letters are moved down to stay level with the cap: at half size by (1 - 0.5) * 12 =
    // 6 pixels.
    t.y += (1 - t.scale) * 12;  // centred on the cap's line
    draw_shadowed(w, t, kShadowGrey, t.scale < 1 ? 1 : 2, s);
}

void label(World& w, double x, double y, std::string_view s) {
    draw_menu_text(w, x, y, s, engine::Font::impact);
}

// Draws a cap with its caption; `lit` picks the second frame, for the control that waits for an
// answer.
void cap(World& w, const Entity& e, const engine::Rect& r, std::string_view caption, bool lit) {
    engine::SpriteDraw d;
    d.sprite = w.sprite("options_cap");
    d.frame = lit ? 1 : 0;
    d.x = e.x + r.left;
    d.y = e.y + r.top;
    // Stretches sideways only: 128 / 160 = 0.8 for a binding, 1 for a wide cap.
    d.xscale = (r.right - r.left) / kCapPicture;
    w.canvas().sprite(d);
    // Keeps 8 pixels free on either side, so a binding's caption has 112 pixels and a wide cap's
    // 144.
    fitted(w, e.x + (r.left + r.right) / 2, e.y + r.top + 8, caption, r.right - r.left - 16);
}

Text touch_caption(engine::TouchButtons t) {
    switch (t) {
        case engine::TouchButtons::on: return Text::options_touch_on;
        case engine::TouchButtons::off: return Text::options_touch_off;
        // Falls to the return after the switch, which also gives any value outside the three a
        // caption.
        case engine::TouchButtons::automatic: break;
    }
    return Text::options_touch_auto;
}

// Redraws from the current settings and the waiting state, so a change needs no refresh call. The
// board's own picture comes first, as the rest lies on top of it.
void board_draw(World& w, Entity& e) {
    w.draw_self(e);
    const Settings& s = game(w).settings;
    Waiting at = waiting(e);
    draw_menu_text(w, e.x + 500, e.y + 24, text(w, Text::options_title), engine::Font::grobold,
                   engine::HAlign::centre);
    for (int i = 0; i < kRows; ++i) label(w, e.x + 40, e.y + row(i) + 8, text(w, kRowLabels[i]));
    draw_menu_text(w, e.x + kKeyLeft + kCapWidth / 2, e.y + 70, text(w, Text::options_keys),
                   engine::Font::impact, engine::HAlign::centre);
    draw_menu_text(w, e.x + kPadLeft + kCapWidth / 2, e.y + 70, text(w, Text::options_pad),
                   engine::Font::impact, engine::HAlign::centre);
    for (size_t i = 0; i < std::size(kBindings); ++i) {
        // Centred on 575 and 150 wide, the label keeps to 500 to 650, between the volume's plus,
        // which ends at 458, and the key caps, which start at 660.
        fitted(w, e.x + 575, e.y + bind_row(static_cast<int>(i)) + 8, text(w, kBindings[i].label), 150);
    }
    // Escape always pauses and backs out: shown by its key's name, never rebound.
    fitted(w, e.x + kKeyLeft + kCapWidth / 2, e.y + bind_row(7) + 8, engine::kFixedEscape, kCapWidth);

    LocalGameService* service = local(w);
    for (const Control& c : controls()) {
        engine::Rect r = c.rect;
        // Key and pad caps of one row differ in `what`, and the caps of one column in `index`:
        // while Jump's key is awaited, its pad cap and the other keys stay unlit.
        bool lit = at.id >= 0 && at.what == c.what && (c.what == What::name || at.row == c.index);
        switch (c.what) {
            case What::music_down:
            case What::music_up:
            case What::effects_down:
            case What::effects_up: {
                engine::SpriteDraw d;
                d.sprite = w.sprite("options_step");
                d.frame = c.what == What::music_up || c.what == What::effects_up ? 1 : 0;
                d.x = e.x + r.left;
                d.y = e.y + r.top;
                w.canvas().sprite(d);
                break;
            }
            case What::screen:
                cap(w, e, r, text(w, s.fullscreen ? Text::options_full_screen : Text::options_window), false);
                break;
            case What::scaling:
                cap(w, e, r, text(w, s.integer_scaling ? Text::options_whole_steps : Text::options_fit),
                    false);
                break;
            case What::touch: cap(w, e, r, text(w, touch_caption(s.touch)), false); break;
            // Left blank when the local service is not the one in use.
            case What::name: cap(w, e, r, service ? service->profile_name() : "", lit); break;
            case What::input_display:
                cap(w, e, r, text(w, s.input_display ? Text::options_shown : Text::options_hidden), false);
                break;
            case What::key:
                // The binding is looked up by the game's key, not by the row: row 4 reads the
                // entry of Key::space. While lit, the cap asks for a key instead.
                cap(w, e, r,
                    lit ? text(w, Text::options_press_key)
                        : s.keys[static_cast<size_t>(kBindings[c.index].key)],
                    lit);
                break;
            case What::pad:
                cap(w, e, r,
                    lit ? text(w, Text::options_press)
                        : pad_caption(w, s.pad[static_cast<size_t>(kBindings[c.index].pad)]),
                    lit);
                break;
            case What::defaults: cap(w, e, r, text(w, Text::options_defaults), false); break;
            case What::back: cap(w, e, r, text(w, Text::options_back), false); break;
        }
    }
    // 290 + (44 + 124) / 2 = 374, the middle of the gap between minus and plus.
    double mid = kControlLeft + (kStep + 124) / 2;
    draw_menu_text(w, e.x + mid, e.y + row(0) + 8, std::to_string(s.music_volume), engine::Font::impact,
                   engine::HAlign::centre);
    draw_menu_text(w, e.x + mid, e.y + row(1) + 8, std::to_string(s.effects_volume), engine::Font::impact,
                   engine::HAlign::centre);
    // The name is left out, since its prompt brings a text of its own.
    if (at.id >= 0 && (at.what == What::key || at.what == What::pad)) {
        draw_menu_text(w, e.x + 500, e.y + 590,
                       text(w, at.what == What::key ? Text::options_key_hint : Text::options_pad_hint),
                       engine::Font::impact, engine::HAlign::centre);
    }
}

// --- the gear button ----------------------------------------------------------------------------

void gear_create(World&, Entity& e) { e.image_speed = 0; }

// The paused screen's gear goes as soon as the game runs again.
void pause_gear_step(World& w, Entity& e) {
    if (!game(w).pause) w.destroy(e);
}

void gear_released(World& w, Entity&) {
    // The paused screen's gear is not in kUnderBoard and stays active beneath the board, so a
    // release there could otherwise open a second one.
    if (w.any(k::options_panel)) return;
    // Entities stand in room coordinates, so the view's corner is added to keep the board at the
    // same place on the screen wherever the view is.
    w.create(k::options_panel, w.view().left + kPanelLeft, w.view().top + kPanelTop);
    coin(w);
}

}  // namespace

// Defines both gears and the board. The gears share picture, press and focus, and differ in depth,
// focus layer and the step that removes the paused one.
void register_options_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    // On the title among its buttons, and on the paused screen among its own.
    for (auto [id, name, layer] : {std::tuple{k::options, "options", kButtonLayer},
                                   std::tuple{k::pause_options, "pause_options", kPausedLayer}}) {
        auto& gear = t.define(id, name);
        gear.sprite = sprites.find("options");
        gear.depth = id == k::options ? -100 : -1100;
        gear.on.create = gear_create;
        // Not for the title's gear: with the game not paused, this step would remove it at once.
        if (id == k::pause_options) gear.on.step = pause_gear_step;
        gear.on.pointer_released = gear_released;
        gear.on.focus = focus_whole<>;
        gear.focus_layer = layer;
    }

    auto& board = t.define(k::options_panel, "options_panel");
    board.sprite = sprites.find("options_panel");
    // Named here because board_draw and cap look them up by name, and neither belongs to a kind as
    // its sprite.
    sprites.expect({"options_step", "options_cap"});  // drawn over the board
    board.depth = kPanelDepth;
    board.on.create = board_create;
    board.on.destroy = board_destroy;
    board.on.step = board_step;
    board.on.pointer_released = board_released;
    board.on.draw = board_draw;
    board.on.focus = board_focus;
    // Receives the answers to the dialogs that press opens; without it a name or binding would
    // never be taken over.
    board.on.dialog = board_dialog;
    board.focus_layer = kPanelLayer;
}

// Turns the view position into a room position. Besides showing the gear, the entity tells
// board_create that the board was opened over the paused screen, and it needs no removal by the
// caller.
void add_pause_options(World& w, double view_x, double view_y) {
    w.create(k::pause_options, w.view().left + view_x, w.view().top + view_y);
}

}  // namespace game
