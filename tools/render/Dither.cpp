#include "Dither.h"
#include <cmath>

namespace vesk::render
{
uint64_t seedOf (const std::string& name)
{
    uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : name)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

Dither::Dither (int bits, bool withDither, const std::string& seedName, int channels)
    : shift (32 - bits),
      scale (std::ldexp (1.0, bits - 1)),
      low (-scale),
      high (scale - 1.0),
      tpdf (withDither)
{
    const auto seed = seedOf (seedName);
    for (int c = 0; c < channels; ++c)
        states.push_back (seed + 0x9e3779b97f4a7c15ull * static_cast<uint64_t> (c + 1));
}

// splitmix64: the same numbers on every compiler and machine; 53 bits of it in [0, 1).
double Dither::nextUniform (uint64_t& state)
{
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<double> (z >> 11) * 0x1.0p-53;
}

void Dither::quantise (int channel, const float* in, int32_t* out, int count)
{
    auto& state = states[static_cast<size_t> (channel)];
    for (int i = 0; i < count; ++i)
    {
        const double x = in[i];
        double v = std::isfinite (x) ? x * scale : 0.0;
        if (tpdf)
        {
            const double a = nextUniform (state), b = nextUniform (state);
            v += a - b;
        }
        const double q = std::floor (v + 0.5);
        const double clipped = q < low ? low : (q > high ? high : q);
        out[i] = static_cast<int32_t> (static_cast<uint32_t> (static_cast<int32_t> (clipped)) << shift);
    }
}
} // namespace vesk::render
