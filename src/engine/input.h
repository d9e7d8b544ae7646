#pragma once
// Input as the game logic sees it. A front end (or a replay) supplies the raw state of the devices
// once per frame as `RawInput`: what is held right now. `InputState` turns the sequence of raw states
// into held, pressed and released for the frame, and applies the on-screen key regions (rectangles in
// window pixels that act as keys while a pointer holds them).
#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/geometry.h"

namespace engine {

enum class Key : uint8_t { left, right, up, down, space, z, x, enter, escape, count };
enum class PadButton : uint8_t { a, x, start, dpad_left, dpad_right, dpad_up, dpad_down, b, count };

inline constexpr int kKeyCount = static_cast<int>(Key::count);
inline constexpr int kPadButtonCount = static_cast<int>(PadButton::count);
inline constexpr int kPadSlots = 4;

std::string_view key_name(Key k);  // "left", "space", ...
bool key_from_name(std::string_view name, Key& out);
std::string_view pad_button_name(PadButton b);  // "a", "dpad_left", ...
bool pad_button_from_name(std::string_view name, PadButton& out);

struct PadRaw {
    bool connected = false;
    std::bitset<kPadButtonCount> held;
    bool operator==(const PadRaw&) const = default;
};

// A pointer that is down: the mouse's left button, or one finger. Positions are in window pixels of
// the game's logical window (1200 by 720; the front end maps the real window onto it).
struct PointerRaw {
    int id = 0;  // 0 is the mouse (and the replay's touch); fingers count from 1
    double x = 0, y = 0;
    bool operator==(const PointerRaw&) const = default;
};

struct RawInput {
    std::bitset<kKeyCount> keys;
    std::array<PadRaw, kPadSlots> pads{};
    std::vector<PointerRaw> pointers;  // every pointer that is down
    // Where the mouse is, even with no button down (for pointer-held tests it is the first pointer).
    double mouse_x = 0, mouse_y = 0;
    int window_width = 1200, window_height = 720;
    bool focused = true;  // the game's window has the keyboard
    bool operator==(const RawInput&) const = default;
};

struct KeyRegion {
    Key key;
    Rect rect;  // in window pixels
};

class InputState {
public:
    // Takes the raw state of a new frame; `regions` are the on-screen keys in force.
    void advance(const RawInput& raw, const std::vector<KeyRegion>& regions);

    bool held(Key k) const { return held_[idx(k)]; }
    bool pressed(Key k) const { return held_[idx(k)] && !prev_held_[idx(k)]; }
    bool released(Key k) const { return !held_[idx(k)] && prev_held_[idx(k)]; }
    // Pressed on the keyboard itself, not through an on-screen key region.
    bool pressed_on_keyboard(Key k) const { return raw_.keys[idx(k)] && !prev_raw_.keys[idx(k)]; }

    bool pad_connected(int slot) const { return raw_.pads[static_cast<size_t>(slot)].connected; }
    bool pad_held(int slot, PadButton b) const;
    bool pad_pressed(int slot, PadButton b) const;
    bool pad_released(int slot, PadButton b) const;
    // The lowest-numbered connected pad, or -1.
    int first_pad() const;

    // The mouse or the first touch.
    bool pointer_held() const { return pointer_down_; }
    bool pointer_pressed() const { return pointer_down_ && !prev_pointer_down_; }
    bool pointer_released() const { return !pointer_down_ && prev_pointer_down_; }
    double pointer_x() const { return pointer_x_; }  // window pixels
    double pointer_y() const { return pointer_y_; }

    // A tap made for the player (a key pressing the focused button): the pointer goes down at this
    // window position in the current frame and comes up there in the next, as a touch would.
    void tap(double window_x, double window_y);

    // The window lost the keyboard in this frame; a pad that was connected the frame before is gone.
    bool focus_lost() const { return !raw_.focused && prev_raw_.focused; }
    bool pad_unplugged(int slot) const {
        return prev_raw_.pads[static_cast<size_t>(slot)].connected &&
               !raw_.pads[static_cast<size_t>(slot)].connected;
    }

    int window_width() const { return raw_.window_width; }
    int window_height() const { return raw_.window_height; }
    const RawInput& raw() const { return raw_; }

private:
    static size_t idx(Key k) { return static_cast<size_t>(k); }
    RawInput raw_, prev_raw_;
    std::bitset<kKeyCount> held_, prev_held_;
    bool pointer_down_ = false, prev_pointer_down_ = false;
    double pointer_x_ = 0, pointer_y_ = 0;
    bool tapped_ = false;  // the pointer is down for a tap, to come up where it is
};

}  // namespace engine
