#pragma once
// The engine's log. A line is written only when its level passes the engine's `debuglevel`:
//   -1 nothing; 0 everything; 1 TRAFFIC lines only (packets sent and received, for watching the wire
//   without the chatter); 2 INFO and up; 3 (the default) WARNING and up; 4 ERROR only; below -1 every
//   level, NONE included.
// The same `debuglevel` decides how loud the traversal layer is, through the two switches it is
// configured with.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/clock.h"

namespace engine {
class World;
}

namespace net {

struct VornState;

namespace vlog {
inline constexpr int none = -1;
inline constexpr int debug = 0;
inline constexpr int traffic = 1;
inline constexpr int info = 2;
inline constexpr int warning = 3;
inline constexpr int error = 4;
}  // namespace vlog

// "NONE", "DEBUG", "TRAFFIC", "INFO", "WARNING", "ERROR"; "UNKNOWN" for any other number.
const char* level_name(int level);
bool log_passes(int debuglevel, int level);
// "MULTIPLAYER ENGINE [815|21:4:9] vorn_serverStart - INFO - SERVER STARTED": the milliseconds since
// the program started, then the local hour, minute and second without leading zeros.
std::string format_log_line(std::int64_t millis, const engine::LocalTime& time, std::string_view tag,
                            int level, std::string_view message);

struct TraversalSwitches {
    int debug = 0;   // 1: the traversal layer prints everything
    int silent = 1;  // 1: it prints nothing at all
    bool operator==(const TraversalSwitches&) const = default;
};
TraversalSwitches traversal_switches(int debuglevel);

// Where the engine's lines go: one line, without its line break. The default is the debug output,
// which is the standard output.
using LogSink = std::function<void(std::string_view line)>;
void stdout_sink(std::string_view line);

// The engine's logger on the engine's state; the clock is the world's.
void vorn_debugger(engine::World& w, const VornState& s, std::string_view tag, int level,
                   std::string_view message);

}  // namespace net
