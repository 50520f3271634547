/*
 * Each sample goes into a delay line while its wanted gain joins a queue that tracks the window's
 * minimum. Two integer box averages smooth that minimum into a triangular shape, and the gain
 * drops to the result at once but rises only after a hold. apply runs delayed and next once per
 * sample, so both stay in step.
 */
#include "softkeyer/LookAheadGain.h"

#include <algorithm>
#include <cmath>

namespace zpt::softkeyer {
namespace {

std::size_t wrapped(std::size_t i, std::size_t size) { return i >= size ? i - size : i; }

} // namespace

LookAheadGain::LookAheadGain(std::size_t window, double holdSeconds, double releaseSeconds, int rate)
    : window_(std::clamp<std::size_t>(window, 2, maxWindow)),
      // Two boxes, one after the other, reach over exactly the window: each
      // sample's gain is an average of minima that all include that sample.
      firstBox_((window_ + 1) / 2), secondBox_(window_ + 1 - firstBox_),
      holdSamples_(static_cast<std::int64_t>(holdSeconds * rate)),
      rise_(std::exp(1.0 / (std::max(releaseSeconds, 1e-6) * rate))),
      firstSum_(firstBox_ * unity), secondSum_(secondBox_ * firstBox_ * unity)
{
    // Both rings start full of unity, matching the initial sums, so the first samples pass at gain
    // 1; window 5 gives boxes of 3 and 3, reaching 3 + 3 - 1 = 5 samples.
    std::fill_n(firstRing_.begin(), firstBox_, static_cast<std::uint32_t>(unity));
    std::fill_n(secondRing_.begin(), secondBox_, firstBox_ * unity);
}

float LookAheadGain::delayed(float x)
{
    const std::size_t length = window_ - 1;
    const float out = line_[lineAt_];
    line_[lineAt_] = x;
    // The line is window - 1 long, so a sample fed now returns that many calls later; until then
    // the zero-filled line gives zeros.
    lineAt_ = wrapped(lineAt_ + 1, length);
    return out;
}

double LookAheadGain::next(double wanted)
{
    const auto q = wanted >= 1.0 ? static_cast<std::uint32_t>(unity)
                                 : static_cast<std::uint32_t>(std::max(wanted, 0.0) * static_cast<double>(unity));
    // Dropping later candidates that are not smaller keeps gains rising from the head, so the head
    // is always the window's least.
    while (leastSize_ > 0 && least_[wrapped(leastHead_ + leastSize_ - 1, window_)].gain >= q)
        --leastSize_;
    least_[wrapped(leastHead_ + leastSize_, window_)] = {at_, q};
    ++leastSize_;
    // The head expires once it is window samples old; the new candidate is never removed here, so
    // the queue never empties.
    while (least_[leastHead_].at <= at_ - static_cast<std::int64_t>(window_)) {
        leastHead_ = wrapped(leastHead_ + 1, window_);
        --leastSize_;
    }
    ++at_;
    const std::uint32_t least = least_[leastHead_].gain;

    firstSum_ = firstSum_ - firstRing_[firstAt_] + least;
    firstRing_[firstAt_] = least;
    firstAt_ = wrapped(firstAt_ + 1, firstBox_);
    secondSum_ = secondSum_ - secondRing_[secondAt_] + firstSum_;
    secondRing_[secondAt_] = firstSum_;
    secondAt_ = wrapped(secondAt_ + 1, secondBox_);
    const double smooth = static_cast<double>(secondSum_) / static_cast<double>(firstBox_ * secondBox_ * unity);

    if (smooth <= gain_) {
        gain_ = smooth;
        hold_ = holdSamples_;
    } else if (hold_ > 0) {
        --hold_;
    } else {
        // rise_ is e^(1/(release*rate)), so the gain grows e-fold every release seconds, capped at
        // the smoothed target.
        gain_ = std::min(smooth, gain_ * rise_);
    }
    return gain_;
}

} // namespace zpt::softkeyer
