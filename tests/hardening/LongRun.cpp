// A long offline session: randomized music-like audio with randomized automation through
// one processor, checking that the output stays finite, the meters and the auto gain keep
// moving, and memory stays flat.   vesk_long_run [minutes]   (default 60)
#include "VeskProcessor.h"
#include <cstdio>
#include <fstream>
#include <random>

namespace
{
long residentKilobytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

// Sections of a few seconds with their own level, tempo and spectrum.
struct MusicLike
{
    std::mt19937 rng { 1958 };
    double rate, t = 0, level = 0.3, bass = 60, beat = 0.5, nextChange = 0;
    explicit MusicLike (double r) : rate (r) {}

    void fill (juce::AudioBuffer<float>& b)
    {
        std::uniform_real_distribution<double> u (0.0, 1.0);
        for (int i = 0; i < b.getNumSamples(); ++i, t += 1.0 / rate)
        {
            if (t >= nextChange)
            {
                level = u (rng) < 0.1 ? 0.0 : std::pow (10.0, -u (rng) * 2.0);   // sometimes a pause
                bass = 40 + 80 * u (rng);
                beat = 0.3 + 0.4 * u (rng);
                nextChange = t + 2 + 8 * u (rng);
            }
            const double inBeat = std::fmod (t, beat);
            const double v = level * (0.6 * std::sin (2 * M_PI * bass * t) * std::exp (-inBeat * 5) + 0.2 * std::sin (2 * M_PI * 523 * t)
                                      + 0.1 * (u (rng) - 0.5));
            for (int c = 0; c < b.getNumChannels(); ++c)
                b.setSample (c, i, static_cast<float> (c == 0 ? v : 0.9 * v));
        }
    }
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const double minutes = argc > 1 ? std::atof (argv[1]) : 60.0;
    const double rate = 48000;
    VeskProcessor processor;
    processor.prepareToPlay (rate, 512);
    processor.getParameters()[vesk::params::agc]->setValueNotifyingHost (1.0f);

    MusicLike music (rate);
    std::mt19937 rng (7);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const long blocks = static_cast<long> (minutes * 60 * rate / 512);
    const long blocksPer10s = static_cast<long> (10 * rate / 512);
    const long blocksPerMinute = 6 * blocksPer10s;
    long memoryAtStart = 0, stuckWindows = 0, windows = 0, stuckGainMinutes = 0;
    float lastIn = 0, lastGain = 0;
    bool inMoved = false, gainMoved = false, heardSound = false;

    for (long b = 0; b < blocks; ++b)
    {
        music.fill (buffer);
        if (rng() % 200 == 0)   // a knob moves about every two seconds
        {
            auto& parameters = processor.getParameters();
            const int index = static_cast<int> (rng() % static_cast<unsigned> (parameters.size()));
            if (index != vesk::params::bypass && index != vesk::params::agc)
                parameters[index]->setValueNotifyingHost (std::uniform_real_distribution<float> (0, 1) (rng));
        }
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                {
                    std::printf ("non-finite output at block %ld\n", b);
                    return 1;
                }
        const float in = processor.engine.inputDb.load(), gain = processor.engine.autoGainDb.load();
        heardSound = heardSound || music.level > 0.0;
        inMoved = inMoved || in != lastIn;
        gainMoved = gainMoved || gain != lastGain;
        lastIn = in;
        lastGain = gain;
        if ((b + 1) % blocksPer10s == 0)
        {
            // A window of pure silence may rightly hold the meter at its floor.
            ++windows;
            stuckWindows += (heardSound && ! inMoved) ? 1 : 0;
            inMoved = false;
            heardSound = false;
        }
        if ((b + 1) % blocksPerMinute == 0)
        {
            stuckGainMinutes += gainMoved ? 0 : 1;
            gainMoved = false;
        }
        if (b == blocksPer10s)
            memoryAtStart = residentKilobytes();
    }
    const long memoryAtEnd = residentKilobytes();
    std::printf ("blocks: %ld (%.1f min of stereo 48 kHz), meter windows: %ld, stuck: %ld, minutes with the auto gain stuck: %ld, "
                 "auto gain now %.2f dB, memory: %ld kB after 10 s, %ld kB at the end\n",
                 blocks, minutes, windows, stuckWindows, stuckGainMinutes, lastGain, memoryAtStart, memoryAtEnd);
    const bool flat = memoryAtEnd - memoryAtStart < 2048;
    return stuckWindows == 0 && stuckGainMinutes == 0 && flat ? 0 : 1;
}
