/*
 * Keeps the device state of the current and the previous frame side by side, so that pressed and
 * released are the difference between the two. advance() runs once per frame, before the state is
 * asked for; tap() comes after it and changes the pointer for that frame. Two tables translate
 * keys and pad buttons to names and back.
 */
#include "engine/input.h"

#include <array>

namespace engine {

namespace {
// Indexed by the enum value, so the order must follow Key: left is 0, escape is 8.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {"left", "right", "up",    "down",  "space",
                                                               "z",    "x",     "enter", "escape"};
constexpr std::array<std::string_view, kPadButtonCount> kPadNames = {
    "a", "x", "start", "dpad_left", "dpad_right", "dpad_up", "dpad_down", "b"};
}  // namespace

std::string_view key_name(Key k) { return kKeyNames[static_cast<size_t>(k)]; }

bool key_from_name(std::string_view name, Key& out) {
    for (size_t i = 0; i < kKeyNames.size(); ++i) {
        if (kKeyNames[i] == name) {
            out = static_cast<Key>(i);
            return true;
        }
    }
    return false;
}

std::string_view pad_button_name(PadButton b) { return kPadNames[static_cast<size_t>(b)]; }

bool pad_button_from_name(std::string_view name, PadButton& out) {
    for (size_t i = 0; i < kPadNames.size(); ++i) {
        if (kPadNames[i] == name) {
            out = static_cast<PadButton>(i);
            return true;
        }
    }
    return false;
}

void InputState::advance(const RawInput& raw, const std::vector<KeyRegion>& regions) {
    prev_raw_ = raw_;
    raw_ = raw;
    // Saved before held_ is rebuilt. Region keys join held_ too, so a key passing from keyboard to
    // region between frames is not pressed anew.
    prev_held_ = held_;
    held_ = raw.keys;
    for (const KeyRegion& r : regions) {
        for (const PointerRaw& p : raw.pointers) {
            if (r.rect.contains(p.x, p.y)) held_.set(idx(r.key));
        }
    }
    prev_pointer_down_ = pointer_down_;
    pointer_down_ = !raw.pointers.empty();
    // With no real pointer down, the frame after a tap() reports a release at the tap's position;
    // the one after that returns to the mouse.
    bool tap_ends = tapped_;
    tapped_ = false;
    if (pointer_down_) {
        pointer_x_ = raw.pointers.front().x;
        pointer_y_ = raw.pointers.front().y;
    } else if (tap_ends) {
        // A tap comes up where it went down.
    } else {
        pointer_x_ = raw.mouse_x;
        pointer_y_ = raw.mouse_y;
    }
}

void InputState::tap(double window_x, double window_y) {
    pointer_down_ = true;
    pointer_x_ = window_x;
    pointer_y_ = window_y;
    tapped_ = true;
}

bool InputState::pad_held(int slot, PadButton b) const {
    const PadRaw& p = raw_.pads[static_cast<size_t>(slot)];
    return p.connected && p.held[static_cast<size_t>(b)];
}

// A pad plugged in with the button already down counts as a press, since a disconnected pad holds
// nothing.
bool InputState::pad_pressed(int slot, PadButton b) const {
    const PadRaw& was = prev_raw_.pads[static_cast<size_t>(slot)];
    return pad_held(slot, b) && !(was.connected && was.held[static_cast<size_t>(b)]);
}

bool InputState::pad_released(int slot, PadButton b) const {
    const PadRaw& was = prev_raw_.pads[static_cast<size_t>(slot)];
    return !pad_held(slot, b) && was.connected && was.held[static_cast<size_t>(b)];
}

int InputState::first_pad() const {
    for (int i = 0; i < kPadSlots; ++i) {
        if (raw_.pads[static_cast<size_t>(i)].connected) return i;
    }
    return -1;
}

}  // namespace engine
