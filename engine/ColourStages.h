#pragma once
#include "FirstOrderRecursion.h"

// The valve, transformer and DC-blocking stages around the gain element, at the double
// rate. All three valves share one shape with unity slope at zero, so small signals keep
// their level whatever the drive:
//
//   valveShape(x, k, b) = (tanh(k x + b) - tanh b) / ((1 - tanh^2 b) k)
//
// The stages run a whole sub-block at a time: the memoryless valve curves of every
// channel sample and phase go through the SIMD tanh together, and only the filters with
// memory (DC blockers, the transformer's low-pass) step sample by sample.
class ColourStages
{
public:
    static constexpr int kMaxLength = 64;   // double-rate samples in one sub-block

    // The smoothed settings for each double-rate sample of a sub-block (both phases of a
    // host sample hold the same values).
    struct Track
    {
        double calScale[kMaxLength], driveAmount[kMaxLength], valveBias[kMaxLength];
        double compressionDrive[kMaxLength], compressionBias[kMaxLength], transformerDrive[kMaxLength];
        double tanhBias[kMaxLength], slopeAtBias[kMaxLength];   // tanh(valveBias), 1 - tanh^2(valveBias)
        double inputValveGain[kMaxLength];                       // driveGain / 6
        double outputValveGain[kMaxLength];                      // 0.7 * driveGain / 6
        bool settled = false;   // every entry holds the same values: the curves read them as scalars
    };

    void prepare(double oversampledRate) noexcept;
    void reset() noexcept;

    // Calibration scaling, input valve, input DC blocker, over n double-rate samples of d
    // channels (u[c] in, a[c] out). The result also feeds the detector.
    void inputBlock(int d, const double* const* u, int n, const Track& t, double* const* a) noexcept;
    // Compression valve, gain, transformer, output valve, output DC blocker (the gain of
    // channel c in gain[c] and oneMinusGain[c]).
    void outputBlock(int d, const double* const* a, const double* const* gain, const double* const* oneMinusGain,
                     int n, const Track& t, double* const* y) noexcept;

    double dcPole() const noexcept { return r; }

    // At rest (silence in, nothing audible left): the sum of the magnitudes the filters of
    // d channels still hold, emptying them, and n double-rate samples of silence through
    // them once empty. The DC blockers' last inputs stay: under silence they are the valves'
    // constant output at zero, the filters' own fixed point.
    double heldMagnitude(int d) const noexcept;
    void clearHeld(int d) noexcept;
    void passSilence(int d, int n) noexcept;

private:
    // y = x - x1 + R y1; y runs four samples per step (FirstOrderRecursion.h).
    struct DcBlocker
    {
        double x1 = 0;
        RecursionStream y;
    };
    struct Channel { DcBlocker in, out; RecursionStream lp; };

    // The filters with memory run both channels in one loop: each is a chain of dependent
    // steps, and two independent chains side by side take little longer than one.
    void dcBlock(DcBlocker Channel::*which, int d, const double* const* x, int n, double* const* y) noexcept;
    static void valve(const double* valveGain, const double* x, const double* base, int n, const Track& t,
                      double* out) noexcept;
    static void transformer(const double* a, const double* lp, int n, const Track& t, double* out) noexcept;
    void transformerLowPass(int d, const double* const* a, int n, const Track& t, double* const* lp) noexcept;

    double r = 0.9997;    // 3 Hz first-order high-pass pole
    double c100 = 0;      // 100 Hz one-pole: the transformer saturates only the lows
    Channel channels[2];
};
