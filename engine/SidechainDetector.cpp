#include "SidechainDetector.h"
#include "EngineSettings.h"
#include "VectorMath.h"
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
    for (Channel& c : channels)
        highPassFilter.rebase(c.hp);
    highPassFilter.design(std::tan(pi * f / oversampledRate));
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
    attackRetainLog = std::log(1.0 - attackCoef);
}

double SidechainDetector::heldMagnitude(int d) const noexcept
{
    double sum = 0.0;
    for (int c = 0; c < d; ++c)
        sum += (filterOn ? channels[c].hp.heldMagnitude() : 0.0) + std::sqrt(channels[c].ms.heldMagnitude());
    return sum;
}

void SidechainDetector::clearHeld(int d) noexcept
{
    // An SC HPF switched off keeps its states for when it comes back: they stay as they are.
    for (int c = 0; c < d; ++c)
    {
        if (filterOn)
            channels[c].hp.clearKeepingPhase();
        channels[c].ms.clearKeepingPhase();
    }
}

void SidechainDetector::passSilence(int d, int n) noexcept
{
    for (int c = 0; c < d; ++c)
    {
        if (filterOn)
            channels[c].hp.passSilence(n);
        channels[c].ms.passSilence(n);
    }
}

namespace
{
double power(double x, int n) noexcept   // by squaring: a handful of products, no library call
{
    double result = 1.0;
    for (; n > 0; n >>= 1, x *= x)
        if (n & 1)
            result *= x;
    return result;
}

double flushed(double v) noexcept { return v < 1e-15 ? 0.0 : v; }
} // namespace

// With x = 0 each step is: floor = hold (or 0 in single release); the envelope falls towards
// it by the release coefficient (or lands on it); the hold falls by the slow coefficient. So
// after the first step the envelope never lies below the hold, and with D = envelope - hold,
// D' = r D + (1 - s) hold, hold' = s hold: after N more steps
//   D = r^N D1 + (1 - s) hold1 (s^N - r^N) / (s - r),   hold = s^N hold1.
// Rounded differently from N single steps, by a few parts in 10^13 at most (the steps' own
// rounding is of the same order).
void SidechainDetector::releaseInSilence(int detector, int n, double& first) noexcept
{
    Detector& d = detectors[detector];
    double e = d.envelope, h = d.hold;
    if ((e == 0.0 && h == 0.0) || n < 1)
    {
        first = e;
        return;
    }
    const double r = releaseCoef;
    if (! (cachedSlow > 0.0))
    {
        first = flushed(e * r);
        d.envelope = n == 1 ? first : flushed(e * power(r, n));
        d.hold = 0.0;
        return;
    }
    const double s = slowCoef;
    e = e > h ? h + (e - h) * r : h;
    h = h * s;
    first = flushed(e);
    const int rest = n - 1;
    const double rn = power(r, rest), sn = power(s, rest);
    const double sum = s != r ? (sn - rn) / (s - r) : rest * power(r, rest - 1);
    const double difference = rn * (e - h) + (1.0 - s) * h * sum;
    h *= sn;
    d.envelope = flushed(h + difference);
    d.hold = flushed(h);
}

// The SC HPF (state-variable high-pass, trapezoidal integration) and the 8 ms mean square.
double SidechainDetector::sidechainStep(Channel& c, double a) noexcept
{
    double sc = a;
    if (filterOn)
        sc = highPassFilter.step(c.hp, a);
    recursionStep(c.ms, c8 * (sc * sc), RecursionPowers(1.0 - c8));
    return sc;
}

double SidechainDetector::detectorValue(int channel, double a, double punch) noexcept
{
    Channel& c = channels[channel];
    const double sc = sidechainStep(c, a);
    // PUNCH blends the instantaneous peak with the 8 ms RMS scaled to a sine's peak.
    return std::abs(sc) * (1.0 - punch) + (punch > 0.0 ? punch * std::sqrt(2.0 * c.ms.last) : 0.0);
}

