#pragma once

// Reads back what the software keyer rendered and measures it the way an ear
// with a stopwatch would: where each element starts and ends (at half its
// amplitude), how loud it is, and its pitch. Shared by the tests and the
// benchmarks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace zpt::softkeyer::measure {

struct Wav {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    std::vector<float> samples;
};

inline std::uint32_t le(const std::string& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// A 16-bit PCM WAV file with its chunks in the usual order.
inline Wav readWav(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
        b.compare(36, 4, "data") != 0)
        throw std::runtime_error("not a plain WAV file: " + path);
    Wav wav;
    wav.channels = static_cast<int>(le(b, 22, 2));
    wav.rate = static_cast<int>(le(b, 24, 4));
    wav.bits = static_cast<int>(le(b, 34, 2));
    const std::size_t dataBytes = le(b, 40, 4);
    if (le(b, 4, 4) != 36 + dataBytes || b.size() != 44 + dataBytes)
        throw std::runtime_error("WAV sizes do not match the file: " + path);
    for (std::size_t i = 44; i + 1 < b.size(); i += 2)
        wav.samples.push_back(static_cast<float>(static_cast<std::int16_t>(le(b, i, 2))) / 32767.0f);
    return wav;
}

// The instantaneous amplitude of a tone of known pitch: for a sine,
// x[n]^2 - x[n-1] x[n+1] = A^2 sin^2(omega), whatever its phase.
inline std::vector<double> envelope(const std::vector<float>& x, double pitch, int rate)
{
    const double s = std::sin(2.0 * std::numbers::pi * pitch / rate);
    std::vector<double> a(x.size(), 0.0);
    for (std::size_t n = 1; n + 1 < x.size(); ++n) {
        const double e = double(x[n]) * x[n] - double(x[n - 1]) * x[n + 1];
        a[n] = std::sqrt(std::max(0.0, e)) / s;
    }
    return a;
}

// A steady tone of known pitch, fitted over a stretch of samples by least
// squares: x[n] = a sin(omega n) + b cos(omega n).
struct Tone {
    double omega = 0;
    double a = 0;
    double b = 0;
    double amplitude() const { return std::hypot(a, b); }
    double at(std::size_t n) const { return a * std::sin(omega * double(n)) + b * std::cos(omega * double(n)); }
};

inline Tone fitTone(const std::vector<float>& x, double pitch, int rate, std::size_t from, std::size_t to)
{
    Tone t;
    t.omega = 2.0 * std::numbers::pi * pitch / rate;
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
    for (std::size_t n = from; n < to && n < x.size(); ++n) {
        const double s = std::sin(t.omega * double(n));
        const double c = std::cos(t.omega * double(n));
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += x[n] * s;
        xc += x[n] * c;
    }
    const double det = ss * cc - sc * sc;
    t.a = (xs * cc - xc * sc) / det;
    t.b = (xc * ss - xs * sc) / det;
    return t;
}

// The keyer keeps one phase through a whole transmission, so a tone fitted on
// one element describes the carrier under every edge: dividing by it gives the
// envelope itself, sample by sample. Samples near a zero of the carrier carry no
// information and are left out (NaN).
inline std::vector<double> coherentEnvelope(const std::vector<float>& x, const Tone& tone)
{
    std::vector<double> e(x.size(), std::nan(""));
    const double amplitude = tone.amplitude();
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double carrier = tone.at(n);
        if (std::abs(carrier) > 0.1 * amplitude)
            e[n] = x[n] / carrier;
    }
    return e;
}

// An element measured at half amplitude, in samples with fractions.
struct Element {
    double down = 0;
    double up = 0;
    double length() const { return up - down; }
};

inline std::vector<Element> elements(const std::vector<double>& a, double threshold)
{
    std::vector<Element> out;
    bool on = false;
    Element current;
    std::size_t last = 0;   // the last sample that carried a value
    while (last < a.size() && std::isnan(a[last]))
        ++last;
    for (std::size_t n = last + 1; n < a.size(); ++n) {
        if (std::isnan(a[n]))
            continue;
        const std::size_t previous = last;
        last = n;
        const bool above = a[n] >= threshold;
        if (above == on)
            continue;
        // Where the envelope crossed the threshold between the two samples.
        const double at = double(previous) + double(n - previous) * (threshold - a[previous]) / (a[n] - a[previous]);
        if (above) {
            current.down = at;
        } else {
            current.up = at;
            out.push_back(current);
        }
        on = above;
    }
    return out;
}

inline double peak(const std::vector<double>& a)
{
    double p = 0;
    for (double v : a)
        if (!std::isnan(v))
            p = std::max(p, v);
    return p;
}

// The envelope of a rendered transmission: a rough one finds the longest
// element, a tone fitted in its middle gives the exact one.
inline std::vector<double> measuredEnvelope(const std::vector<float>& x, double pitch, int rate, Tone* fitted = nullptr)
{
    const auto rough = envelope(x, pitch, rate);
    const auto found = elements(rough, peak(rough) / 2);
    if (found.empty())
        return rough;
    const auto longest = *std::max_element(found.begin(), found.end(),
                                           [](const Element& p, const Element& q) { return p.length() < q.length(); });
    const double margin = longest.length() / 4;
    const Tone tone = fitTone(x, pitch, rate, std::size_t(longest.down + margin), std::size_t(longest.up - margin));
    if (fitted)
        *fitted = tone;
    return coherentEnvelope(x, tone);
}

// Pitch from the rising zero crossings between two sample positions.
inline double pitchByZeroCrossings(const std::vector<float>& x, std::size_t from, std::size_t to, int rate)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t n = from + 1; n < to && n < x.size(); ++n) {
        if (x[n - 1] < 0 && x[n] >= 0) {
            const double at = double(n - 1) + x[n - 1] / double(x[n - 1] - x[n]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0;
    return (crossings - 1) * rate / (last - first);
}

// PARIS: the five characters and the word gap make 50 dits; the key-down
// elements and gaps of "PARIS" alone, in dits.
inline const std::vector<int>& parisMarks() { static const std::vector<int> v{1, 3, 3, 1, 1, 3, 1, 3, 1, 1, 1, 1, 1, 1}; return v; }
inline const std::vector<int>& parisGaps() { static const std::vector<int> v{1, 1, 1, 3, 1, 3, 1, 1, 3, 1, 3, 1, 1}; return v; }

} // namespace zpt::softkeyer::measure
