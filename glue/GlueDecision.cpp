#include "GlueDecision.h"
#include "GlueTexts.h"
#include "MusicMeasures.h"
#include "NumberText.h"
#include "Parameters.h"
#include "ProbeRun.h"
#include <cmath>
#include <future>
#include <system_error>

namespace corvale::autoreglage
{
namespace
{
// Rounding to a grid, halves away from zero.
double roundTo (double x, double step) { return std::round (x / step) * step; }

Resultat failure (const juce::String& error)
{
    Resultat r;
    r.error = error;
    return r;
}

// GR(0) and GR(10) are independent runs: the one at 10 goes to a helper thread when
// one can be had. Each run has its own engine, so the numbers are the same either way.
std::pair<double, double> reductionAtBothEnds (const juce::AudioBuffer<float>& audio, double sampleRate,
                                               const ParameterSnapshot& probe)
{
    auto reductionAt = [&audio, sampleRate, probe] (float compress)
    {
        ParameterSnapshot s = probe;
        s.compress = compress;
        return runProbe (audio, sampleRate, s).meanGainReductionDb;
    };

    std::future<double> atTen;
    try
    {
        atTen = std::async (std::launch::async, reductionAt, 10.0f);
    }
    catch (const std::system_error&)
    {
    }
    const double atZero = reductionAt (0.0f);
    return { atZero, atTen.valid() ? atTen.get() : reductionAt (10.0f) };
}

// COMPRESS for about 2 dB of mean reduction; the reduction grows with COMPRESS.
double findCompress (const juce::AudioBuffer<float>& audio, double sampleRate, const ParameterSnapshot& probe)
{
    const auto [atZero, atTen] = reductionAtBothEnds (audio, sampleRate, probe);
    if (atZero >= kTargetReductionDb)
        return 0.0;
    if (atTen <= kTargetReductionDb)
        return 10.0;

    double lo = 0.0, hi = 10.0;
    for (int step = 0; step < 11; ++step)
    {
        const double mid = 0.5 * (lo + hi);
        ParameterSnapshot s = probe;
        s.compress = static_cast<float> (mid);
        if (runProbe (audio, sampleRate, s).meanGainReductionDb < kTargetReductionDb)
            lo = mid;
        else
            hi = mid;
    }
    return roundTo (0.5 * (lo + hi), 0.1);
}

juce::String signedCal (double cal)
{
    const bool whole = std::abs (cal - std::round (cal)) <= 0.01;
    const juce::String sign = cal < 0.0 ? numtext::minusSign() : (cal > 0.0 ? juce::String ("+") : juce::String());
    return sign + numtext::fixed (std::abs (cal), whole ? 0 : 1);
}
} // namespace

Resultat analyseCapture (const juce::AudioBuffer<float>& audio, double sampleRate, const ParameterSnapshot& snapshot)
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return failure (texts::nothingToAnalyse());

    const auto levels = windowLevels (audio, sampleRate);
    if (loudestLevel (levels) < -60.0)
        return failure (texts::nothingToAnalyse());

    Decision d;
    d.musicLevelDb = musicLevel (levels);
    d.cal = juce::jlimit (-24.0, -6.0, roundTo (d.musicLevelDb, 0.5));

    // Bass-heavy music would pump on its kick and bass line: give the detector a higher cut.
    d.scHpfChoice = lowFrequencyShare (audio, sampleRate) > 0.75 ? 3 : 2;

    ParameterSnapshot probe = snapshot;
    probe.makeup = 0.0f;
    probe.timing = 4;
    probe.ratio = 0;
    probe.schpf = d.scHpfChoice;
    probe.cal = static_cast<float> (d.cal);

    d.compress = findCompress (audio, sampleRate, probe);

    probe.compress = static_cast<float> (d.compress);
    const ProbeResult finalProbe = runProbe (audio, sampleRate, probe);
    if (finalProbe.windowsUsed == 0)
        return failure (texts::nothingToAnalyse());

    d.reductionDb = finalProbe.meanGainReductionDb;
    // The probes run with MAKE-UP 0 and the user's MIX: the level drop is what to give back.
    d.makeupDb = juce::jlimit (-12.0, 24.0, roundTo (finalProbe.levelDropDb, 0.1));

    Resultat r;
    r.settings = settingsFor (d);
    r.summary = summaryText (d);
    return r;
}

SettingsList settingsFor (const Decision& d)
{
    return {
        { "cal", static_cast<float> (d.cal) },
        { "compress", static_cast<float> (d.compress) },
        { "timing", 4.0f },    // preset 5: dual release, the glue timing
        { "ratio", 0.0f },     // VARI
        { "schpf", static_cast<float> (d.scHpfChoice) },
        { "makeup", static_cast<float> (d.makeupDb) },
        { "agc", 0.0f },       // MAKE-UP already matches the level: no second correction
        { "meter", 0.0f },     // GR, to see what the glue does
        { "bypass", 0.0f },    // processing in
    };
}

juce::String summaryText (const Decision& d)
{
    const int scHpfHz = vesk::params::scHpfFrequencies[static_cast<size_t> (juce::jlimit (0, 6, d.scHpfChoice))];

    juce::String text;
    text << "Glue : CAL " << signedCal (d.cal)
         << texts::fr (" dBFS (ta musique à 0 VU), COMPRESS ") << numtext::fixed (d.compress, 1)
         << texts::fr (" → ~") << numtext::fixed (d.reductionDb, 1)
         << texts::fr (" dB de réduction, TIMING 5, VARI, SC HPF ") << juce::String (scHpfHz)
         << " Hz, MAKE-UP " << numtext::withSign (d.makeupDb)
         << texts::fr (" dB (même volume)");

    if (d.musicLevelDb > -5.75)
        text << texts::fr (" (musique très forte : CAL au maximum)");
    else if (d.musicLevelDb < -24.25)
        text << texts::fr (" (musique très douce : CAL au minimum)");

    if (d.compress >= 9.95 && d.reductionDb < 1.5)
        text << texts::fr (" (COMPRESS au maximum : pas plus de réduction possible)");
    return text;
}
} // namespace corvale::autoreglage
