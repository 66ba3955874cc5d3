/*
 * Makes the sound the plug-in is measured against: a repeatable signal, the processor run over it
 * in pieces, and one number for how far two results lie apart. A test sends one signal through
 * throughProcessor and through the plug-in, then hands both results to largestDifference. Each run
 * has its own processor and its own copy of the audio, so runs share no state.
 */
#include "ClapReference.h"
#include "VeskProcessor.h"
#include <algorithm>
#include <cmath>
#include <random>

namespace claptest
{
Audio music (double seconds, double rate, int channels)
{
    // A fraction of a sample is cut off: 0.25 s at 11025 Hz are 2756 samples, not 2756.25.
    const auto n = (size_t) (seconds * rate);
    Audio s ((size_t) channels, std::vector<float> (n));
    // The fixed seed makes equal arguments give equal samples. Noise is drawn once per channel and
    // sample, so the left channel of a stereo signal is not the mono signal.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = double (i) / rate;
        const double level = t < seconds / 3 ? 0.3 : t < 2 * seconds / 3 ? 0.9 : 0.1;
        const double beat = std::exp (-8.0 * std::fmod (t, 0.25));
        const double tone = 0.5 * std::sin (2.0 * M_PI * 55.0 * t) + 0.3 * std::sin (2.0 * M_PI * 220.0 * t);
        for (size_t c = 0; c < s.size(); ++c)
            s[c][i] = float (level * ((c == 0 ? 1.0 : 0.8) * tone + 0.4 * beat * noise (rng)));
    }
    return s;
}

Audio throughProcessor (Audio audio, double rate, const std::vector<Change>& changes)
{
    VeskProcessor processor;
    const auto set = audio.size() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
    constexpr int piece = 512;
    // prepareToPlay does not store the rate in the JUCE base class, so it is set here first.
    processor.setRateAndBufferSizeDetails (rate, piece);
    processor.prepareToPlay (rate, piece);
    processor.reset();

    juce::MidiBuffer midi;
    const auto total = audio[0].size();
    size_t next = 0;
    for (size_t done = 0; done < total || next < changes.size();)
    {
        // Applies what is due before any further audio, so the next change lies beyond done and
        // the piece below is never empty. With a change at 700 the pieces are 512 and 188 samples,
        // then the change is set. A change exactly at the end is still applied before the loop
        // stops.
        for (; next < changes.size() && changes[next].sample <= done; ++next)
        {
            auto* p = processor.valueTree.getParameter (vesk::params::ids[changes[next].id]);
            const auto& range = p->getNormalisableRange();
            p->setValueNotifyingHost (p->convertTo0to1 (juce::jlimit (range.start, range.end, (float) changes[next].value)));
        }
        if (done >= total)
            break;
        const size_t until = std::min<size_t> (next < changes.size() ? changes[next].sample : total, total);
        for (; done < until;)
        {
            const int n = (int) std::min<size_t> (piece, until - done);
            std::vector<float*> channels;
            for (auto& c : audio)
                channels.push_back (c.data() + done);
            // The buffer only refers to the channels' memory, so processBlock writes its result
            // straight into audio.
            juce::AudioBuffer<float> view (channels.data(), (int) channels.size(), n);
            processor.processBlock (view, midi);
            done += (size_t) n;
        }
    }
    return audio;
}

double largestDifference (const Audio& a, const Audio& b)
{
    double d = 0.0;
    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
        {
            const double x = std::abs (double (a[c][i]) - b[c][i]);
            // Written as a negation because a comparison with NaN is false: x > d would pass over
            // a NaN. b must have at least the channels and samples of a.
            if (! (x <= d))
                d = std::isnan (x) ? INFINITY : x;   // a sample that is not a number differs most
        }
    return d;
}
}
