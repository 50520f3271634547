#pragma once

#include <cstdint>
#include <random>

namespace zpt {

class Random {
public:
    virtual ~Random() = default;
    // A uniformly drawn integer from lo to hi, both included (lo <= hi).
    virtual int uniform(int lo, int hi) = 0;
};

class MersenneRandom final : public Random {
public:
    MersenneRandom();                         // seeded from the clock
    explicit MersenneRandom(std::uint32_t seed);
    int uniform(int lo, int hi) override;

private:
    std::mt19937 engine_;
};

} // namespace zpt
