/*
 * Turns one tone value into a cascade of three biquads and runs up to two channels through it.
 * update decides whether the value has moved enough to call design, which fills the coefficients
 * and the passThrough flags. process and processBlock apply the same recurrence to the same
 * states, by sample or by block, so a stream may pass from one to the other. A redesign leaves the
 * states alone, so filtering carries on across it.
 */
#include "ToneFilter.h"
#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

struct Prewarp { double a, cs, alpha, sqrtA; };
Prewarp prewarp(double f, double q, double gainDb, double fs) noexcept
{
    // Dividing by 40 makes a the square root of the linear gain, since the shelves reach a squared
    // at their plateau and the peak reaches it at its centre: 6 dB gives a = 1.4125, and a squared
    // = 1.995.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * pi * f / fs;
    const double sn = std::sin(w0);
    return { a, std::cos(w0), sn / (2.0 * q), std::sqrt(a) };
}

Biquad normalised(double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}
} // namespace

Biquad Biquad::lowShelf(double f, double q, double gainDb, double fs) noexcept
{
    const auto [A, cs, alpha, sqrtA] = prewarp(f, q, gainDb, fs);
    return normalised(A * ((A + 1) - (A - 1) * cs + 2 * sqrtA * alpha),
                      2 * A * ((A - 1) - (A + 1) * cs),
                      A * ((A + 1) - (A - 1) * cs - 2 * sqrtA * alpha),
                      (A + 1) + (A - 1) * cs + 2 * sqrtA * alpha,
                      -2 * ((A - 1) + (A + 1) * cs),
                      (A + 1) + (A - 1) * cs - 2 * sqrtA * alpha);
}

Biquad Biquad::peaking(double f, double q, double gainDb, double fs) noexcept
{
    const auto [A, cs, alpha, sqrtA] = prewarp(f, q, gainDb, fs);
    (void) sqrtA;
    // At the centre frequency the response reduces to alpha * A over alpha / A, which is A
    // squared. At 0 dB A is 1 and numerator equals denominator, so the section is flat.
    return normalised(1 + alpha * A, -2 * cs, 1 - alpha * A, 1 + alpha / A, -2 * cs, 1 - alpha / A);
}

Biquad Biquad::highShelf(double f, double q, double gainDb, double fs) noexcept
{
    const auto [A, cs, alpha, sqrtA] = prewarp(f, q, gainDb, fs);
    // The low shelf with the sign of cs flipped and b1 and a1 negated, which mirrors the spectrum:
    // unity at 0 Hz, full gain at half the sample rate.
    return normalised(A * ((A + 1) + (A - 1) * cs + 2 * sqrtA * alpha),
                      -2 * A * ((A - 1) + (A + 1) * cs),
                      A * ((A + 1) + (A - 1) * cs - 2 * sqrtA * alpha),
                      (A + 1) - (A - 1) * cs + 2 * sqrtA * alpha,
                      2 * ((A - 1) - (A + 1) * cs),
                      (A + 1) - (A - 1) * cs - 2 * sqrtA * alpha);
}

double Biquad::magnitudeDb(double f, double fs) const noexcept
{
    const double w = 2.0 * pi * f / fs;
    const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2 * w), s2 = std::sin(2 * w);
    const double nr = b0 + b1 * c1 + b2 * c2, ni = -(b1 * s1 + b2 * s2);
    const double dr = 1 + a1 * c1 + a2 * c2, di = -(a1 * s1 + a2 * s2);
    return 10.0 * std::log10((nr * nr + ni * ni) / (dr * dr + di * di));
}

void ToneEqualiser::prepare(double hostRate) noexcept
{
    sampleRate = hostRate;
    // A sentinel far from any real tone, so that the 0.001 test in update passes. Until that call
    // the old coefficients stay in use.
    designedFor = 1e9;
}

void ToneEqualiser::reset() noexcept
{
    for (auto& channel : states)
        for (State& s : channel)
            s = State {};
}

