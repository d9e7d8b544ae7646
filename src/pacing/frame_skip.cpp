// The frame skipper measures each drawn frame's length, keeps a window of the last five seconds of
// samples, and while the window says the device cannot keep the room's speed it switches the drawing
// of every other frame off; the game logic runs every frame all the same. The samples are squared
// frame times, so occasional long frames weigh more than in a plain mean.
#include "pacing/frame_skip.h"

#include <cmath>
#include <vector>

#include "engine/world.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/text.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

struct FrameSkip final : engine::EntityData {
    bool draw_enabled = true, skip_frame = false;
    std::string debug_txt;
    long frame_at = 0;
    int64_t start_t = 0, end_t = 0, delta_t = 0;
    int numvals = 0;
    std::vector<double> vals;
    int valat = 0;
    double deviation = 0;
    bool first_time = true;
};

FrameSkip& skip(Entity& e) { return e.as<FrameSkip>(); }

std::unique_ptr<engine::EntityData> make_frame_skip() { return std::make_unique<FrameSkip>(); }

void skip_create(World& w, Entity& e) {
    FrameSkip& s = skip(e);
    s.draw_enabled = true;
    s.skip_frame = false;
    s.debug_txt.clear();
    s.frame_at = 0;
    s.start_t = w.clock().micros();
    s.numvals = w.frame_rate() * 5;
    s.vals.assign(static_cast<size_t>(s.numvals), 0);
    s.first_time = true;
    if (w.count(k::KPX_FrameSkip_obj) > 1) w.destroy(e);
}

void skip_room_edge(World&, Entity& e) { skip(e).first_time = true; }

void skip_end_step(World& w, Entity& e) {
    FrameSkip& s = skip(e);
    const double speed = w.frame_rate();
    if (s.first_time) {
        s.skip_frame = false;
        s.frame_at = 0;
        s.numvals = w.frame_rate() * 5;
        s.vals.assign(static_cast<size_t>(s.numvals), 0);
        s.valat = 0;
        s.draw_enabled = true;
        w.draw_enabled = true;
        s.first_time = false;
        s.start_t = w.clock().micros();
    }
    if (!s.skip_frame) {
        // The previous frame was drawn: the interval since start_t is one whole frame.
        s.deviation = 0.016666666666666666 * speed;
        s.end_t = w.clock().micros();
        s.delta_t = s.end_t - s.start_t;
        double dt = static_cast<double>(s.delta_t);
        s.vals[static_cast<size_t>(s.valat)] = dt * dt * (speed - s.deviation) / 1000000;
        s.valat = (s.valat + 1) % s.numvals;
        double sum = 0;
        for (double v : s.vals) sum += v;
        double avg = sum / s.numvals;
        s.draw_enabled = avg * (speed - s.deviation) < 1000000;
        s.debug_txt = "FPS/ROOM_SPEED/FPS REAL:#" + std::to_string(w.fps()) + "/" + number_text(speed) + "/" +
                      std::to_string(static_cast<long long>(std::floor(w.fps_real()))) +
                      "#Cost: " + std::to_string(avg * speed / 1000000) + "/1" +
                      "#SKIP: " + (s.draw_enabled ? "0" : "1");
    }
    s.skip_frame = false;
    w.draw_enabled = true;
    if (!s.draw_enabled && s.frame_at % 2 == 1) {
        s.skip_frame = true;
        w.draw_enabled = false;
    }
    s.frame_at += 1;
    if (!s.skip_frame) s.start_t = w.clock().micros();
}

void skip_draw_screen(World& w, Entity& e) {
    engine::TextDraw t;
    t.x = 10;
    t.y = 10;
    t.colour = 0x000000;
    w.canvas().text(t, skip(e).debug_txt);
}

void skip_destroy(World& w, Entity& e) {
    skip(e).skip_frame = false;
    skip(e).draw_enabled = true;
    w.draw_enabled = true;
}

}  // namespace

void register_pacing_kinds(engine::KindTable& t, const engine::SpriteBank&) {
    auto& fs = t.define(k::KPX_FrameSkip_obj, "KPX_FrameSkip_obj");
    fs.make_data = make_frame_skip;
    fs.on.create = skip_create;
    fs.on.room_start = skip_room_edge;
    fs.on.room_end = skip_room_edge;
    fs.on.end_step = skip_end_step;
    fs.on.draw = [](World&, Entity&) {};
    fs.on.draw_screen = skip_draw_screen;
    fs.on.destroy = skip_destroy;
}

}  // namespace game
