/*
 * Doubles the sample rate and halves it again with one set of half-band taps, which design() must
 * fill before the first block because they start at zero. Audio enters through nextInput() and
 * upsampleNext() and comes back through decimateBlock(). Each channel has its own history lines,
 * which slide only after the filters have read them. The single-sample calls run the same block
 * code with a length of 1.
 */
#include "Oversampler.h"
#include "VectorMath.h"
#include <cmath>
#include <cstring>

double besselI0(double x) noexcept
{
    const double half = x / 2.0;
    double sum = 1.0;
    double term = 1.0;
    // Stops once a term is too small to change the sum, or after 59 terms. For x = 2 the terms 1,
    // 1, 0.25, 0.028 already give about 2.28.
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
        // An odd multiple of pi/2, so never zero, and its sine alternates between 1 and -1.
        const double a = t * pi / 2.0;
        h[i] = w * 0.5 * std::sin(a) / a;
        sum += h[i];
    }
    // The odd taps sum to 0.5: with the centre tap the DC gain is exactly 1.
    const double scale = 0.25 / sum;
    // h holds one side of a symmetric filter, hence 0.25 per side.
    for (double& tap : h)
        tap *= scale;
}

void Oversampler::reset() noexcept
{
    for (Lines& l : lines)
        l = Lines {};
}

double Oversampler::heldMagnitude(int channel) noexcept
{
    Lines& l = lines[channel];
    double sum = 0.0;
    const double* p0 = l.p0.history();
    const double* p1 = l.p1.history();
    for (int i = 0; i < kInHistory; ++i)
        sum += std::abs(p0[i]);
    for (int i = 0; i < kP1History; ++i)
        sum += std::abs(p1[i]);
    return sum;
}

// Leaves the input line and the pending pair as they are.
void Oversampler::clearProcessedHistory(int channel) noexcept
{
    Lines& l = lines[channel];
    std::memset(l.p0.history(), 0, sizeof(double) * kInHistory);
    std::memset(l.p1.history(), 0, sizeof(double) * kP1History);
}

void Oversampler::upsampleBlock(int channel, const double* x, int m, double* out) noexcept
{
    std::memcpy(nextInput(channel), x, sizeof(double) * static_cast<size_t>(m));
    upsampleNext(channel, m, out);
}

const double* Oversampler::upsampleNext(int channel, int m, double* out) noexcept
{
    Lines& l = lines[channel];
    const double* w = l.in.window();
    double phase0[kMaxBlock];
    const vmath::Kernels& k = vmath::kernels();
    k.halfBand(h, w, m, phase0);
    k.mergePhases(phase0, w + kInHistory - 23, m, out);   // phase 1: the centre tap 0.5 times the gain of 2
    l.in.slide(m);   // w stays as it is until the next run is written (see SlidingLine)
    static_assert(kInHistory == kLatency, "the window's first samples are the inputs 47 back");
    return w;
}

void Oversampler::decimateBlock(int channel, const double* v, int m, double* y) noexcept
{
    Lines& l = lines[channel];
    const vmath::Kernels& k = vmath::kernels();
    k.splitPhases(v, m, l.p0.next(), l.p1.next());
    double acc[kMaxBlock];
    k.halfBand(h, l.p0.window(), m, acc);
    const double* centre = l.p1.window();
    // The phase 1 value 24 back lies midway between the phase 0 values 24 and 23 back, the middle
    // pair of the 48 that halfBand reads.
    for (int i = 0; i < m; ++i)
        y[i] = 0.5 * centre[i] + acc[i];
    l.p0.slide(m);
    l.p1.slide(m);
}

void Oversampler::upsample(int channel, double x, double& phase0, double& phase1) noexcept
{
    double out[2];
    upsampleBlock(channel, &x, 1, out);
    phase0 = out[0];
    phase1 = out[1];
}

// Both phases must be stored before decimate(), which reads the pair as one interleaved host
// sample.
void Oversampler::storeProcessed(int channel, int phase, double value) noexcept
{
    lines[channel].pending[phase] = value;
}

double Oversampler::decimate(int channel) noexcept
{
    double y = 0.0;
    decimateBlock(channel, lines[channel].pending, 1, &y);
    return y;
}