namespace
{
// One envelope and hold step. The coefficients are passed by value so that a block loop
// keeps them, and the envelope and hold, in registers.
struct EnvelopeTiming
{
    double attackCoef, releaseCoef, slowCoef, holdCoef, programFactor, slow;
    double retainLog;       // ln(1 - attackCoef)
    double programSlope;    // ln(1 - attackCoef) 2 programFactor / ln 10
};

EnvelopeTiming envelopeTiming(double attackCoef, double releaseCoef, double slowCoef, double holdCoef,
                              double programFactor, double slow, double retainLog) noexcept
{
    constexpr double kLog10E = 0.43429448190325182765;
    return { attackCoef, releaseCoef, slowCoef, holdCoef, programFactor, slow, retainLog,
             retainLog * (2.0 * programFactor * kLog10E) };
}

inline void stepEnvelope(double& envelope, double& hold, double x, double thresholdLinear,
                         const EnvelopeTiming t) noexcept
{
    if (x > envelope)
    {
        double c = t.attackCoef;
        // Program-dependent attack: a big jump above the envelope acts like several steps,
        // 1 - (1 - attackCoef)^(1 + 2 programFactor log10(x / envelope)), taken as one
        // logarithm and one exponential.
        if (t.programFactor > 0.0 && envelope > 1e-9)
            c = 1.0 - std::exp(t.retainLog + t.programSlope * std::log(x / envelope));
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
                 envelopeTiming(attackCoef, releaseCoef, slowCoef, holdCoef, attackProgramFactor, cachedSlow,
                                attackRetainLog));
    return d.envelope;
}

// Both channels side by side: two independent chains in one loop take little longer than one.
void SidechainDetector::highPass(int d, const double* const* a, int n, double (*sc)[kMaxLength]) noexcept
{
    StateVariableHighPass::Stream* streams[2] = { &channels[0].hp, &channels[1].hp };
    double* out[2] = { sc[0], sc[1] };
    if (d == 2)
        highPassFilter.run<2>(streams, a, n, out);
    else
        highPassFilter.run<1>(streams, a, n, out);
}

// The 8 ms mean square, ms += (sc^2 - ms) c8, as ms = c8 sc^2 + (1 - c8) ms four samples per
// step, both channels side by side. It runs whether PUNCH reads it or not, so that it is
// current when PUNCH comes up.
void SidechainDetector::meanSquare(int d, const double* const* sc, int n, double (*ms)[kMaxLength]) noexcept
{
    const double c = c8;
    const auto drive = [sc, c](int ch, int j) { return c * (sc[ch][j] * sc[ch][j]); };
    double* out[2] = { ms[0], ms[1] };
    RecursionStream* streams[2] = { &channels[0].ms, &channels[1].ms };
    if (d == 2)
        firstOrderRecursionOf<2>(drive, n, 1.0 - c, streams, out);
    else
        firstOrderRecursionOf<1>(drive, n, 1.0 - c, streams, out);
}

void SidechainDetector::detectorBlock(int d, const double* const* a, int n, double punch, double* const* level) noexcept
{
    double filtered[2][kMaxLength], ms[2][kMaxLength];
    const double* sc[2] = { a[0], a[d - 1] };
    if (filterOn)
    {
        highPass(d, a, n, filtered);
        sc[0] = filtered[0];
        sc[1] = filtered[1];
    }
    meanSquare(d, sc, n, ms);
    for (int c = 0; c < d; ++c)
    {
        double* out = level[c];
        if (punch > 0.0)
            vmath::kernels().punchLevel(sc[c], ms[c], punch, n, out);
        else
            for (int j = 0; j < n; ++j)
                out[j] = std::abs(sc[c][j]);
    }
}

void SidechainDetector::envelopeBlock(int detector, const double* x, int n, const double* thresholdLinear,
                                      double* envelope) noexcept
{
    Detector& d = detectors[detector];
    double env = d.envelope, hold = d.hold;
    const EnvelopeTiming t = envelopeTiming(attackCoef, releaseCoef, slowCoef, holdCoef, attackProgramFactor,
                                            cachedSlow, attackRetainLog);
    for (int j = 0; j < n; ++j)
    {
        stepEnvelope(env, hold, x[j], thresholdLinear[j], t);
        envelope[j] = env;
    }
    d.envelope = env;
    d.hold = hold;
}
