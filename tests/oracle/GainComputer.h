#pragma once

// Reference copy of the straightforward engine, kept to check the fast one against.
namespace oracle
{

// Turns a detector's envelope into gain reduction: the vari-mu curve (ratio growing with
// level) blended with a conventional soft-knee law, then a PUNCH-set smoothing of the
// rise that lets the start of transients through.
class GainComputer
{
public:
    struct Law { double threshold, slope, knee, variWeight, variSlope, variKnee; };

    // Gain reduction in dB (0..40) for a level `over` dB above the threshold.
    static double computeGainReduction(double over, const Law& law) noexcept;

    void prepare(double oversampledRate) noexcept { rate = oversampledRate; }
    void reset() noexcept;
    // Once per sub-block: PUNCH 100 % gives the reduction a 4 ms rise.
    void updatePunchCoefficient(double smoothedPunch) noexcept;
    // Per detector and phase: returns the linear gain and keeps the smoothed reduction.
    double updateGain(int detector, double envelope, const Law& law) noexcept;

    double smoothedReduction(int detector) const noexcept { return detectors[detector].smoothed; }

private:
    double rate = 96000.0;
    double grCoef = 1.0;
    struct Detector { double raw = 0, smoothed = 0; };
    Detector detectors[2];
};
} // namespace oracle
