#include "LoudnessMeter.h"
#include <ebur128.h>
#include <cmath>
#include <new>

namespace vesk::render
{
struct LoudnessMeter::State
{
    ebur128_state* meter = nullptr;
};

namespace
{
constexpr int kModes = EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK;

std::optional<double> finiteOrNothing (double x)
{
    return std::isfinite (x) ? std::optional<double> (x) : std::nullopt;
}
} // namespace

LoudnessMeter::LoudnessMeter (int channels, double sampleRate)
    : channelCount (juce::jlimit (1, 2, channels))
{
    auto* meter = ebur128_init (static_cast<unsigned int> (channelCount), static_cast<unsigned long> (std::lround (sampleRate)), kModes);
    if (meter == nullptr)
        throw std::bad_alloc();
    state = new State { meter };
    // Left and right are the defaults; a lone channel counts once (no dual-mono +3 dB).
    if (channelCount == 1)
        ebur128_set_channel (state->meter, 0, EBUR128_LEFT);
}

LoudnessMeter::~LoudnessMeter()
{
    if (state != nullptr)
        ebur128_destroy (&state->meter);
    delete state;
}

LoudnessMeter::LoudnessMeter (LoudnessMeter&& other) noexcept
    : state (other.state), channelCount (other.channelCount), interleaved (std::move (other.interleaved))
{
    other.state = nullptr;
}

LoudnessMeter& LoudnessMeter::operator= (LoudnessMeter&& other) noexcept
{
    std::swap (state, other.state);
    std::swap (channelCount, other.channelCount);
    interleaved.swap (other.interleaved);
    return *this;
}

void LoudnessMeter::add (const juce::AudioBuffer<float>& block, int start, int count)
{
    if (count <= 0)
        return;
    interleaved.resize (static_cast<size_t> (count * channelCount));
    for (int c = 0; c < channelCount; ++c)
    {
        const float* source = block.getReadPointer (std::min (c, block.getNumChannels() - 1), start);
        for (int i = 0; i < count; ++i)
            interleaved[static_cast<size_t> (i * channelCount + c)] = source[i];
    }
    ebur128_add_frames_float (state->meter, interleaved.data(), static_cast<size_t> (count));
}

std::optional<double> LoudnessMeter::integratedLufs() const
{
    double lufs = 0.0;
    if (ebur128_loudness_global (state->meter, &lufs) != EBUR128_SUCCESS)
        return std::nullopt;
    return finiteOrNothing (lufs);
}

double LoudnessMeter::rangeLu() const
{
    double lu = 0.0;
    return ebur128_loudness_range (state->meter, &lu) == EBUR128_SUCCESS && std::isfinite (lu) ? lu : 0.0;
}

std::optional<double> LoudnessMeter::truePeakDbtp() const
{
    double peak = 0.0;
    for (int c = 0; c < channelCount; ++c)
    {
        double channelPeak = 0.0;
        if (ebur128_true_peak (state->meter, static_cast<unsigned int> (c), &channelPeak) == EBUR128_SUCCESS)
            peak = std::max (peak, channelPeak);
    }
    return peak > 0.0 ? finiteOrNothing (20.0 * std::log10 (peak)) : std::nullopt;
}

std::optional<double> LoudnessMeter::integratedLufs (const std::vector<const LoudnessMeter*>& meters)
{
    std::vector<ebur128_state*> states;
    for (const auto* m : meters)
        states.push_back (m->state->meter);
    double lufs = 0.0;
    if (states.empty() || ebur128_loudness_global_multiple (states.data(), states.size(), &lufs) != EBUR128_SUCCESS)
        return std::nullopt;
    return finiteOrNothing (lufs);
}

double LoudnessMeter::rangeLu (const std::vector<const LoudnessMeter*>& meters)
{
    std::vector<ebur128_state*> states;
    for (const auto* m : meters)
        states.push_back (m->state->meter);
    double lu = 0.0;
    if (states.empty() || ebur128_loudness_range_multiple (states.data(), states.size(), &lu) != EBUR128_SUCCESS)
        return 0.0;
    return std::isfinite (lu) ? lu : 0.0;
}

Loudness figuresOf (const LoudnessMeter& meter)
{
    return { meter.integratedLufs(), meter.rangeLu(), meter.truePeakDbtp() };
}
} // namespace vesk::render
