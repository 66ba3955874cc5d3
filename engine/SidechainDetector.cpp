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

double SidechainDetector::updateEnvelope(int detector, double x, double thresholdLinear) noexcept
{
    Detector& d = detectors[detector];

    if (x > d.envelope)
    {
        double c = attackCoef;
        // Program-dependent attack: a big jump above the envelope acts like several steps.
        if (attackProgramFactor > 0.0 && d.envelope > 1e-9)
            c = 1.0 - std::pow(1.0 - attackCoef, 1.0 + 2.0 * attackProgramFactor * std::log10(x / d.envelope));
        d.envelope += (x - d.envelope) * c;
    }
    else
    {
        const double floor = cachedSlow > 0.0 ? std::max(d.hold, x) : x;
        if (d.envelope > floor)
            d.envelope = floor + (d.envelope - floor) * releaseCoef;
        else
            d.envelope = floor;
    }

    if (cachedSlow <= 0.0)
    {
        d.hold = 0.0;
    }
    else if (x > thresholdLinear && d.envelope > d.hold)
    {
        // The longer the music stays above the threshold, the higher the hold charges.
        d.hold += (d.envelope - d.hold) * holdCoef;
    }
    else if (d.hold > x)
    {
        d.hold = x + (d.hold - x) * slowCoef;
    }

    if (d.envelope < 1e-15)
        d.envelope = 0.0;
    if (d.hold < 1e-15)
        d.hold = 0.0;
    return d.envelope;
}

void SidechainDetector::detectorBlock(int channel, const double* a, int n, double punch, double* level) noexcept
{
    Channel& c = channels[channel];
    double sc[kMaxLength], ms[kMaxLength];
    for (int j = 0; j < n; ++j)
    {
        sc[j] = sidechainStep(c, a[j]);
        ms[j] = c.ms;
    }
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
    for (int j = 0; j < n; ++j)
        envelope[j] = updateEnvelope(detector, x[j], thresholdLinear[j]);
}
