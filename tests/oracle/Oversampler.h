#pragma once

// Reference copy of the straightforward engine, kept to check the fast one against.
namespace oracle
{

// 2x up- and down-sampling with one linear-phase half-band FIR (95 taps at the double
// rate: centre 0.5, 24 odd taps each side). Up and down together delay the signal by
// exactly 47 host samples: 23 in the upsampler, 24 in the decimator.
class Oversampler
{
public:
    static constexpr int kNumTaps = 24;
    static constexpr int kRingSize = 64;
    static constexpr int kRingMask = kRingSize - 1;
    static constexpr int kLatency = 47;

    // Designs the Kaiser-windowed half-band taps (independent of the sample rate).
    void design() noexcept;
    void reset() noexcept;

    // Pushes one host sample; phase0 is the interpolated value half-way before phase1,
    // which is the input 23 samples back.
    void upsample(int channel, double x, double& phase0, double& phase1) noexcept;
    void storeProcessed(int channel, int phase, double value) noexcept;
    // Returns one host-rate sample (for the input 47 samples back) and advances the ring.
    double decimate(int channel) noexcept;

    const double* taps() const noexcept { return h; }

private:
    struct Rings
    {
        double in[kRingSize] {};
        double p0[kRingSize] {};
        double p1[kRingSize] {};
        int u = 0;
    };

    double h[kNumTaps] {};
    Rings rings[2];
};

// Modified Bessel function of the first kind, order 0, by its power series.
double besselI0(double x) noexcept;
} // namespace oracle
