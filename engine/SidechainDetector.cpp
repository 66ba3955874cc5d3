#include "SidechainDetector.h"
#include "EngineSettings.h"
#include <algorithm>
#include <cmath>

void SidechainDetector::prepare(double rate) noexcept
{
    oversampledRate = rate;
    c8 = 1.0 - std::exp(-1.0 / (0.008 * oversampledRate));
    scHpfIndex = -1;
    cachedAttack = cachedRelease = cachedSlow = -1.0;
}

void SidechainDetector::reset() noexcept
{
    for (Channel& c : channels)
        c = Channel {};
    for (Detector& d : detectors)
        d = Detector {};
}

void SidechainDetector::updateSidechainFilter(int32_t index) noexcept
{
    if (index == scHpfIndex)
        return;
    scHpfIndex = index;
    filterOn = index >= 1 && index <= 6;
    if (! filterOn)
        return;   // coefficients and integrator states stay for when it comes back

    constexpr double pi = 3.14159265358979323846;
    const double f = std::min(0.45 * oversampledRate, kScHpfFrequencies[index]);
    g = std::tan(pi * f / oversampledRate);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void SidechainDetector::updateTiming(double attackTime, double releaseTime, double slowReleaseTime) noexcept
{
    if (attackTime == cachedAttack && releaseTime == cachedRelease && slowReleaseTime == cachedSlow)
        return;
    cachedAttack = attackTime;
    cachedRelease = releaseTime;
    cachedSlow = slowReleaseTime;

    const double r = oversampledRate;
    attackCoef = 1.0 - std::exp(-1.0 / (r * attackTime));
    releaseCoef = std::exp(-1.0 / (r * releaseTime));
    slowCoef = slowReleaseTime > 0.0 ? std::exp(-1.0 / (r * slowReleaseTime)) : 0.0;
    holdCoef = 1.0 - std::exp(-1.0 / (r * std::max(1.5 * releaseTime, 0.3)));
}

// The SC HPF (state-variable high-pass, trapezoidal integration) and the 8 ms mean square.
double SidechainDetector::sidechainStep(Channel& c, double a) noexcept
{
    double sc = a;
    if (filterOn)
    {
        const double d = a - c.ic2;
        const double bp = a1 * c.ic1 + a2 * d;
        const double lp = c.ic2 + a2 * c.ic1 + a3 * d;
        c.ic1 = 2.0 * bp - c.ic1;
        c.ic2 = 2.0 * lp - c.ic2;
        sc = a - k * bp - lp;
    }
    c.ms += (sc * sc - c.ms) * c8;
    return sc;
}

double SidechainDetector::detectorValue(int channel, double a, double punch) noexcept
{
    Channel& c = channels[channel];
    const double sc = sidechainStep(c, a);
    // PUNCH blends the instantaneous peak with the 8 ms RMS scaled to a sine's peak.
    return std::abs(sc) * (1.0 - punch) + (punch > 0.0 ? punch * std::sqrt(2.0 * c.ms) : 0.0);
}

namespace
{
// One envelope and hold step. The coefficients are passed by value so that a block loop
// keeps them, and the envelope and hold, in registers.
struct EnvelopeTiming { double attackCoef, releaseCoef, slowCoef, holdCoef, programFactor, slow; };

inline void stepEnvelope(double& envelope, double& hold, double x, double thresholdLinear,
                         const EnvelopeTiming t) noexcept
{
    if (x > envelope)
    {
        double c = t.attackCoef;
        // Program-dependent attack: a big jump above the envelope acts like several steps.
        if (t.programFactor > 0.0 && envelope > 1e-9)
            c = 1.0 - std::pow(1.0 - t.attackCoef, 1.0 + 2.0 * t.programFactor * std::log10(x / envelope));
        envelope += (x - envelope) * c;
    }
    else
    {
        const double floor = t.slow > 0.0 ? std::max(hold, x) : x;
        if (envelope > floor)
            envelope = floor + (envelope - floor) * t.releaseCoef;
        else
            envelope = floor;
    }

    if (t.slow <= 0.0)
    {
        hold = 0.0;
    }
    else if (x > thresholdLinear && envelope > hold)
    {
        // The longer the music stays above the threshold, the higher the hold charges.
        hold += (envelope - hold) * t.holdCoef;
    }
    else if (hold > x)
    {
        hold = x + (hold - x) * t.slowCoef;
    }

    if (envelope < 1e-15)
        envelope = 0.0;
    if (hold < 1e-15)
        hold = 0.0;
}
} // namespace

double SidechainDetector::updateEnvelope(int detector, double x, double thresholdLinear) noexcept
{
    Detector& d = detectors[detector];
    stepEnvelope(d.envelope, d.hold, x, thresholdLinear,
                 { attackCoef, releaseCoef, slowCoef, holdCoef, attackProgramFactor, cachedSlow });
    return d.envelope;
}

void SidechainDetector::detectorBlock(int channel, const double* a, int n, double punch, double* level) noexcept
{
    Channel& c = channels[channel];
    double sc[kMaxLength], ms[kMaxLength];
    // The filter and the mean square carry state from sample to sample: locals keep it in
    // registers through the loop.
    double ic1 = c.ic1, ic2 = c.ic2, meanSquare = c.ms;
    const double coef = c8;
    if (filterOn)
    {
        const double f1 = a1, f2 = a2, f3 = a3;
        for (int j = 0; j < n; ++j)
        {
            const double d = a[j] - ic2;
            const double bp = f1 * ic1 + f2 * d;
            const double lp = ic2 + f2 * ic1 + f3 * d;
            ic1 = 2.0 * bp - ic1;
            ic2 = 2.0 * lp - ic2;
            sc[j] = a[j] - k * bp - lp;
            meanSquare += (sc[j] * sc[j] - meanSquare) * coef;
            ms[j] = meanSquare;
        }
    }
    else
    {
        for (int j = 0; j < n; ++j)
        {
            sc[j] = a[j];
            meanSquare += (a[j] * a[j] - meanSquare) * coef;
            ms[j] = meanSquare;
        }
    }
    c.ic1 = ic1;
    c.ic2 = ic2;
    c.ms = meanSquare;

    if (punch > 0.0)
        for (int j = 0; j < n; ++j)
            level[j] = std::abs(sc[j]) * (1.0 - punch) + punch * std::sqrt(2.0 * ms[j]);
    else
        for (int j = 0; j < n; ++j)
            level[j] = std::abs(sc[j]) * (1.0 - punch) + 0.0;
}

void SidechainDetector::envelopeBlock(int detector, const double* x, int n, const double* thresholdLinear,
                                      double* envelope) noexcept
{
    Detector& d = detectors[detector];
    double env = d.envelope, hold = d.hold;
    const EnvelopeTiming t { attackCoef, releaseCoef, slowCoef, holdCoef, attackProgramFactor, cachedSlow };
    for (int j = 0; j < n; ++j)
    {
        stepEnvelope(env, hold, x[j], thresholdLinear[j], t);
        envelope[j] = env;
    }
    d.envelope = env;
    d.hold = hold;
}
