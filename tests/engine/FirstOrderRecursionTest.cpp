// The four-samples-per-step recursion against the plain sample-by-sample one, for every
// tail length and both channel counts, with the state carried across runs.
#include "FirstOrderRecursion.h"
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{
template <int D>
void compareRuns(double pole, const int* lengths, int runs)
{
    std::mt19937 rng(11);
    std::normal_distribution<double> dist;
    double state[D] = {}, reference[D] = {};
    for (int r = 0; r < runs; ++r)
    {
        const int n = lengths[r];
        double in[D][16], out[D][16];
        const double* u[D];
        double* y[D];
        for (int c = 0; c < D; ++c)
        {
            for (int j = 0; j < n; ++j)
                in[c][j] = dist(rng);
            u[c] = in[c];
            y[c] = out[c];
        }
        firstOrderRecursion<D>(u, n, pole, state, y);
        for (int c = 0; c < D; ++c)
        {
            for (int j = 0; j < n; ++j)
            {
                reference[c] = in[c][j] + pole * reference[c];
                EXPECT_NEAR(out[c][j], reference[c], 1e-13 * (1.0 + std::abs(reference[c])))
                    << "channel " << c << ", run " << r << ", sample " << j;
            }
            EXPECT_EQ(state[c], n > 0 ? out[c][n - 1] : state[c]);
        }
    }
}
} // namespace

TEST(FirstOrderRecursion, MatchesTheSampleBySampleStepForEveryTailLength)
{
    const int lengths[] = { 16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 16 };
    const int runs = static_cast<int>(std::size(lengths));
    for (double pole : { 0.9998036504591507, 0.99348, 0.5, -0.3 })
    {
        SCOPED_TRACE(pole);
        compareRuns<1>(pole, lengths, runs);
        compareRuns<2>(pole, lengths, runs);
    }
}

// The groups of four run along the stream: however it is cut into runs, every output is the
// same to the last bit, for one channel and for two side by side.
TEST(FirstOrderRecursion, StreamOutputDoesNotDependOnWhereRunsBegin)
{
    constexpr int kLength = 200;
    std::mt19937 rng(5);
    std::normal_distribution<double> dist;
    double in[2][kLength];
    for (auto& channel : in)
        for (double& v : channel)
            v = dist(rng);
    const auto run = [&](auto cut) {
        RecursionStream streams[2];
        RecursionStream* s[2] = { &streams[0], &streams[1] };
        std::vector<double> out[2] = { std::vector<double>(kLength), std::vector<double>(kLength) };
        for (int j = 0; j < kLength;)
        {
            const int n = std::min(cut(), kLength - j);
            double* y[2] = { out[0].data() + j, out[1].data() + j };
            firstOrderRecursionOf<2>([&](int c, int k) { return in[c][j + k]; }, n, 0.9997, s, y);
            j += n;
        }
        return std::make_pair(out[0], out[1]);
    };
    const auto whole = run([] { return kLength; });
    for (int size : { 1, 2, 3, 5, 64 })
        EXPECT_EQ(run([size] { return size; }), whole) << size;
    std::mt19937 cuts(3);
    EXPECT_EQ(run([&] { return 1 + static_cast<int>(cuts() % 9); }), whole);
}
