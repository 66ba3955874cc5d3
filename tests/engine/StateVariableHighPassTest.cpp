// The SC HPF in groups of four against the plain trapezoidal step, and cut anywhere.
#include "StateVariableHighPass.h"
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
// The square root of 2, which gives the second-order filter a Butterworth response.
constexpr double kDamping = 1.41421356237;

// The filter as written sample by sample.
struct PlainHighPass
{
    // Members are initialised in the order declared, and a2 needs a1 as a3 needs a2, so this order
    // must stay.
    double a1, a2, a3, ic1 = 0, ic2 = 0;
    explicit PlainHighPass(double g) : a1(1.0 / (1.0 + g * (g + kDamping))), a2(g * a1), a3(g * a2) {}
    double step(double x)
    {
        // Solves both integrators for the current sample and then moves their states by the
        // trapezoidal rule. The high-pass output is what is left of the input after the damped
        // band-pass and the low-pass are taken away.
        const double d = x - ic2;
        const double bp = a1 * ic1 + a2 * d;
        const double lp = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0 * bp - ic1;
        ic2 = 2.0 * lp - ic2;
        return x - kDamping * bp - lp;
    }
};

std::vector<double> noise(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> dist;
    std::vector<double> v(static_cast<size_t>(n));
    for (double& x : v)
        x = dist(rng);
    return v;
}

// Runs x through the grouped filter in runs of cut() samples; both channels get the same input.
template <class Cut>
std::vector<double> grouped(const StateVariableHighPass& f, const std::vector<double>& x, Cut cut)
{
    // New streams on each call, so every run starts from silence and results can be compared
    // between calls. cut() must return at least 1, or the loop would not advance.
    StateVariableHighPass::Stream streams[2];
    StateVariableHighPass::Stream* s[2] = { &streams[0], &streams[1] };
    std::vector<double> left(x.size()), right(x.size());
    for (int j = 0; j < static_cast<int>(x.size());)
    {
        const int n = std::min(cut(), static_cast<int>(x.size()) - j);
        const double* in[2] = { x.data() + j, x.data() + j };
        double* out[2] = { left.data() + j, right.data() + j };
        f.run<2>(s, in, n, out);
        j += n;
    }
    // Equal inputs must give equal bits in both channels.
    EXPECT_EQ(left, right);
    return left;
}
} // namespace

TEST(StateVariableHighPass, GroupsMatchThePlainStep)
{
    // At 96 kHz, 43200 Hz is 0.45 of the rate, where g is about 6.3; at 20 Hz it is about 0.00065.
    for (double frequency : { 20.0, 220.0, 43200.0 })
    {
        const double g = std::tan(kPi * frequency / 96000.0);
        StateVariableHighPass f;
        f.design(g);
        PlainHighPass plain(g);
        const std::vector<double> x = noise(4000, 2);
        const std::vector<double> y = grouped(f, x, [] { return 64; });
        for (size_t j = 0; j < x.size(); ++j)
        {
            const double expected = plain.step(x[j]);
            // The tolerance grows with the expected value but does not shrink to zero near a zero
            // crossing.
            ASSERT_NEAR(y[j], expected, 1e-12 * (1.0 + std::abs(expected))) << frequency << " Hz, sample " << j;
        }
    }
}

TEST(StateVariableHighPass, OutputDoesNotDependOnWhereRunsBegin)
{
    StateVariableHighPass f;
    f.design(std::tan(kPi * 120.0 / 96000.0));
    const std::vector<double> x = noise(300, 4);
    const std::vector<double> whole = grouped(f, x, [] { return 300; });
    // Sizes 1, 2, 3, 5 and 7 make runs begin inside a group of four, while 64 keeps to whole
    // groups. The comparison is exact.
    for (int size : { 1, 2, 3, 5, 7, 64 })
        EXPECT_EQ(grouped(f, x, [size] { return size; }), whole) << size;
    // One sample at a time through step() is the same as well.
    StateVariableHighPass::Stream s;
    for (size_t j = 0; j < x.size(); ++j)
        ASSERT_EQ(f.step(s, x[j]), whole[j]) << j;
}

TEST(StateVariableHighPass, ARedesignMidGroupKeepsTheIntegratorStates)
{
    const double g1 = std::tan(kPi * 60.0 / 96000.0), g2 = std::tan(kPi * 300.0 / 96000.0);
    const std::vector<double> x = noise(203, 6);
    StateVariableHighPass f;
    f.design(g1);
    PlainHighPass plain(g1);
    StateVariableHighPass::Stream s;
    for (size_t j = 0; j < x.size(); ++j)
    {
        // 101 is 25 * 4 + 1, so one sample of a group has been taken when the coefficients change.
        if (j == 101)   // mid-group
        {
            // rebase() is called while the old coefficients are still in place, and only then does
            // design() replace them.
            f.rebase(s);
            f.design(g2);
            PlainHighPass next(g2);
            // The plain filter takes over only its two states, and its coefficients come from the
            // new g.
            next.ic1 = plain.ic1;
            next.ic2 = plain.ic2;
            plain = next;
        }
        const double expected = plain.step(x[j]);
        ASSERT_NEAR(f.step(s, x[j]), expected, 1e-12 * (1.0 + std::abs(expected))) << j;
    }
}
