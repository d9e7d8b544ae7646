/*
 * Turns an engine message into one text line and hands it to a sink. The logger first weighs the
 * message's level against the state's debuglevel, then stamps the line from the world's clock and
 * passes it to the state's own sink or to standard output. The same debuglevel also yields the
 * traversal layer's two switches.
 */
#include "net/engine/vorn_log.h"

#include <cstdio>

#include "engine/world.h"
#include "net/engine/vorn_state.h"

namespace net {

const char* level_name(int level) {
    switch (level) {
        case vlog::none: return "NONE";
        case vlog::debug: return "DEBUG";
        case vlog::traffic: return "TRAFFIC";
        case vlog::info: return "INFO";
        case vlog::warning: return "WARNING";
        case vlog::error: return "ERROR";
        default: return "UNKNOWN";
    }
}

bool log_passes(int debuglevel, int level) {
    // Needs its own test, since each level from NONE (-1) up would pass the comparison below.
    if (debuglevel == -1) return false;
    if (level < debuglevel) return false;
    // Level 1 is a view of the wire only, not a threshold: the more severe lines stay out too.
    if (debuglevel == 1 && level != vlog::traffic) return false;
    return true;
}

std::string format_log_line(std::int64_t millis, const engine::LocalTime& time, std::string_view tag,
                            int level, std::string_view message) {
    std::string line = "MULTIPLAYER ENGINE [";
    line += std::to_string(millis);
    line += '|';
    line += std::to_string(time.hour);
    line += ':';
    line += std::to_string(time.minute);
    line += ':';
    line += std::to_string(time.second);
    line += "] ";
    line += tag;
    line += " - ";
    line += level_name(level);
    line += " - ";
    line += message;
    return line;
}

TraversalSwitches traversal_switches(int debuglevel) {
    // Later tests overwrite earlier ones, so their order matters: 0 gives {0, 0}, then {1, 0}; 3
    // keeps {0, 1}.
    TraversalSwitches t{0, 1};
    if (debuglevel <= 2) t = {0, 0};
    if (debuglevel <= 0) t = {1, 0};
    // Watching the engine's traffic only: the layer's own messages would drown it.
    if (debuglevel == 1) t = {0, 1};
    return t;
}

void stdout_sink(std::string_view line) {
    // Written by length because a string_view need not end in a null character.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void vorn_debugger(engine::World& w, const VornState& s, std::string_view tag, int level,
                   std::string_view message) {
    // Tested before the clock is read or the line built, so a filtered message costs little.
    if (!log_passes(s.debuglevel, level)) return;
    const engine::Clock& c = w.clock();
    const std::string line = format_log_line(c.millis_since_start(), c.local_time(), tag, level, message);
    // Calling an empty std::function would throw, hence the fallback.
    if (s.sink) {
        s.sink(line);
    } else {
        stdout_sink(line);
    }
}

}  // namespace net
