#include "menus/focus.h"

#include <algorithm>
#include <cmath>

#include "game/game.h"
#include "game/kinds.h"

namespace game {

namespace {

using engine::Entity;
using engine::Key;
using engine::PadButton;
using engine::World;

constexpr double kAcross = 2;  // a step aside counts twice a step ahead when choosing a neighbour

bool pad_pressed(World& w, PadButton b) {
    int pad = w.input().first_pad();
    return pad >= 0 && w.input().pad_pressed(pad, b);
}

double centre_x(const engine::Rect& r) { return (r.left + r.right) / 2; }
double centre_y(const engine::Rect& r) { return (r.top + r.bottom) / 2; }

void tap_centre(World& w, const engine::Rect& r) { w.tap(centre_x(r), centre_y(r)); }

// The pause button, where a level has one that can be pressed now.
Entity* pause_button(World& w) { return w.first(k::oPause_Mobile); }

}  // namespace

std::vector<MenuFocus::Spot> MenuFocus::gather(World& w, int& layer) const {
    std::vector<std::pair<uint64_t, Spot>> found;
    layer = -1;
    std::vector<engine::FocusTarget> targets;
    const engine::KindTable& kinds = w.kinds();
    for (int id = 0; id < kinds.size(); ++id) {
        auto kind = static_cast<engine::KindId>(id);
        if (!kinds.defined(kind) || !kinds.get(kind).on.focus) continue;
        const engine::Kind& kd = kinds.get(kind);
        w.for_each(kind, [&](Entity& e) {
            if (e.kind != kind) return;  // a member of a nested kind answers for itself
            targets.clear();
            kd.on.focus(w, e, targets);
            if (targets.empty() || kd.focus_layer < layer) return;
            if (kd.focus_layer > layer) {
                layer = kd.focus_layer;
                found.clear();
            }
            for (size_t i = 0; i < targets.size(); ++i) {
                found.push_back({e.serial, Spot{e.id, static_cast<int>(i), targets[i]}});
            }
        });
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Spot> spots;
    for (auto& f : found) spots.push_back(f.second);
    return spots;
}

int MenuFocus::current(const std::vector<Spot>& spots, int layer) {
    if (spots.empty()) return -1;
    auto it = at_.find(layer);
    if (it != at_.end()) {
        for (size_t i = 0; i < spots.size(); ++i) {
            if (spots[i].entity == it->second.entity && spots[i].index == it->second.index)
                return static_cast<int>(i);
        }
    }
    size_t first = 0;
    for (size_t i = 0; i < spots.size(); ++i) {
        if (spots[i].target.first) {
            first = i;
            break;
        }
    }
    at_[layer] = {spots[first].entity, spots[first].index};
    return static_cast<int>(first);
}

// To the nearest target whose centre lies that way; nothing that way leaves the focus where it is.
void MenuFocus::move(const std::vector<Spot>& spots, int& at, double dx, double dy) const {
    const engine::Rect& from = spots[static_cast<size_t>(at)].target.rect;
    double fx = centre_x(from), fy = centre_y(from);
    double best = 0;
    int pick = -1;
    for (size_t i = 0; i < spots.size(); ++i) {
        const engine::Rect& r = spots[i].target.rect;
        double ox = centre_x(r) - fx, oy = centre_y(r) - fy;
        double ahead = ox * dx + oy * dy, aside = std::fabs(ox * dy - oy * dx);
        if (ahead < 1) continue;
        double cost = ahead + kAcross * aside;
        if (pick < 0 || cost < best) {
            best = cost;
            pick = static_cast<int>(i);
        }
    }
    if (pick >= 0) at = pick;
}

void MenuFocus::before_frame(World& w) {
    const engine::InputState& in = w.input();
    if (in.pointer_pressed()) shown_ = false;  // a touch or a click puts the keys' focus away
    // The keyboard itself: the on-screen key regions are a touch, and a touch presses for itself.
    auto pressed = [&](Key k) { return in.pressed_on_keyboard(k); };
    double dx = 0, dy = 0;
    if (pressed(Key::left) || pad_pressed(w, PadButton::dpad_left)) dx = -1;
    if (pressed(Key::right) || pad_pressed(w, PadButton::dpad_right)) dx = 1;
    if (pressed(Key::up) || pad_pressed(w, PadButton::dpad_up)) dy = -1;
    if (pressed(Key::down) || pad_pressed(w, PadButton::dpad_down)) dy = 1;
    bool press = pressed(Key::enter) || pressed(Key::space) || pad_pressed(w, PadButton::a);
    bool back = pressed(Key::escape) || pad_pressed(w, PadButton::b);
    bool pause = pad_pressed(w, PadButton::start);
    if (dx == 0 && dy == 0 && !press && !back && !pause) return;

    int layer = 0;
    std::vector<Spot> spots = gather(w, layer);
    int at = current(spots, layer);
    bool was_shown = shown_;
    if (at >= 0) shown_ = true;

    if (back) {
        // The screen's way back: the strongest back target there is; with none, back out of the
        // level's pause as Start does.
        int pick = -1;
        for (size_t i = 0; i < spots.size(); ++i) {
            if (spots[i].target.back > 0 &&
                (pick < 0 || spots[i].target.back > spots[static_cast<size_t>(pick)].target.back))
                pick = static_cast<int>(i);
        }
        if (pick >= 0) {
            tap_centre(w, spots[static_cast<size_t>(pick)].target.rect);
            return;
        }
        pause = true;
    }
    if (pause) {
        // The pause button pauses or resumes, unless a dialog stands over the paused screen.
        Entity* button = pause_button(w);
        if (button && w.has_box(*button) && layer <= kPausedLayer) {
            tap_centre(w, w.box(*button));
            return;
        }
    }
    if (at < 0) return;
    if ((dx != 0 || dy != 0) && was_shown) move(spots, at, dx, dy);
    at_[layer] = {spots[static_cast<size_t>(at)].entity, spots[static_cast<size_t>(at)].index};
    if (press) tap_centre(w, spots[static_cast<size_t>(at)].target.rect);
}

std::optional<engine::Rect> MenuFocus::focused(World& w) {
    int layer = 0;
    std::vector<Spot> spots = gather(w, layer);
    int at = current(spots, layer);
    if (at < 0) return std::nullopt;
    return spots[static_cast<size_t>(at)].target.rect;
}

void MenuFocus::draw(World& w) {
    if (!shown_) return;
    std::optional<engine::Rect> r = focused(w);
    engine::SpriteId corner = w.sprite("focus_corner");
    if (!r || corner == engine::kNoSprite) return;
    const engine::View& v = w.view();
    double left = r->left - v.left, top = r->top - v.top, right = r->right - v.left,
           bottom = r->bottom - v.top;
    // Four corners, the sprite's own at the top left and mirrored for the others; they breathe.
    double pulse = 0.85 + 0.15 * std::sin(static_cast<double>(w.frame()) * 0.15);
    for (int c = 0; c < 4; ++c) {
        engine::SpriteDraw d;
        d.sprite = corner;
        d.xscale = c % 2 == 0 ? 1 : -1;
        d.yscale = c < 2 ? 1 : -1;
        d.x = c % 2 == 0 ? left - 8 : right + 8;
        d.y = c < 2 ? top - 8 : bottom + 8;
        d.alpha = pulse;
        w.canvas().sprite(d);
    }
}

}  // namespace game
