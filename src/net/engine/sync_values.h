#pragma once
// The values that groups carry: the standard fields behind the built-in kinds, each with its wire type
// and its name in the value maps, and the conversions between fields, wire values and numbers.
#include <optional>
#include <span>
#include <string>

#include "engine/entity.h"
#include "engine/net/byte_buffer.h"

namespace net {

// One value of a built-in kind. `get` reads the field in wire units (opacity 0 to 255, the frame a
// whole number); `set` writes a received value back.
struct BuiltinSlot {
    const char* name;  // its name in the value maps
    engine::DataType type;
    double (*get)(const engine::Entity& e);
    void (*set)(engine::Entity& e, double v);
};

// The slots of a built-in kind in wire order; empty for any other data type.
std::span<const BuiltinSlot> builtin_slots(int datatype);
bool is_builtin(int datatype);
// Every built-in slot, each name once (x, y, then the drawing and the physics values).
std::span<const BuiltinSlot> all_builtin_slots();

// A number as it travels in the type: integers cut toward zero and kept in their range, f32 rounded to
// single precision, a boolean 0 or 1.
engine::NetValue wire_value(engine::DataType type, double v);
// A value as a number; 0 for a text.
double number_of(const engine::NetValue& v);
// Whether the value can be written with the type (a text for string and text, a number otherwise).
bool value_fits(engine::DataType type, const engine::NetValue& v);
// How a log line shows a value or a number.
std::string value_text(const engine::NetValue& v);
std::string number_text(double v);

}  // namespace net
