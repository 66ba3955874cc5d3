#pragma once
// What the renderer's tests share: vesk-render run in-process, short synthetic audio
// written on the fly, and a fresh folder for every test.
#include "RenderCommand.h"
#include <gtest/gtest.h>
#include <cmath>
#include <sstream>

namespace rendertest
{
struct Result { int code; std::string out, err; };

inline Result veskRender (std::vector<std::string> args)
{
    std::ostringstream out, err;
    const int code = vesk::render::run (args, out, err);
    return { code, out.str(), err.str() };
}

// Music-ish test audio: a chord over noise with a swell, written in the given format.
inline juce::AudioBuffer<float> testAudio (int channels, int length, double rate)
{
    juce::AudioBuffer<float> b (channels, length);
    juce::Random r (7);
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < length; ++n)
        {
            const double t = n / rate;
            const double v = (0.5 + 0.4 * std::sin (6.0 * t)) * (0.3 * std::sin (2 * M_PI * 110 * t) + 0.2 * std::sin (2 * M_PI * (660 + c * 5) * t))
                             + 0.02 * (r.nextFloat() - 0.5);
            b.setSample (c, n, static_cast<float> (v));
        }
    return b;
}

inline void writeAudio (const juce::File& f, const juce::AudioBuffer<float>& b, double rate, juce::AudioFormat& format, int bits)
{
    f.deleteFile();
    auto stream = f.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (stream.get(), rate, (unsigned) b.getNumChannels(), bits, {}, 0));
    ASSERT_NE (w, nullptr);
    stream.release();
    w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
}

inline juce::AudioBuffer<float> readAudio (const juce::File& f)
{
    juce::AudioFormatManager m;
    m.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> r (m.createReaderFor (f));
    juce::AudioBuffer<float> b ((int) r->numChannels, (int) r->lengthInSamples);
    r->read (&b, 0, b.getNumSamples(), 0, true, true);
    return b;
}

inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

class Render : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::TemporaryFile folderName;
    juce::File dir;
    void SetUp() override
    {
        dir = folderName.getFile();
        dir.createDirectory();
    }
    void TearDown() override { dir.deleteRecursively(); }
    std::string path (const juce::String& name) const { return dir.getChildFile (name).getFullPathName().toStdString(); }
};
} // namespace rendertest

using namespace rendertest;

namespace rendertest
{
inline juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}

// A sine of `amplitude` (peak, linear) at `hz` on every channel, starting at `phaseDegrees`.
inline juce::AudioBuffer<float> sine (int channels, double seconds, double rate, double hz, double amplitude, double phaseDegrees = 0.0)
{
    juce::AudioBuffer<float> b (channels, static_cast<int> (std::lround (seconds * rate)));
    for (int n = 0; n < b.getNumSamples(); ++n)
    {
        const float v = static_cast<float> (amplitude * std::sin (2.0 * M_PI * hz * n / rate + phaseDegrees * M_PI / 180.0));
        for (int c = 0; c < channels; ++c)
            b.setSample (c, n, v);
    }
    return b;
}

// Pieces one after another (the EBU's level sequences).
inline juce::AudioBuffer<float> joined (const std::vector<juce::AudioBuffer<float>>& pieces)
{
    int length = 0;
    for (const auto& p : pieces)
        length += p.getNumSamples();
    juce::AudioBuffer<float> b (pieces.front().getNumChannels(), length);
    int at = 0;
    for (const auto& p : pieces)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.copyFrom (c, at, p, c, 0, p.getNumSamples());
        at += p.getNumSamples();
    }
    return b;
}

inline double gainOf (double db) { return std::pow (10.0, db / 20.0); }
} // namespace rendertest
