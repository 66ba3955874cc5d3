#pragma once
#include "SlidingLine.h"
#include <cstring>

// The unprocessed path, delayed by the oversampler's 47 samples so that MIX and IN/OUT
// blend dry and wet without comb filtering. Each channel keeps a straight line (the last
// 47 inputs, then the new ones), so a whole sub-block goes in and out by copying.
class DryDelay
{
public:
    static constexpr int kDelay = 47;
    static constexpr int kMaxBlock = 32;

    void reset() noexcept { *this = DryDelay {}; }
    // Takes m samples (m <= kMaxBlock) of one channel and writes the m samples 47 back.
    void pushBlock(int channel, const double* x, int m, double* delayed) noexcept
    {
        SlidingLine<kDelay, kMaxBlock>& l = line[channel];
        const size_t bytes = sizeof(double) * static_cast<size_t>(m);
        std::memcpy(l.next(), x, bytes);
        std::memcpy(delayed, l.window(), bytes);
        l.slide(m);
    }

private:
    SlidingLine<kDelay, kMaxBlock> line[2];
};
