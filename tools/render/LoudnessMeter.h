#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::render
{
// Loudness as streaming services and broadcasters measure it (ITU-R BS.1770, EBU R 128),
// by libebur128: K-weighted, gated integrated loudness, loudness range and the 4×
// oversampled true peak. Fed block by block, so a whole album never sits in memory.
class LoudnessMeter
{
public:
    // channels: 1 (counted once, as BS.1770 weighs a single channel) or 2.
    LoudnessMeter (int channels, double sampleRate);
    ~LoudnessMeter();
    LoudnessMeter (LoudnessMeter&&) noexcept;
    LoudnessMeter& operator= (LoudnessMeter&&) noexcept;

    void add (const juce::AudioBuffer<float>& block, int start, int count);

    // LUFS; nothing when no 400 ms block rose above the −70 LUFS gate (silence, too short).
    std::optional<double> integratedLufs() const;
    // LU between the 10th and 95th percentile of the gated 3 s loudness.
    double rangeLu() const;
    // dBTP; nothing for digital silence.
    std::optional<double> truePeakDbtp() const;

    // The same figures for several meters taken as one programme (an album).
    static std::optional<double> integratedLufs (const std::vector<const LoudnessMeter*>& meters);
    static double rangeLu (const std::vector<const LoudnessMeter*>& meters);

private:
    struct State;   // libebur128's, which its header declares without a name of its own
    State* state = nullptr;
    int channelCount = 0;
    std::vector<float> interleaved;
};

// The figures of one meter, ready for a report.
struct Loudness
{
    std::optional<double> integratedLufs;
    double rangeLu = 0.0;
    std::optional<double> truePeakDbtp;
};

Loudness figuresOf (const LoudnessMeter& meter);
} // namespace vesk::render
