#include "softkeyer/ReceiverFilter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include <dlfcn.h>
// <complex> first: liquid's complex type is then std::complex<float>.
#include <liquid/liquid.h>

namespace zpt::softkeyer {
namespace {

using Complex = std::complex<double>;

// An analog low-pass prototype, passband edge at 1 rad/s.
struct Prototype {
    std::vector<Complex> zeros;
    std::vector<Complex> poles;
};

// liquid-dsp is loaded when a band filter is first designed, not when the
// program starts: most runs never turn band conditions on.
using EllipticDesign = decltype(&ellip_azpkf);

EllipticDesign ellipticDesign()
{
    static const EllipticDesign loaded = []() -> EllipticDesign {
        void* library = ::dlopen("libliquid.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        return reinterpret_cast<EllipticDesign>(::dlsym(library, "ellip_azpkf"));
    }();
    return loaded;
}

constexpr unsigned selectivityOrder = 6;
constexpr double rippleDb = 0.5;
constexpr double stopDb = 65.0;

Prototype chebyshev(unsigned n, double ripple)
{
    // Without liquid-dsp: a Chebyshev prototype of higher order meets the
    // same shape.
    Prototype p;
    const double epsilon = std::sqrt(std::pow(10.0, ripple / 10.0) - 1.0);
    const double v = std::asinh(1.0 / epsilon) / n;
    for (unsigned k = 1; k <= n; ++k) {
        const double theta = std::numbers::pi * (2.0 * k - 1.0) / (2.0 * n);
        p.poles.emplace_back(-std::sinh(v) * std::sin(theta), std::cosh(v) * std::cos(theta));
    }
    return p;
}

Prototype selectivityPrototype()
{
    const EllipticDesign design = ellipticDesign();
    if (!design)
        return chebyshev(8, rippleDb);
    std::complex<float> z[selectivityOrder], p[selectivityOrder], k[1];
    const float ep = static_cast<float>(std::sqrt(std::pow(10.0, rippleDb / 10.0) - 1.0));
    const float es = static_cast<float>(std::sqrt(std::pow(10.0, stopDb / 10.0) - 1.0));
    if (design(selectivityOrder, ep, es, z, p, k) != 0)
        return chebyshev(8, rippleDb);
    Prototype proto;
    for (unsigned i = 0; i < selectivityOrder; ++i) {
        proto.zeros.emplace_back(z[i].real(), z[i].imag());
        proto.poles.emplace_back(p[i].real(), p[i].imag());
    }
    return proto;
}

Prototype butterworth(unsigned n)
{
    Prototype p;
    for (unsigned k = 0; k < n; ++k)
        p.poles.push_back(std::polar(1.0, std::numbers::pi * (2.0 * k + n + 1.0) / (2.0 * n)));
    return p;
}

// The low-pass prototype moved to the band [lowHz, highHz] (its ripple
// edges), through the bilinear transform with the edges prewarped.
FilterDesign bandpass(const Prototype& proto, double lowHz, double highHz, int rate)
{
    const double fs2 = 2.0 * rate;
    const double w1 = fs2 * std::tan(std::numbers::pi * lowHz / rate);
    const double w2 = fs2 * std::tan(std::numbers::pi * highHz / rate);
    const double w0sq = w1 * w2;
    const double b = w2 - w1;
    auto toBand = [&](Complex s, std::vector<Complex>& out) {
        const Complex root = std::sqrt(s * b * s * b - 4.0 * w0sq);
        out.push_back((s * b + root) / 2.0);
        out.push_back((s * b - root) / 2.0);
    };
    std::vector<Complex> zeros, poles;
    for (Complex z : proto.zeros)
        toBand(z, zeros);
    for (Complex p : proto.poles)
        toBand(p, poles);
    auto bilinear = [fs2](Complex s) { return (fs2 + s) / (fs2 - s); };
    for (Complex& z : zeros)
        z = bilinear(z);
    for (Complex& p : poles)
        p = bilinear(p);
    // Each zero of the prototype at infinity is one at DC and one at Nyquist.
    const std::size_t atInfinity = proto.poles.size() - proto.zeros.size();
    for (std::size_t i = 0; i < atInfinity; ++i) {
        zeros.emplace_back(1.0, 0.0);
        zeros.emplace_back(-1.0, 0.0);
    }

    // One of each conjugate pair of poles makes a section; the zeros go with
    // the nearest pole, a conjugate pair or a DC and Nyquist pair.
    std::vector<Complex> upperPoles;
    for (Complex p : poles)
        if (p.imag() > 0)
            upperPoles.push_back(p);
    std::sort(upperPoles.begin(), upperPoles.end(),
              [](Complex a, Complex c) { return std::abs(a) < std::abs(c); });
    struct ZeroPair {
        double c1, c2;   // z^2 + c1 z + c2
        Complex at;
    };
    std::vector<ZeroPair> zeroPairs;
    for (Complex z : zeros)
        if (z.imag() > 1e-12)
            zeroPairs.push_back({-2.0 * z.real(), std::norm(z), z});
    std::size_t realZeros = 0;
    for (Complex z : zeros)
        realZeros += std::abs(z.imag()) <= 1e-12 ? 1 : 0;
    for (std::size_t i = 0; i < realZeros / 2; ++i)
        zeroPairs.push_back({0.0, -1.0, Complex(1.0, 0.0)});

    FilterDesign d;
    d.rate = rate;
    for (Complex p : upperPoles) {
        if (d.count == FilterDesign::maxSections || zeroPairs.empty())
            break;
        const auto nearest = std::min_element(zeroPairs.begin(), zeroPairs.end(), [p](const ZeroPair& a, const ZeroPair& c) {
            return std::abs(a.at - p) < std::abs(c.at - p);
        });
        Biquad& q = d.sections[d.count++];
        q.b0 = 1.0;
        q.b1 = nearest->c1;
        q.b2 = nearest->c2;
        q.a1 = -2.0 * p.real();
        q.a2 = std::norm(p);
        zeroPairs.erase(nearest);
    }
    return d;
}

Complex response(const FilterDesign& d, double hz)
{
    const Complex z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / d.rate);
    const Complex z2 = z1 * z1;
    Complex h = 1.0;
    for (std::size_t s = 0; s < d.count; ++s) {
        const Biquad& q = d.sections[s];
        h *= (q.b0 + q.b1 * z1 + q.b2 * z2) / (1.0 + q.a1 * z1 + q.a2 * z2);
    }
    return h;
}

void normaliseAt(FilterDesign& d, double hz)
{
    const double gain = std::abs(response(d, hz));
    if (gain <= 0 || d.count == 0)
        return;
    Biquad& q = d.sections[0];
    q.b0 /= gain;
    q.b1 /= gain;
    q.b2 /= gain;
}

// The frequency between inside (gain above level) and outside where the gain
// falls to level, relative to the gain at the centre.
double crossing(const FilterDesign& d, double inside, double outside, double level)
{
    for (int i = 0; i < 50; ++i) {
        const double middle = (inside + outside) / 2.0;
        (std::abs(response(d, middle)) >= level ? inside : outside) = middle;
    }
    return (inside + outside) / 2.0;
}

} // namespace

double FilterDesign::gainDb(double hz) const
{
    return 20.0 * std::log10(std::max(std::abs(response(*this, hz)), 1e-300));
}

double FilterDesign::widthAt(double db) const
{
    double peak = -1e300;
    for (double hz = 1.0; hz < rate / 2.0; hz += 1.0)
        peak = std::max(peak, gainDb(hz));
    double lowest = -1, highest = -1;
    for (double hz = 1.0; hz < rate / 2.0; hz += 1.0) {
        if (gainDb(hz) >= peak + db) {
            if (lowest < 0)
                lowest = hz;
            highest = hz;
        }
    }
    return lowest < 0 ? 0.0 : highest - lowest;
}

FilterDesign receiverFilter(double centreHz, double bandwidthHz, int rate)
{
    static const Prototype proto = selectivityPrototype();
    const double lowTarget = centreHz - bandwidthHz / 2.0;
    const double highTarget = centreHz + bandwidthHz / 2.0;
    const double half = std::pow(10.0, -6.0 / 20.0);
    // The ripple edges lie a little inside the -6 dB points; moved until the
    // -6 dB points fall where the bandwidth says.
    double low = lowTarget + bandwidthHz * 0.03;
    double high = highTarget - bandwidthHz * 0.03;
    FilterDesign d;
    for (int i = 0; i < 8; ++i) {
        d = bandpass(proto, low, high, rate);
        normaliseAt(d, centreHz);
        const double low6 = crossing(d, centreHz, std::max(1.0, low - bandwidthHz / 2.0), half);
        const double high6 = crossing(d, centreHz, high + bandwidthHz / 2.0, half);
        low = std::max(1.0, low + (lowTarget - low6));
        high += highTarget - high6;
    }
    return d;
}

FilterDesign roofingFilter(int rate)
{
    FilterDesign d = bandpass(butterworth(2), 200.0, 3000.0, rate);
    normaliseAt(d, std::sqrt(200.0 * 3000.0));
    return d;
}

} // namespace zpt::softkeyer
