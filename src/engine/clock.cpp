/*
 * Elapsed time comes from the steady clock, which setting the system's time cannot move; only the
 * time of day reads the system's clock.
 */
#include "engine/clock.h"

#include <chrono>
#include <ctime>

namespace engine {

namespace {
int64_t steady_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

SystemClock::SystemClock() : start_us_(steady_us()) {}

// The division drops the fraction: 1999 microseconds after construction still gives 1.
int64_t SystemClock::millis_since_start() const { return (steady_us() - start_us_) / 1000; }

LocalTime SystemClock::local_time() const {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // Fills our own `tm`, where `localtime` would share one static buffer between threads.
    localtime_r(&now, &tm);
    return {tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int64_t SystemClock::micros() const { return steady_us(); }

}  // namespace engine
