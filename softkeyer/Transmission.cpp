#include "softkeyer/Transmission.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zpt::softkeyer {

Transmission::Transmission(KeyingPlan plan, double pitchHz, double amplitude, std::int64_t edgeSamples,
                           int rate)
    : plan_(std::move(plan)),
      omega_(2.0 * std::numbers::pi * pitchHz / rate),
      amplitude_(amplitude)
{
    // The shortest key-down or gap is one dit; an edge longer than that would
    // let a rise run into the next fall.
    std::int64_t shortest = edgeSamples;
    for (std::size_t i = 0; i < plan_.marks.size(); ++i) {
        shortest = std::min(shortest, plan_.marks[i].up - plan_.marks[i].down);
        if (i > 0)
            shortest = std::min(shortest, plan_.marks[i].down - plan_.marks[i - 1].up);
    }
    edge_ = std::max<std::int64_t>(2, shortest & ~std::int64_t{1});
    lead_ = edge_ / 2;
    length_ = plan_.marks.empty() ? 0 : plan_.span + edge_;
    rise_.resize(static_cast<std::size_t>(edge_));
    for (std::int64_t k = 0; k < edge_; ++k)
        rise_[static_cast<std::size_t>(k)] =
            static_cast<float>(0.5 * (1.0 - std::cos(std::numbers::pi * static_cast<double>(k) / static_cast<double>(edge_))));
}

void Transmission::addInto(std::int64_t from, float* out, std::size_t count) const
{
    if (plan_.marks.empty())
        return;
    const std::int64_t to = from + static_cast<std::int64_t>(count);
    // The first mark whose fall has not ended before this window.
    auto first = std::upper_bound(plan_.marks.begin(), plan_.marks.end(), from,
                                  [this](std::int64_t at, const Mark& m) { return at < m.up + edge_; });
    for (auto it = first; it != plan_.marks.end() && it->down < to; ++it)
        addMark(*it, from, out, count);
}

void Transmission::addMark(const Mark& mark, std::int64_t from, float* out, std::size_t count) const
{
    // In transmission samples: the rise occupies [riseStart, riseStart + edge),
    // full tone up to fallStart, the fall [fallStart, fallStart + edge).
    const std::int64_t riseStart = mark.down;
    const std::int64_t fallStart = mark.up;
    const std::int64_t end = fallStart + edge_;
    const std::int64_t begin = std::max(riseStart, from);
    const std::int64_t stop = std::min(end, from + static_cast<std::int64_t>(count));
    if (begin >= stop)
        return;

    // The phase runs from the start of the transmission; it is set exactly at
    // the start of each run and then turned sample by sample.
    const double phase = omega_ * static_cast<double>(begin);
    double s = std::sin(phase) * amplitude_;
    double c = std::cos(phase) * amplitude_;
    const double ds = std::sin(omega_);
    const double dc = std::cos(omega_);
    float* o = out + (begin - from);
    for (std::int64_t k = begin; k < stop; ++k) {
        float envelope = 1.0f;
        if (k < riseStart + edge_)
            envelope = rise_[static_cast<std::size_t>(k - riseStart)];
        else if (k >= fallStart)
            envelope = 1.0f - rise_[static_cast<std::size_t>(k - fallStart)];
        *o++ += envelope * static_cast<float>(s);
        const double ns = s * dc + c * ds;
        c = c * dc - s * ds;
        s = ns;
    }
}

} // namespace zpt::softkeyer
