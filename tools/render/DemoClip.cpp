#include "DemoClip.h"
#include <cmath>

namespace vesk::render
{
juce::AudioBuffer<float> makeDemoClip (double sampleRate, double seconds)
{
    const int length = static_cast<int> (seconds * sampleRate);
    juce::AudioBuffer<float> clip (2, length);
    juce::Random random (1958);
    const double beat = 60.0 / 112.0;                    // 112 BPM
    const double chord[] = { 220.0, 261.63, 329.63 };   // A minor
    const double bassNotes[] = { 55.0, 55.0, 43.65, 49.0 };
    const double twoPi = juce::MathConstants<double>::twoPi;

    for (int n = 0; n < length; ++n)
    {
        const double t = n / sampleRate;
        const double inBeat = std::fmod (t, beat);
        const int bar = static_cast<int> (t / (4 * beat));
        const double section = (bar % 4) < 2 ? 0.45 : 1.0;   // verse, then chorus

        const double kickPitch = 50.0 + 90.0 * std::exp (-inBeat * 30.0);
        const double kick = 0.8 * std::sin (twoPi * kickPitch * inBeat) * std::exp (-inBeat * 7.0);
        const double bass = 0.3 * std::tanh (2.0 * std::sin (twoPi * bassNotes[bar % 4] * t)) * (0.6 + 0.4 * std::exp (-inBeat * 4.0));
        double pad = 0.0;
        for (double f : chord)
            pad += 0.07 * std::sin (twoPi * f * t + 0.3 * std::sin (twoPi * 0.5 * t));
        const double inHalf = std::fmod (t, beat / 2);
        const double hat = 0.08 * (random.nextDouble() * 2 - 1) * std::exp (-inHalf * 60.0);

        const double mid = 0.7 * section * (kick + bass + pad);
        clip.setSample (0, n, static_cast<float> (mid + 0.7 * section * hat * 0.7));
        clip.setSample (1, n, static_cast<float> (mid * 0.95 + 0.7 * section * hat));
    }
    return clip;
}
} // namespace vesk::render
