/*
 * Translates between entity fields, wire values and log text. One table holds a getter and a
 * setter for each standard field, and a data type code selects a run of neighbouring entries from
 * it. A getter returns a double in wire units, which wire_value fits to the slot's type; number_of
 * goes the other way and gives the double that a setter takes. Nothing here keeps state: the table
 * is constant, and only the setters change an entity.
 */
#include "net/engine/sync_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace net {
namespace {

using engine::DataType;
using engine::Entity;

// Anything not finite becomes the lower bound, positive infinity included. std::clamp alone would
// let NaN through, and converting that to an integer is undefined.
double clamp_to(double v, double lo, double hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

// The order is part of the wire format, since built-in values travel without names. builtin_slots
// also cuts the table by position: entries 0 to 1 are position, 2 to 8 drawing, 9 to 14 physics.
// An opacity of 0.5 is sent as 128 and comes back as about 0.502.
const std::array<BuiltinSlot, 15> slots = {{
    // Position.
    {"x", DataType::f32, [](const Entity& e) { return e.x; }, [](Entity& e, double v) { e.x = v; }},
    {"y", DataType::f32, [](const Entity& e) { return e.y; }, [](Entity& e, double v) { e.y = v; }},
    // Basic drawing: the opacity travels as 0 to 255.
    {"image_alpha", DataType::u8, [](const Entity& e) { return std::round(clamp_to(e.alpha, 0, 1) * 255); },
     [](Entity& e, double v) { e.alpha = clamp_to(v, 0, 255) / 255; }},
    {"image_blend", DataType::u32, [](const Entity& e) { return static_cast<double>(e.blend); },
     [](Entity& e, double v) { e.blend = static_cast<engine::Colour>(clamp_to(v, 0, 0xFFFFFF)); }},
    {"image_index", DataType::u16,
     [](const Entity& e) { return std::floor(clamp_to(e.image_index, 0, 65535)); },
     [](Entity& e, double v) { e.image_index = v; }},
    {"image_speed", DataType::f32, [](const Entity& e) { return e.image_speed; },
     [](Entity& e, double v) { e.image_speed = v; }},
    {"image_xscale", DataType::f32, [](const Entity& e) { return e.xscale; },
     [](Entity& e, double v) { e.xscale = v; }},
    {"image_yscale", DataType::f32, [](const Entity& e) { return e.yscale; },
     [](Entity& e, double v) { e.yscale = v; }},
    {"visible", DataType::boolean, [](const Entity& e) { return e.visible ? 1.0 : 0.0; },
     [](Entity& e, double v) { e.visible = v != 0; }},
    // Physics.
    {"direction", DataType::f32, [](const Entity& e) { return e.direction(); },
     [](Entity& e, double v) { e.set_direction(v); }},
    {"gravity", DataType::f32, [](const Entity& e) { return e.gravity; },
     [](Entity& e, double v) { e.gravity = v; }},
    {"gravity_direction", DataType::u16,
     [](const Entity& e) {
         // fmod keeps the sign, so a negative angle needs a full turn added to fit an unsigned
         // type: -90 becomes 270, and 450 becomes 90.
         const double d = std::fmod(e.gravity_direction, 360.0);
         return std::floor(clamp_to(d < 0 ? d + 360 : d, 0, 65535));
     },
     [](Entity& e, double v) { e.gravity_direction = v; }},
    {"friction", DataType::f32, [](const Entity& e) { return e.friction; },
     [](Entity& e, double v) { e.friction = v; }},
    {"hspeed", DataType::f32, [](const Entity& e) { return e.hspeed; },
     [](Entity& e, double v) { e.hspeed = v; }},
    {"vspeed", DataType::f32, [](const Entity& e) { return e.vspeed; },
     [](Entity& e, double v) { e.vspeed = v; }},
}};

}  // namespace

// Offsets and lengths must follow the table whenever a slot is added or moved.
std::span<const BuiltinSlot> builtin_slots(int datatype) {
    switch (datatype) {
        case 102: return std::span(slots).subspan(0, 2);
        case 100: return std::span(slots).subspan(2, 7);
        case 101: return std::span(slots).subspan(9, 6);
        default: return {};
    }
}

// Must accept the same codes as builtin_slots. A code accepted only here would give an empty run,
// and its group would never be sent.
bool is_builtin(int datatype) { return datatype >= 100 && datatype <= 102; }

std::span<const BuiltinSlot> all_builtin_slots() { return slots; }

engine::NetValue wire_value(DataType type, double v) {
    // Lets the casts below start from a finite number; NaN and both infinities travel as 0.
    if (!std::isfinite(v)) v = 0;
    switch (type) {
        case DataType::f32:
            // Clamped first, because narrowing a double beyond the float range is undefined.
            // Widening the result again means that comparisons with the last sent value ignore
            // differences a float cannot hold.
            return static_cast<double>(static_cast<float>(
                clamp_to(v, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max())));
        case DataType::f16:
        case DataType::f64: return v;
        case DataType::boolean: return std::int64_t{v != 0 ? 1 : 0};
        // Cut, then limited: 300.7 gives 255 and -3.9 gives 0.
        case DataType::u8: return static_cast<std::int64_t>(clamp_to(std::trunc(v), 0, 255));
        case DataType::s8: return static_cast<std::int64_t>(clamp_to(std::trunc(v), -128, 127));
        case DataType::u16: return static_cast<std::int64_t>(clamp_to(std::trunc(v), 0, 65535));
        case DataType::s16: return static_cast<std::int64_t>(clamp_to(std::trunc(v), -32768, 32767));
        case DataType::u32: return static_cast<std::int64_t>(clamp_to(std::trunc(v), 0, 4294967295.0));
        case DataType::s32:
            return static_cast<std::int64_t>(clamp_to(std::trunc(v), -2147483648.0, 2147483647.0));
        // The bound lies a little below 2^64, so the cast cannot overflow.
        case DataType::u64: return static_cast<std::uint64_t>(clamp_to(std::trunc(v), 0, 1.8e19));
        case DataType::string:
        case DataType::text: return number_text(v);
    }
    return v;
}

double number_of(const engine::NetValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* u = std::get_if<std::uint64_t>(&v)) return static_cast<double>(*u);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return 0;
}

// Separates only text from numbers; the range is not looked at, so 300 passes for u8.
bool value_fits(DataType type, const engine::NetValue& v) {
    const bool is_text = std::holds_alternative<std::string>(v);
    return (type == DataType::string || type == DataType::text) == is_text;
}

std::string number_text(double v) {
    // Whole numbers print without a decimal point, and the limit keeps the cast in range. Others
    // get six significant digits: 0.1234567 becomes 0.123457.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string value_text(const engine::NetValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    // Printed directly, as a double would lose digits above 2^53.
    if (const auto* u = std::get_if<std::uint64_t>(&v)) return std::to_string(*u);
    return number_text(number_of(v));
}

}  // namespace net
