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
    addInto(from, out, nullptr, count);
}

void Transmission::addInto(std::int64_t from, float* out, float* quadrature, std::size_t count) const
{
    if (plan_.marks.empty())
        return;
    const std::int64_t to = from + static_cast<std::int64_t>(count);
    // The first mark whose fall has not ended before this window.
    auto first = std::upper_bound(plan_.marks.begin(), plan_.marks.end(), from,
                                  [this](std::int64_t at, const Mark& m) { return at < m.up + edge_; });
    for (auto it = first; it != plan_.marks.end() && it->down < to; ++it)
        addMark(*it, from, out, quadrature, count);
}

void Transmission::addMark(const Mark& mark, std::int64_t from, float* out, float* quadrature,
                           std::size_t count) const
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

    // The phase runs from the start of the transmission. It is set exactly
    // every 64 samples and turned sample by sample in between, from the same
    // places whatever window is asked for, so a render is the same sample for
    // sample whatever the blocks it is asked in.
    constexpr std::int64_t anchorEvery = 64;
    const double ds = std::sin(omega_);
    const double dc = std::cos(omega_);
    auto anchor = [this](std::int64_t k, double& s, double& c) {
        s = std::sin(omega_ * static_cast<double>(k)) * amplitude_;
        c = std::cos(omega_ * static_cast<double>(k)) * amplitude_;
    };
    std::int64_t k = begin - begin % anchorEvery;
    double s = 0, c = 0;
    anchor(k, s, c);
    for (; k < begin; ++k) {
        const double ns = s * dc + c * ds;
        c = c * dc - s * ds;
        s = ns;
    }
    std::int64_t nextAnchor = begin - begin % anchorEvery + anchorEvery;
    float* o = out + (begin - from);
    float* q = quadrature ? quadrature + (begin - from) : nullptr;
    // Rise, steady tone and fall, each in a loop of its own.
    const std::int64_t steadyFrom = std::min(std::max(begin, riseStart + edge_), stop);
    const std::int64_t steadyTo = std::max(std::min(fallStart, stop), steadyFrom);
    auto sound = [&](std::int64_t until, auto envelopeAt) {
        for (; k < until; ++k) {
            if (k == nextAnchor) {
                anchor(k, s, c);
                nextAnchor += anchorEvery;
            }
            const float envelope = envelopeAt(k);
            *o++ += envelope * static_cast<float>(s);
            if (q)
                *q++ += envelope * static_cast<float>(c);
            const double ns = s * dc + c * ds;
            c = c * dc - s * ds;
            s = ns;
        }
    };
    sound(steadyFrom, [&](std::int64_t at) { return rise_[static_cast<std::size_t>(at - riseStart)]; });
    sound(steadyTo, [](std::int64_t) { return 1.0f; });
    sound(stop, [&](std::int64_t at) {
        return at < riseStart + edge_ ? rise_[static_cast<std::size_t>(at - riseStart)]
                                      : 1.0f - rise_[static_cast<std::size_t>(at - fallStart)];
    });
}

} // namespace zpt::softkeyer
