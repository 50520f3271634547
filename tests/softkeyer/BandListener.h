#pragma once

// Listening to the band as an operator would: a narrow detector at a caller's
// pitch and a decoder of what it hears, for renders that carry noise and fading.

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "morse/MorseCode.h"
#include "ToneDecoder.h"   // beside this file, also for the benchmarks

namespace zpt::softkeyer::listen {

// Power of each frequency, averaged over Hann-windowed stretches of one tenth
// of a second (10 Hz apart).
inline double powerAt(const std::vector<float>& x, double hz, int rate)
{
    const std::size_t length = static_cast<std::size_t>(rate / 10);
    std::vector<std::complex<double>> kernel(length);
    for (std::size_t n = 0; n < length; ++n)
        kernel[n] = (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(n) / double(length))) *
                    std::polar(1.0, -2.0 * std::numbers::pi * hz * double(n) / rate);
    double total = 0;
    int stretches = 0;
    for (std::size_t from = 0; from + length <= x.size(); from += length) {
        std::complex<double> sum = 0;
        for (std::size_t n = 0; n < length; ++n)
            sum += double(x[from + n]) * kernel[n];
        total += std::norm(sum);
        ++stretches;
    }
    return stretches ? total / stretches : 0.0;
}

inline double rms(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t n = from; n < to; ++n)
        sum += double(x[n]) * x[n];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// The amplitude of the tone at pitch, mixed down and averaged over window samples.
inline std::vector<double> detector(const std::vector<float>& x, double pitch, int rate, std::size_t window)
{
    std::vector<std::complex<double>> mixed(x.size());
    const std::complex<double> turn = std::polar(1.0, -2.0 * std::numbers::pi * pitch / rate);
    std::complex<double> phasor = 1.0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        mixed[n] = double(x[n]) * phasor;
        phasor *= turn;
        if (n % 4096 == 0)
            phasor /= std::abs(phasor);
    }
    std::vector<double> a(x.size(), 0.0);
    std::complex<double> sum = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        sum += mixed[n];
        if (n >= window)
            sum -= mixed[n - window];
        a[n] = 2.0 * std::abs(sum) / double(window);
    }
    return a;
}

// Stretches where the amplitude stays above threshold, joined across gaps
// shorter than join samples and kept when at least least samples long.
inline std::vector<measure::Element> stretches(const std::vector<double>& a, double threshold, double join,
                                               double least)
{
    std::vector<measure::Element> out;
    for (const auto& e : measure::elements(a, threshold)) {
        if (!out.empty() && e.down - out.back().up < join)
            out.back().up = e.up;
        else
            out.push_back(e);
    }
    std::erase_if(out, [least](const measure::Element& e) { return e.length() < least; });
    return out;
}

// Decodes the Morse of a tone at pitch and speed: the threshold follows the
// strongest amplitude within a quarter of a second either side, so fading is followed.
inline std::string decode(const std::vector<float>& x, double pitch, int wpm, int rate)
{
    const double dit = 1.2 / wpm * rate;
    const auto a = detector(x, pitch, rate, static_cast<std::size_t>(dit / 3));
    // The strongest of each twentieth of a second, then of the five either side.
    const std::size_t block = static_cast<std::size_t>(rate / 20);
    std::vector<double> blockPeak((a.size() + block - 1) / block, 0.0);
    for (std::size_t n = 0; n < a.size(); ++n)
        blockPeak[n / block] = std::max(blockPeak[n / block], a[n]);
    const double strongest = *std::max_element(a.begin(), a.end());
    std::vector<double> relative(a.size(), 0.0);
    for (std::size_t b = 0; b < blockPeak.size(); ++b) {
        const std::size_t lo = b > 5 ? b - 5 : 0;
        const std::size_t hi = std::min(blockPeak.size(), b + 6);
        const double local = std::max(*std::max_element(blockPeak.begin() + long(lo), blockPeak.begin() + long(hi)),
                                      strongest / 10);
        for (std::size_t n = b * block; n < std::min(a.size(), (b + 1) * block); ++n)
            relative[n] = a[n] / local;
    }
    const auto marks = stretches(relative, 0.4, dit / 2, dit / 2);
    std::string text, pattern;
    // A pattern that is no character shows as "#".
    auto endCharacter = [&] {
        if (pattern.empty())
            return;
        const std::string known = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/?.,=";
        const auto c = std::find_if(known.begin(), known.end(), [&](char k) { return zpt::morsePattern(k) == pattern; });
        text.push_back(c == known.end() ? '#' : *c);
        pattern.clear();
    };
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (i > 0) {
            const double gap = marks[i].down - marks[i - 1].up;
            if (gap > 2 * dit) {
                endCharacter();
                if (gap > 5 * dit)
                    text.push_back(' ');
            }
        }
        pattern.push_back(marks[i].length() > 2 * dit ? '-' : '.');
    }
    endCharacter();
    return text;
}

} // namespace zpt::softkeyer::listen
