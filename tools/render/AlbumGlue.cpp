#include "AlbumGlue.h"
#include "FiniteSample.h"
#include "InputIntegrity.h"
#include "GlueDecision.h"
#include "GlueTexts.h"
#include "MusicMeasures.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace vesk::render
{
namespace
{
struct Capture
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

// A total order on captures by their sound alone (layout, length, then the samples'
// bytes), so that the programme is the same whatever order the files were named in.
bool soundsBefore (const Capture& a, const Capture& b)
{
    if (a.audio.getNumChannels() != b.audio.getNumChannels())
        return a.audio.getNumChannels() < b.audio.getNumChannels();
    if (a.audio.getNumSamples() != b.audio.getNumSamples())
        return a.audio.getNumSamples() < b.audio.getNumSamples();
    for (int c = 0; c < a.audio.getNumChannels(); ++c)
        if (const int order = std::memcmp (a.audio.getReadPointer (c), b.audio.getReadPointer (c),
                                           sizeof (float) * static_cast<size_t> (a.audio.getNumSamples())))
            return order < 0;
    return false;
}

// The captures one after the other; a mono track plays on both sides when others are stereo.
juce::AudioBuffer<float> joined (const std::vector<const Capture*>& captures)
{
    int channels = 1, length = 0;
    for (const auto* c : captures)
    {
        channels = std::max (channels, c->audio.getNumChannels());
        length += c->audio.getNumSamples();
    }
    juce::AudioBuffer<float> programme (channels, length);
    int position = 0;
    for (const auto* c : captures)
    {
        for (int ch = 0; ch < channels; ++ch)
            programme.copyFrom (ch, position, c->audio, std::min (ch, c->audio.getNumChannels() - 1), 0, c->audio.getNumSamples());
        position += c->audio.getNumSamples();
    }
    return programme;
}

corvale::autoreglage::Resultat failure (const juce::String& error)
{
    corvale::autoreglage::Resultat r;
    r.error = error;
    return r;
}
} // namespace

juce::AudioBuffer<float> captureLikeTheGlue (juce::AudioFormatReader& reader, int blockSize)
{
    const int channels = static_cast<int> (reader.numChannels);
    const int capacity = static_cast<int> (std::ceil (6.0 * reader.sampleRate));
    juce::AudioBuffer<float> captured (channels, capacity), block (channels, blockSize);
    int filled = 0;
    for (juce::int64 position = 0; position < reader.lengthInSamples && filled < capacity; position += blockSize)
    {
        const int n = static_cast<int> (std::min<juce::int64> (blockSize, reader.lengthInSamples - position));
        reader.read (&block, 0, n, position, true, channels > 1);
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                peak = std::max (peak, std::abs (corvale::autoreglage::finiteOrZero (block.getSample (c, i))));
        if (peak < 0.001f)
            continue;
        const int k = std::min (n, capacity - filled);
        for (int c = 0; c < channels; ++c)
            captured.copyFrom (c, filled, block, c, 0, k);
        filled += k;
    }
    captured.setSize (channels, filled, true);
    return captured;
}

AlbumDecision decideForAlbum (const std::vector<juce::File>& inputs, int blockSize, const ParameterSnapshot& snapshot)
{
    AlbumDecision decision;
    std::vector<Capture> captures;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (const auto& file : inputs)
    {
        HeardTrack heard;
        heard.file = file;
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr || reader->numChannels < 1 || reader->numChannels > 2 || ! (reader->sampleRate > 0.0))
            heard.error = "cannot be read as mono or stereo audio";
        else if (const auto integrity = checkIntegrity (file, *reader); integrity.damaged())
            heard.error = damageText (integrity, reader->sampleRate);   // a damaged track has no say
        else
        {
            Capture capture { captureLikeTheGlue (*reader, blockSize), reader->sampleRate };
            heard.secondsHeard = capture.audio.getNumSamples() / capture.sampleRate;
            heard.musicLevelDb = corvale::autoreglage::musicLevel (corvale::autoreglage::windowLevels (capture.audio, capture.sampleRate));
            captures.push_back (std::move (capture));
        }
        decision.tracks.push_back (heard);
    }

    if (captures.empty())
    {
        decision.result = failure ("no track of the album could be read");
        return decision;
    }
    const double rate = captures.front().sampleRate;
    for (const auto& c : captures)
        if (std::abs (c.sampleRate - rate) > 0.5)
        {
            decision.result = failure ("the tracks have different sample rates (" + juce::String (rate, 0) + " and "
                                       + juce::String (c.sampleRate, 0) + " Hz): one glue decision needs one rate");
            return decision;
        }

    std::vector<const Capture*> order;
    for (const auto& c : captures)
        order.push_back (&c);
    std::stable_sort (order.begin(), order.end(), [] (const Capture* a, const Capture* b) { return soundsBefore (*a, *b); });

    // One track: its own capture, untouched, so the decision is the one-file decision.
    decision.result = order.size() == 1 ? corvale::autoreglage::analyseCapture (order.front()->audio, rate, snapshot)
                                        : corvale::autoreglage::analyseCapture (joined (order), rate, snapshot);
    return decision;
}
} // namespace vesk::render
