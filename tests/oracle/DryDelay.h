#pragma once

// Reference copy of the straightforward engine, kept to check the fast one against.
namespace oracle
{

// The unprocessed path, delayed by the oversampler's 47 samples so that MIX and IN/OUT
// blend dry and wet without comb filtering.
class DryDelay
{
public:
    static constexpr int kDelay = 47;

    void reset() noexcept { *this = DryDelay {}; }
    // Writes x at the write position and returns the sample written 47 positions back.
    double push(int channel, double x) noexcept
    {
        ring[channel][index] = x;
        return ring[channel][(index - kDelay) & 63];
    }
    void advance() noexcept { index = (index + 1) & 63; }

private:
    double ring[2][64] {};
    int index = 0;
};
} // namespace oracle
