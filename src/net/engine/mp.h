#pragma once
// How a game entity takes part in the networked mode: in its creation handler it registers itself
// (`mp_sync`) and declares the groups of its values that the other peers mirror, each with its data
// type and its send interval in frames. The same handler runs on the owner and, when the groups arrive
// over the network, for the copy another peer makes, and the operations tell the two apart.
//
// Every operation acts on `self` and reaches the engine through `vorn_object`; without an engine
// entity, or on an entity that cannot carry a registration, it does nothing (the map read answers the
// default). Calling the others before `mp_sync` does nothing either.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entity.h"
#include "engine/net/byte_buffer.h"

namespace engine {
class World;
}

namespace net {

// The built-in group kinds: fixed sets of the entity's standard fields, whose names never travel.
inline constexpr int kind_basic_drawing = 100;  // opacity, blend colour, frame, frame speed, scales, visible
inline constexpr int kind_physics = 101;        // direction, gravity and its direction, friction, speeds
inline constexpr int kind_position = 102;       // x, y

// How a group travels.
inline constexpr int sync_plain = 0;    // plain datagrams, every value
inline constexpr int sync_signed = 1;   // signed packets, every value
inline constexpr int sync_changes = 2;  // signed packets, only the values that changed since the last send

// What one peer can make another keep. An update past a bound is ignored with a WARNING line, and a
// declaration past one is refused the same way.
inline constexpr std::size_t max_instances_per_player = 256;
inline constexpr std::size_t max_groups_per_entity = 32;
inline constexpr std::size_t max_variables_per_group = 32;
inline constexpr std::size_t max_variables_per_entity = 256;
inline constexpr std::size_t max_name_length = 64;      // group names, variable names and hashes
inline constexpr std::size_t max_string_length = 1024;  // a string value

void mp_sync(engine::World& w, engine::Entity& self);
// `variables`: the names separated by commas, in order; `datatype`: a data-type code, or a built-in kind.
void mp_add(engine::World& w, engine::Entity& self, std::string_view groupname, std::string_view variables,
            int datatype, double interval);
void mp_addPosition(engine::World& w, engine::Entity& self, std::string_view groupname, double interval);
void mp_addBuiltinBasic(engine::World& w, engine::Entity& self, std::string_view groupname, double interval);
void mp_addBuiltinPhysics(engine::World& w, engine::Entity& self, std::string_view groupname,
                          double interval);
void mp_setType(engine::World& w, engine::Entity& self, std::string_view groupname, int type);
void mp_tolerance(engine::World& w, engine::Entity& self, std::string_view groupname, double tolerance);
void mp_stayAlive(engine::World& w, engine::Entity& self);
// The owner hands the current value of a custom group's variable to the engine; a copy takes a received
// one back out (the default when none is stored).
void mp_map_syncIn(engine::World& w, engine::Entity& self, const std::string& name, engine::NetValue value);
engine::NetValue mp_map_syncOut(engine::World& w, engine::Entity& self, const std::string& name,
                                engine::NetValue fallback);
// Ends the registration and tells the other peers; a copy of another player's entity is destroyed.
void mp_unsync(engine::World& w, engine::Entity& self);

// The names of a variable list: the pieces between commas up to the first that repeats the one before
// it (the piece before the first counts as empty). Names are not trimmed.
std::vector<std::string> split_variables(std::string_view variables);

}  // namespace net