void ToneEqualiser::update(double tone, double target) noexcept
{
    // Redesign while moving, and once more exactly at the final position.
    if (std::abs(tone - designedFor) > 0.001 || (tone == target && designedFor != tone))
    {
        // The distance is measured from the last designed value, not the last call, so slow drift
        // adds up. With designedFor 0.5, a moving tone of 0.5004 is skipped; once the target is
        // 0.5004 too, it is designed, and equality then stops further designs.
        designedFor = tone;
        design(tone);
    }
}

void ToneEqualiser::design(double t) noexcept
{
    const double amount = std::abs(t);
    if (amount < 1e-4)
    {
        // The states are kept. With every coefficient but b0 at zero, a section still holding z1
        // and z2 puts out x + z1, then x + z2, and is empty after those two samples, when the
        // passThrough test starts skipping it.
        sections[0] = sections[1] = sections[2] = Biquad::identity();
        identity = true;
        passThrough[0] = passThrough[1] = passThrough[2] = true;
        return;
    }
    passThrough[0] = t < 0.0;
    passThrough[1] = passThrough[2] = false;
    identity = false;
    if (t >= 0.0)
    {
        // Smile: fuller lows, a slight mid dip, an airy top.
        sections[0] = Biquad::lowShelf(90.0, 0.707, 0.45 * amount, sampleRate);
        sections[1] = Biquad::peaking(700.0, 0.7, -0.2 * amount, sampleRate);
        // The 0.4 factor keeps the corner below half the sample rate; it replaces 8000 Hz only at
        // rates under 20000 Hz. An amount of 10 would give shelves of 4.5 and 5 dB around a 2 dB
        // dip.
        sections[2] = Biquad::highShelf(std::min(0.4 * sampleRate, 8000.0), 0.707, 0.5 * amount, sampleRate);
    }
    else
    {
        // Dark: the midrange forward, the top rolled off.
        sections[0] = Biquad::identity();
        sections[1] = Biquad::peaking(900.0, 0.6, 0.4 * amount, sampleRate);
        sections[2] = Biquad::highShelf(std::min(0.4 * sampleRate, 5000.0), 0.707, -0.9 * amount, sampleRate);
    }
}

double ToneEqualiser::process(int channel, double x) noexcept
{
    for (int i = 0; i < 3; ++i)
    {
        const Biquad& b = sections[i];
        State& s = states[channel][i];
        // An identity section with empty state passes x and stays empty: skip the arithmetic.
        if (passThrough[i] && s.z1 == 0.0 && s.z2 == 0.0)
            continue;
        const double y = b.b0 * x + s.z1;
        // z1 takes the old z2, so it must be updated before z2 is overwritten.
        s.z1 = b.b1 * x - b.a1 * y + s.z2;
        s.z2 = b.b2 * x - b.a2 * y;
        x = y;
    }
    return x;
}

