#pragma once

#include <cstdint>

namespace ui {

// Milliseconds for the input rules that depend on time (press-and-hold,
// double presses, progress). Tests put in a clock they move by hand.
class clock {
public:
    virtual ~clock() = default;
    virtual std::int64_t now_ms() const = 0;
};

// A monotonic clock, not the wall time.
class steady_clock final : public clock {
public:
    std::int64_t now_ms() const override;
};

// A clock that moves only when told.
class manual_clock final : public clock {
public:
    std::int64_t now_ms() const override { return now_; }
    void advance(std::int64_t ms) { now_ += ms; }

private:
    std::int64_t now_ = 0;
};

}  // namespace ui
