#pragma once
#include "SlidingLine.h"

// 2x up- and down-sampling with one linear-phase half-band FIR (95 taps at the double
// rate: centre 0.5, 24 odd taps each side). Up and down together delay the signal by
// exactly 47 host samples: 23 in the upsampler, 24 in the decimator.
//
// The engine works in sub-blocks of up to 32 host samples, so each channel keeps its
// filter history as a straight line (the last 47 inputs, then the new ones) instead of a
// masked ring: every dot product reads contiguous memory and a whole sub-block of them
// runs in SIMD lanes.
class Oversampler
{
public:
    static constexpr int kNumTaps = 24;
    static constexpr int kLatency = 47;
    static constexpr int kMaxBlock = 32;

    // Designs the Kaiser-windowed half-band taps (independent of the sample rate).
    void design() noexcept;
    void reset() noexcept;

    // m host samples (m <= kMaxBlock) in, 2m double-rate values out, interleaved in time
    // order: phase 0 (the interpolated value half-way before) then phase 1 (the input 23
    // samples back) for each host sample.
    void upsampleBlock(int channel, const double* x, int m, double* interleaved) noexcept;
    // The same without a copy: the caller writes the m inputs at nextInput(channel), then
    // upsamples them in place. Returns the inputs 47 samples back, one per new input: the dry
    // signal in step with the wet one, read straight from the filter's history (which holds
    // exactly those samples). It stays valid until the next inputs are written.
    double* nextInput(int channel) noexcept { return lines[channel].in.next(); }
    const double* upsampleNext(int channel, int m, double* interleaved) noexcept;
    // 2m processed double-rate values in (same interleaving), m host samples out, each for
    // the input 47 samples back.
    void decimateBlock(int channel, const double* interleaved, int m, double* y) noexcept;

    // One sample at a time (the same filters): upsample, store both phases, decimate.
    void upsample(int channel, double x, double& phase0, double& phase1) noexcept;
    void storeProcessed(int channel, int phase, double value) noexcept;
    double decimate(int channel) noexcept;

    const double* taps() const noexcept { return h; }

    // At rest: the sum of the magnitudes the decimator still holds for a channel, and
    // clearing them (the processed history; the input line clears itself with silence).
    double heldMagnitude(int channel) noexcept;
    void clearProcessedHistory(int channel) noexcept;

private:
    static constexpr int kInHistory = 47;   // the upsampler's window: 48 inputs
    static constexpr int kP1History = 24;   // the decimator's centre tap, 24 back

    struct Lines
    {
        SlidingLine<kInHistory, kMaxBlock> in, p0;
        SlidingLine<kP1History, kMaxBlock> p1;
        double pending[2] {};   // storeProcessed's values for decimate()
    };

    double h[kNumTaps] {};
    Lines lines[2];
};

// Modified Bessel function of the first kind, order 0, by its power series.
double besselI0(double x) noexcept;
