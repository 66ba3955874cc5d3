#pragma once

// One biquad section, transposed direct form II, coefficients normalised to a0 = 1.
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    static Biquad identity() noexcept { return {}; }
    // Audio EQ Cookbook designs: f in Hz, gain in dB, fs the sample rate.
    static Biquad lowShelf(double f, double q, double gainDb, double fs) noexcept;
    static Biquad peaking(double f, double q, double gainDb, double fs) noexcept;
    static Biquad highShelf(double f, double q, double gainDb, double fs) noexcept;

    // Magnitude in dB at frequency f (for tests and displays).
    double magnitudeDb(double f, double fs) const noexcept;
};

// TONE: a smile curve for positive values (low shelf, mid dip, high shelf) and a dark,
// mid-forward curve for negative ones, at the host rate after decimation.
class ToneEqualiser
{
public:
    void prepare(double hostRate) noexcept;   // forces a design at the next update
    void reset() noexcept;                    // clears the filter states, keeps the design

    // Once per sub-block with the smoothed tone and its target.
    void update(double tone, double target) noexcept;
    double process(int channel, double x) noexcept;
    // The same over m samples of d channels (x[c]), in place. The sections and channels
    // step together in one loop: each is a chain of dependent steps, and independent
    // chains side by side overlap.
    void processBlock(int d, double* const* x, int m) noexcept;

    const Biquad& section(int i) const noexcept { return sections[i]; }
    bool isIdentity() const noexcept { return identity; }

    // At rest: what the sections of d channels still hold, and emptying them.
    double heldMagnitude(int d) const noexcept
    {
        double sum = 0.0;
        for (int c = 0; c < d; ++c)
            for (const State& s : states[c])
                sum += (s.z1 < 0 ? -s.z1 : s.z1) + (s.z2 < 0 ? -s.z2 : s.z2);
        return sum;
    }
    void clearHeld(int d) noexcept
    {
        for (int c = 0; c < d; ++c)
            for (State& s : states[c])
                s = State {};
    }

private:
    void design(double tone) noexcept;

    double sampleRate = 48000.0;
    double designedFor = 1e9;
    bool identity = true;
    Biquad sections[3];
    bool passThrough[3] = { true, true, true };   // identity coefficients
    struct State { double z1 = 0, z2 = 0; };
    State states[2][3];
};
