/*
 * Places the logical picture in the window and maps window points back through the same box, so
 * both steps must use the same window size. The pad and finger tables hand out the lowest free
 * number, keep it until the entry is removed, and report an unknown id as -1.
 */
#include "backend_sdl/sdl_input.h"

#include <algorithm>
#include <cmath>

#include "backend_sdl/sdl_handles.h"

namespace sdl {

Letterbox fit_letterbox(int window_width, int window_height, bool whole_steps) {
    Letterbox box;
    // An empty window keeps the default scale of 1, so window_to_logical never divides by zero.
    if (window_width <= 0 || window_height <= 0) return box;
    box.scale = std::min(double(window_width) / kScreenWidth, double(window_height) / kScreenHeight);
    // At 1920x1080 the fitted scale 1.5 drops to 1, leaving bars of 360 and 180; below 1, flooring
    // would give 0.
    if (whole_steps && box.scale >= 1) box.scale = std::floor(box.scale);
    box.x = (window_width - kScreenWidth * box.scale) / 2;
    box.y = (window_height - kScreenHeight * box.scale) / 2;
    return box;
}

void window_to_logical(const Letterbox& box, double wx, double wy, double& lx, double& ly) {
    lx = std::clamp(std::floor((wx - box.x) / box.scale), 0.0, double(kScreenWidth - 1));
    ly = std::clamp(std::floor((wy - box.y) / box.scale), 0.0, double(kScreenHeight - 1));
}

int PadSlots::attach(int64_t instance) {
    if (int s = slot_of(instance); s >= 0) return s;
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (ids_[i] == kFree) {
            ids_[i] = instance;
            return static_cast<int>(i);
        }
    }
    return -1;
}

int PadSlots::detach(int64_t instance) {
    int s = slot_of(instance);
    if (s >= 0) ids_[static_cast<size_t>(s)] = kFree;
    return s;
}

int PadSlots::slot_of(int64_t instance) const {
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (ids_[i] == instance) return static_cast<int>(i);
    }
    return -1;
}

int FingerIds::press(int64_t finger) {
    if (int n = find(finger); n >= 0) return n;
    // With 1 and 3 held, the next finger gets 2.
    int n = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [n](const auto& f) { return f.second == n; })) ++n;
    fingers_.emplace_back(finger, n);
    return n;
}

int FingerIds::lift(int64_t finger) {
    for (auto it = fingers_.begin(); it != fingers_.end(); ++it) {
        if (it->first == finger) {
            int n = it->second;
            fingers_.erase(it);
            return n;
        }
    }
    return -1;
}

// Works by number because a release held back a frame is finished without the finger's id.
void FingerIds::forget_number(int number) {
    std::erase_if(fingers_, [number](const auto& f) { return f.second == number; });
}

int FingerIds::find(int64_t finger) const {
    for (const auto& f : fingers_) {
        if (f.first == finger) return f.second;
    }
    return -1;
}

}  // namespace sdl
