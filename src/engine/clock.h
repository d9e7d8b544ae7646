#pragma once
#include <cstdint>

namespace engine {

struct LocalTime {
    int hour = 0, minute = 0, second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t millis_since_start() const = 0;
    virtual LocalTime local_time() const = 0;
    virtual int64_t micros() const = 0;  // a microsecond timer with an arbitrary start
};

class SystemClock final : public Clock {
public:
    SystemClock();
    int64_t millis_since_start() const override;
    LocalTime local_time() const override;
    int64_t micros() const override;

private:
    int64_t start_us_;
};

// A clock that moves only when told to: tests and replays.
class ManualClock final : public Clock {
public:
    int64_t millis_since_start() const override { return us_ / 1000; }
    LocalTime local_time() const override { return time; }
    int64_t micros() const override { return us_; }
    void advance_us(int64_t us) { us_ += us; }
    LocalTime time;

private:
    int64_t us_ = 0;
};

}  // namespace engine