namespace
{
// Same two fields as ToneEqualiser::State, which is private and so cannot be named by these free
// functions.
struct SectionState { double z1, z2; };

// One transposed direct form II step.
inline double biquadStep(const Biquad& b, SectionState& s, double x) noexcept
{
    const double y = b.b0 * x + s.z1;
    s.z1 = b.b1 * x - b.a1 * y + s.z2;
    s.z2 = b.b2 * x - b.a2 * y;
    return y;
}

// The sections in order over every sample of the channels, state in locals. Sections and
// channels are compile-time counts so that the loop body is straight-line code.
template <int Sections, int Channels>
void runSections(const Biquad (&b)[Sections], SectionState (&s)[Channels][Sections], double* const* x, int m) noexcept
{
    for (int n = 0; n < m; ++n)
        for (int c = 0; c < Channels; ++c)
        {
            double v = x[c][n];
            for (int i = 0; i < Sections; ++i)
                v = biquadStep(b[i], s[c][i], v);
            x[c][n] = v;
        }
}

// Two channels: one in each lane of a vector pair, the same operations on both at once.
template <int Sections>
void runSectionsPaired(const Biquad (&b)[Sections], SectionState (&s)[2][Sections], double* const* x, int m) noexcept
{
    typedef double Pair __attribute__((vector_size(16)));
    Pair b0[Sections], b1[Sections], b2[Sections], a1[Sections], a2[Sections], z1[Sections], z2[Sections];
    for (int i = 0; i < Sections; ++i)
    {
        // Coefficients are repeated in both lanes; the states below put channel 0 in lane 0 and
        // channel 1 in lane 1.
        b0[i] = Pair { b[i].b0, b[i].b0 };
        b1[i] = Pair { b[i].b1, b[i].b1 };
        b2[i] = Pair { b[i].b2, b[i].b2 };
        a1[i] = Pair { b[i].a1, b[i].a1 };
        a2[i] = Pair { b[i].a2, b[i].a2 };
        z1[i] = Pair { s[0][i].z1, s[1][i].z1 };
        z2[i] = Pair { s[0][i].z2, s[1][i].z2 };
    }
    for (int n = 0; n < m; ++n)
    {
        Pair v = { x[0][n], x[1][n] };
        for (int i = 0; i < Sections; ++i)
        {
            const Pair y = b0[i] * v + z1[i];
            z1[i] = b1[i] * v - a1[i] * y + z2[i];
            z2[i] = b2[i] * v - a2[i] * y;
            v = y;
        }
        x[0][n] = v[0];
        x[1][n] = v[1];
    }
    for (int i = 0; i < Sections; ++i)
        for (int c = 0; c < 2; ++c)
            s[c][i] = { z1[i][c], z2[i][c] };
}

// A d of 2 takes the paired lanes, anything else processes channel 0 alone, so d must be 1 or 2.
// The copies cut the three-wide rows to exactly Sections entries, as the array reference
// parameters require.
template <int Sections>
void runSections(const Biquad* b, SectionState (*s)[3], int d, double* const* x, int m) noexcept
{
    Biquad coefficients[Sections];
    for (int i = 0; i < Sections; ++i)
        coefficients[i] = b[i];
    if (d == 2)
    {
        SectionState state[2][Sections];
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < Sections; ++i)
                state[c][i] = s[c][i];
        runSectionsPaired(coefficients, state, x, m);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < Sections; ++i)
                s[c][i] = state[c][i];
    }
    else
    {
        SectionState state[1][Sections];
        for (int i = 0; i < Sections; ++i)
            state[0][i] = s[0][i];
        runSections(coefficients, state, x, m);
        for (int i = 0; i < Sections; ++i)
            s[0][i] = state[0][i];
    }
}
} // namespace

void ToneEqualiser::processBlock(int d, double* const* x, int m) noexcept
{
    // Only the sections that change something run (see process()): an empty identity
    // section of every channel is skipped.
    Biquad active[3];
    SectionState state[2][3];
    int used[3];
    int count = 0;
    for (int i = 0; i < 3; ++i)
    {
        // One channel with a held state keeps the section running for all d channels, since they
        // share one loop.
        bool empty = passThrough[i];
        for (int c = 0; c < d; ++c)
            empty = empty && states[c][i].z1 == 0.0 && states[c][i].z2 == 0.0;
        if (empty)
            continue;
        active[count] = sections[i];
        for (int c = 0; c < d; ++c)
            state[c][count] = { states[c][i].z1, states[c][i].z2 };
        // Records where each packed column came from: with a negative tone and section 0 empty,
        // columns 0 and 1 hold sections 1 and 2, and used starts { 1, 2 }.
        used[count++] = i;
    }
    switch (count)
    {
        case 1: runSections<1>(active, state, d, x, m); break;
        case 2: runSections<2>(active, state, d, x, m); break;
        case 3: runSections<3>(active, state, d, x, m); break;
        default: return;
    }
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < d; ++c)
            states[c][used[k]] = { state[c][k].z1, state[c][k].z2 };
}
