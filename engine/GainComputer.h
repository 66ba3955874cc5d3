#pragma once
#include "Remembered.h"

// Turns a detector's envelope into gain reduction: the vari-mu curve (ratio growing with
// level) blended with a conventional soft-knee law, then a PUNCH-set smoothing of the
// rise that lets the start of transients through.
class GainComputer
{
public:
    static constexpr int kMaxLength = 64;   // double-rate samples in one sub-block

    struct Law { double threshold, slope, knee, variWeight, variSlope, variKnee; };
    // The smoothed law for each double-rate sample of a sub-block.
    struct LawTrack
    {
        double threshold[kMaxLength], slope[kMaxLength], knee[kMaxLength];
        double variWeight[kMaxLength], variSlope[kMaxLength], variKnee[kMaxLength];
        bool settled = false;   // every entry holds the same values: the curve reads them as scalars
    };

    // Gain reduction in dB (0..40) for a level `over` dB above the threshold.
    static double computeGainReduction(double over, const Law& law) noexcept;

    void prepare(double oversampledRate) noexcept { rate = oversampledRate; }
    void reset() noexcept;
    // Once per sub-block: PUNCH 100 % gives the reduction a 4 ms rise.
    void updatePunchCoefficient(double smoothedPunch) noexcept;
    // Per detector and phase: returns the linear gain and keeps the smoothed reduction.
    double updateGain(int detector, double envelope, const Law& law) noexcept;
    // The same over n double-rate envelopes of one detector: the level curve and the final
    // exponential in SIMD lanes (one fused kernel each), the smoothing step by step. Returns the largest smoothed
    // reduction (dB) of the run.
    float updateGainBlock(int detector, const double* envelope, int n, const LawTrack& law, double* gain,
                          double* oneMinusGain) noexcept;

    double smoothedReduction(int detector) const noexcept { return detectors[detector].smoothed; }
    // At rest the reduction only falls, and falls follow the raw value at once.
    void setSmoothedReduction(int detector, double reduction) noexcept
    {
        detectors[detector].smoothed = reduction < 1e-12 ? 0.0 : reduction;
    }

private:
    // The curve with exp(-h / variKnee) already evaluated (h = over + variKnee / 4).
    static double reductionFrom(double over, double h, double expTerm, const Law& law) noexcept;
    struct Detector { double smoothed = 0; };   // the smoothed reduction (dB)
    // Rises follow PUNCH; falls are immediate (the detector shapes the release).
    void smooth(Detector& d, double raw) noexcept
    {
        if (raw > d.smoothed)
            d.smoothed += (raw - d.smoothed) * grCoef;
        else
            d.smoothed = raw;
        if (d.smoothed < 1e-12)
            d.smoothed = 0.0;
    }

    double rate = 96000.0;
    double grCoef = 1.0;
    Remembered riseOf;   // 1 - exp(a) for the PUNCH rise, the same sub-block after sub-block once PUNCH settles
    Detector detectors[2];
};
