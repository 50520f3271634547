#pragma once

#include <chrono>

namespace zpt {

// A blocking wait on the calling thread. The keyer's pacing rests on these waits:
// the program never hears back from the keyer.
class Waiter {
public:
    virtual ~Waiter() = default;
    virtual void wait(std::chrono::milliseconds duration) = 0;
};

class SleepWaiter final : public Waiter {
public:
    void wait(std::chrono::milliseconds duration) override;
};

} // namespace zpt
