#pragma once

#include "core/DateTime.h"

namespace zpt {

// The wall clocks: UTC for the logs, local time for file names.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime utcNow() const = 0;
    virtual DateTime localNow() const = 0;
};

class SystemClock final : public Clock {
public:
    DateTime utcNow() const override;
    DateTime localNow() const override;
};

} // namespace zpt
