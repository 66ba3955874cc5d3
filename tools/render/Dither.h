#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vesk::render
{
// Integer outputs (16 and 24 bits): each sample rounded to the output's step, after TPDF dither
// of that step (the difference of two uniform values, ±1 step, flat in spectrum), so that what
// lies below the step survives as a tone under a bed of noise rather than a distortion of it.
// Without dither, samples are rounded to the nearest step, never truncated.
//
// The noise comes from one generator per channel, seeded from the input's name: one sample of
// noise per output sample in order, so the same input gives the same bytes whatever the block
// size, the number of files rendered at once or their order, on every machine.
class Dither
{
public:
    Dither (int bits, bool tpdf, const std::string& seedName, int channels);

    // Left-justified 32-bit integers, as the WAV writer takes them.
    void quantise (int channel, const float* in, int32_t* out, int count);

private:
    int shift = 16;
    double scale = 32768.0, low = -32768.0, high = 32767.0;
    bool tpdf = true;
    std::vector<uint64_t> states;

    double nextUniform (uint64_t& state);
};

// Seed of a name: FNV-1a over its UTF-8 bytes.
uint64_t seedOf (const std::string& name);
} // namespace vesk::render
