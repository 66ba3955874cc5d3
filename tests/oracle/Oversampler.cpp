#include "Oversampler.h"
#include <cmath>

// Reference copy of the straightforward engine, kept to check the fast one against.
namespace oracle
{

double besselI0(double x) noexcept
{
    const double half = x / 2.0;
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k <= 59; ++k)
    {
        const double f = half / static_cast<double>(k);
        term *= f * f;   // ((x/2)^k / k!)^2
        sum += term;
        if (term < 1e-18 * sum)
            break;
    }
    return sum;
}

void Oversampler::design() noexcept
{
    constexpr double beta = 7.857;
    constexpr double pi = 3.14159265358979323846;
    const double i0Beta = besselI0(beta);
    double sum = 0.0;
    for (int i = 0; i < kNumTaps; ++i)
    {
        const double t = 2.0 * i + 1.0;
        const double r = t / 47.0;
        const double w = besselI0(beta * std::sqrt(std::fmax(0.0, 1.0 - r * r))) / i0Beta;
        const double a = t * pi / 2.0;
        h[i] = w * 0.5 * std::sin(a) / a;
        sum += h[i];
    }
    // The odd taps sum to 0.5: with the centre tap the DC gain is exactly 1.
    const double scale = 0.25 / sum;
    for (double& tap : h)
        tap *= scale;
}

void Oversampler::reset() noexcept
{
    for (Rings& r : rings)
        r = Rings {};
}

void Oversampler::upsample(int channel, double x, double& phase0, double& phase1) noexcept
{
    Rings& r = rings[channel];
    const int u = r.u;
    r.in[u] = x;
    phase1 = r.in[(u - 23) & kRingMask];
    double acc = 0.0;
    for (int k = 0; k < kNumTaps; ++k)
        acc += h[k] * (r.in[(u - 24 - k) & kRingMask] + r.in[(u - 23 + k) & kRingMask]);
    phase0 = 2.0 * acc;
}

void Oversampler::storeProcessed(int channel, int phase, double value) noexcept
{
    Rings& r = rings[channel];
    (phase == 0 ? r.p0 : r.p1)[r.u] = value;
}

double Oversampler::decimate(int channel) noexcept
{
    Rings& r = rings[channel];
    const int u = r.u;
    double acc = 0.0;
    for (int k = 0; k < kNumTaps; ++k)
        acc += h[k] * (r.p0[(u - 24 - k) & kRingMask] + r.p0[(u - 23 + k) & kRingMask]);
    const double y = 0.5 * r.p1[(u - 24) & kRingMask] + acc;
    r.u = (u + 1) & kRingMask;
    return y;
}
} // namespace oracle
