#include "GainComputer.h"
#include "SidechainDetector.h"
#include <algorithm>
#include <cmath>

// Reference copy of the straightforward engine, kept to check the fast one against.
namespace oracle
{

double GainComputer::computeGainReduction(double a, const Law& law) noexcept
{
    const double w = law.variWeight;
    double g = 0.0;

    if (w > 1e-6)
    {
        // Starts a quarter of the knee below the threshold, grows quadratically and
        // straightens out at variSlope.
        const double h = a + law.variKnee / 4.0;
        if (h > 0.0)
            g = w * law.variSlope * (h - law.variKnee * (1.0 - std::exp(-h / law.variKnee)));
    }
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

void GainComputer::reset() noexcept
{
    for (Detector& d : detectors)
        d = Detector {};
}

void GainComputer::updatePunchCoefficient(double smoothedPunch) noexcept
{
    const double tp = 0.004 * smoothedPunch;
    grCoef = tp < 1e-5 ? 1.0 : 1.0 - std::exp(-1.0 / (tp * rate));
}

double GainComputer::updateGain(int detector, double envelope, const Law& law) noexcept
{
    Detector& d = detectors[detector];
    d.raw = 0.0;
    if (envelope > 1e-12)
    {
        const double over = 20.0 * std::log10(envelope / SidechainDetector::kZeroVu) - law.threshold;
        d.raw = computeGainReduction(over, law);
    }
    // Rises follow PUNCH; falls are immediate (the detector shapes the release).
    if (d.raw > d.smoothed)
        d.smoothed += (d.raw - d.smoothed) * grCoef;
    else
        d.smoothed = d.raw;
    if (d.smoothed < 1e-12)
        d.smoothed = 0.0;
    return std::exp(-d.smoothed * 0.11512925464970229);
}
} // namespace oracle
