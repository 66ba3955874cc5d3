/*
 * Checks the 2x oversampler by its coefficients and by sending signals up and straight back down.
 * For each input sample, upsample() yields two phases, both are stored with storeProcessed(), and
 * decimate() then returns one output. design() comes first in each test, and reset() before any
 * signal.
 */
#include "Oversampler.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
// Runs x through upsampler and decimator with nothing in between.
std::vector<double> throughIdentity(Oversampler& os, const std::vector<double>& x)
{
    std::vector<double> y;
    for (double v : x)
    {
        double p0 = 0, p1 = 0;
        os.upsample(0, v, p0, p1);
        os.storeProcessed(0, 0, p0);
        os.storeProcessed(0, 1, p1);
        y.push_back(os.decimate(0));
    }
    return y;
}
} // namespace

TEST(Oversampler, TapsMatchTheKaiserHalfBandDesign)
{
    Oversampler os;
    os.design();
    const double* h = os.taps();
    EXPECT_NEAR(h[0], 0.317785, 1e-6);
    EXPECT_NEAR(h[1], -0.104529, 1e-6);
    EXPECT_NEAR(h[2], 0.061067, 1e-6);
    EXPECT_NEAR(h[3], -0.041901, 1e-6);
    EXPECT_NEAR(h[22], 5.224e-5, 1e-8);
    EXPECT_NEAR(h[23], -1.811e-5, 1e-8);
    double sum = 0;
    for (int i = 0; i < Oversampler::kNumTaps; ++i)
        sum += h[i];
    // In a half-band filter the centre tap is 0.5. One side adding up to 0.25 makes both sides 0.5
    // too, so the gain at DC is 1.
    EXPECT_NEAR(sum, 0.25, 1e-15);
}

TEST(Oversampler, ConstantSettlesAtItselfWithUnityDcGain)
{
    Oversampler os;
    os.design();
    os.reset();
    const auto y = throughIdentity(os, std::vector<double>(200, 0.7));
    // The round trip responds for 95 samples, so after 200 the start has passed and the last
    // output is settled.
    EXPECT_NEAR(y.back(), 0.7, 1e-12);
}

TEST(Oversampler, ImpulseIsCentredAt47AndSymmetric)
{
    Oversampler os;
    os.design();
    os.reset();
    std::vector<double> x(128, 0.0);
    x[0] = 1.0;
    const auto y = throughIdentity(os, x);
    size_t peak = 0;
    for (size_t i = 0; i < y.size(); ++i)
        if (std::abs(y[i]) > std::abs(y[peak]))
            peak = i;
    EXPECT_EQ(peak, 47u);
    // Covers outputs 0 to 94, the whole response around its centre.
    for (int k = 1; k <= 47; ++k)
        EXPECT_NEAR(y[47 - k], y[47 + k], 1e-15) << k;
    for (size_t i = 95; i < y.size(); ++i)
        EXPECT_EQ(y[i], 0.0);
}

TEST(Oversampler, PhaseOneIsTheInputTwentyThreeBackAndSilenceStaysExactZero)
{
    Oversampler os;
    os.design();
    os.reset();
    std::vector<double> in;
    for (int n = 0; n < 100; ++n)
    {
        const double x = n < 40 ? 0.0 : std::sin(0.1 * n) * 0.3;
        in.push_back(x);
        double p0 = 0, p1 = 0;
        os.upsample(0, x, p0, p1);
        // Exact equality holds because this phase is a pure delay with no arithmetic on the
        // sample.
        EXPECT_EQ(p1, n >= 23 ? in[n - 23] : 0.0);
        os.storeProcessed(0, 0, p0);
        os.storeProcessed(0, 1, p1);
        const double y = os.decimate(0);
        if (n < 40)
            EXPECT_EQ(y, 0.0);
    }
}
