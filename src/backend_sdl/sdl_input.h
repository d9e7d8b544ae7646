#pragma once
// The bookkeeping of the devices that needs no SDL call: where the logical screen sits in the real
// window, which slot a gamepad takes, and the small numbers fingers are known by.
#include <array>
#include <cstdint>
#include <vector>

namespace sdl {

// The 1200x720 picture scaled to fit a window and centred in it, with bars on the long sides. With
// `whole_steps` the scale is a whole number (2, 3, ...) so every pixel of the art stays square, and
// the bars take what is left; a window smaller than the picture still fits it.
struct Letterbox {
    double x = 0, y = 0;  // the picture's top-left corner in the window
    double scale = 1;     // window pixels per logical pixel
};

Letterbox fit_letterbox(int window_width, int window_height, bool whole_steps = false);

// A window position seen on the logical grid, in whole pixels. Points on the bars are pulled onto
// the picture's edge: on a phone the on-screen keys sit at the edges and a thumb often lands just
// beside the picture.
void window_to_logical(const Letterbox& box, double wx, double wy, double& lx, double& ly);

// Gamepads keep the slot they were given while they stay connected; a new one takes the lowest
// free slot, so unplugging pad 0 and plugging it back puts it in slot 0 again.
class PadSlots {
public:
    PadSlots() { ids_.fill(kFree); }
    int attach(int64_t instance);  // the slot, or -1 when every slot is taken
    int detach(int64_t instance);  // the slot freed, or -1 when the pad had none
    int slot_of(int64_t instance) const;

private:
    static constexpr int64_t kFree = INT64_MIN;
    std::array<int64_t, 4> ids_{};
};

// Fingers are reported with large arbitrary ids; the game sees them as pointers 1, 2, ... (0 is the
// mouse), the lowest free number first.
class FingerIds {
public:
    int press(int64_t finger);  // the finger's number (the one it has if it is already down)
    int lift(int64_t finger);   // its number, or -1 if it was not down
    int find(int64_t finger) const;
    void forget_number(int number);
    void clear() { fingers_.clear(); }

private:
    std::vector<std::pair<int64_t, int>> fingers_;
};

}  // namespace sdl
