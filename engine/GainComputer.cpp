#include "GainComputer.h"
#include "SidechainDetector.h"
#include "VectorMath.h"
#include <algorithm>
#include <cmath>

namespace
{
constexpr double kSilence = 1e-12;                     // envelopes below this give no reduction
constexpr double kDbToNeper = 0.11512925464970229;     // ln(10) / 20
}

double GainComputer::reductionFrom(double a, double h, double expTerm, const Law& law) noexcept
{
    const double w = law.variWeight;
    double g = 0.0;

    // Vari-mu: starts a quarter of the knee below the threshold, grows quadratically and
    // straightens out at variSlope.
    if (w > 1e-6 && h > 0.0)
        g = w * law.variSlope * (h - law.variKnee * (1.0 - expTerm));
    if (w < 0.999999)
    {
        const double d = law.knee;
        const double c = law.slope;
        double q;
        if (2.0 * a <= -d)
            q = 0.0;
        else if (2.0 * a >= d)
            q = a * c;
        else
            q = (a + d / 2.0) * (a + d / 2.0) * c / (2.0 * d);
        g += (1.0 - w) * q;
    }
    return std::min(g, 40.0);
}

double GainComputer::computeGainReduction(double a, const Law& law) noexcept
{
    const double h = a + law.variKnee / 4.0;
    const bool vari = law.variWeight > 1e-6 && h > 0.0;
    return reductionFrom(a, h, vari ? std::exp(-h / law.variKnee) : 0.0, law);
}

void GainComputer::reset() noexcept
{
    for (Detector& d : detectors)
        d = Detector {};
}

void GainComputer::updatePunchCoefficient(double smoothedPunch) noexcept
{
    const double tp = 0.004 * smoothedPunch;
    grCoef = tp < 1e-5 ? 1.0 : riseOf.of(-1.0 / (tp * rate), [](double a) { return 1.0 - std::exp(a); });
}

double GainComputer::updateGain(int detector, double envelope, const Law& law) noexcept
{
    double raw = 0.0;
    if (envelope > kSilence)
    {
        const double over = 20.0 * std::log10(envelope / SidechainDetector::kZeroVu) - law.threshold;
        raw = computeGainReduction(over, law);
    }
    smooth(detectors[detector], raw);
    return std::exp(-detectors[detector].smoothed * kDbToNeper);
}

float GainComputer::updateGainBlock(int detector, const double* envelope, int n, const LawTrack& law, double* gain,
                                    double* oneMinusGain) noexcept
{
    const vmath::Kernels& k = vmath::kernels();
    double reduction[kMaxLength];
    if (law.settled)
    {
        const vmath::Kernels::GainLawConstants curve { law.threshold[0],  law.slope[0],     law.knee[0],
                                                       law.variWeight[0], law.variSlope[0], law.variKnee[0] };
        k.gainReductionConstant(envelope, curve, n, reduction);
    }
    else
    {
        const vmath::Kernels::GainLaw curve { law.threshold,  law.slope,     law.knee,
                                              law.variWeight, law.variSlope, law.variKnee };
        k.gainReduction(envelope, curve, n, reduction);
    }

    // The PUNCH smoothing is the only step with memory. At PUNCH 0 it passes the reduction
    // through (checked in SIMD lanes); otherwise, or where the check fails, sample by sample,
    // a local copy keeping the state in registers through the loop.
    Detector& state = detectors[detector];
    double smoothed[kMaxLength];
    double largest = 0.0;
    if (grCoef == 1.0 && n > 0 && k.risesAtOnce(reduction, state.smoothed, n, smoothed))
    {
        state.smoothed = smoothed[n - 1];
        for (int j = 0; j < n; ++j)
        {
            reduction[j] = smoothed[j];
            largest = std::max(largest, smoothed[j]);
        }
    }
    else
    {
        Detector d = state;
        for (int j = 0; j < n; ++j)
        {
            smooth(d, reduction[j]);
            reduction[j] = d.smoothed;
            largest = std::max(largest, d.smoothed);
        }
        state = d;
    }
    k.gainFromReduction(reduction, n, gain, oneMinusGain);
    return static_cast<float>(largest);   // rounding is monotonic: the largest float of each
}
