// The loudness figures against the EBU's reference signals (Tech 3341 for loudness and true
// peak, Tech 3342 for loudness range), made here as the EBU describes them, with the
// tolerances it states.
#include "LoudnessMeter.h"
#include "RenderFixture.h"
#include <nlohmann/json.hpp>

namespace
{
using vesk::render::LoudnessMeter;

// A stereo 1 kHz sine held at each level (dBFS) for its seconds, at 48 kHz.
juce::AudioBuffer<float> levelSequence (std::initializer_list<std::pair<double, double>> levelsAndSeconds)
{
    std::vector<juce::AudioBuffer<float>> pieces;
    for (const auto& [db, seconds] : levelsAndSeconds)
        pieces.push_back (sine (2, seconds, 48000, 1000, gainOf (db)));
    return joined (pieces);
}

LoudnessMeter measured (const juce::AudioBuffer<float>& audio, double rate = 48000)
{
    LoudnessMeter meter (audio.getNumChannels(), rate);
    for (int at = 0; at < audio.getNumSamples(); at += 4096)   // streamed, as a render feeds it
        meter.add (audio, at, std::min (4096, audio.getNumSamples() - at));
    return meter;
}
} // namespace

TEST (Loudness, IntegratedLoudnessOfTheEbuSineSequencesIsWithinATenthOfAnLu)
{
    const struct { const char* name; juce::AudioBuffer<float> audio; double lufs; } cases[] = {
        { "1 kHz at −23 dBFS", levelSequence ({ { -23, 20 } }), -23.0 },
        { "1 kHz at −33 dBFS", levelSequence ({ { -33, 20 } }), -33.0 },
        { "−36, −23, −36 dBFS", levelSequence ({ { -36, 10 }, { -23, 60 }, { -36, 10 } }), -23.0 },
        { "−72, −36, −23, −36, −72 dBFS", levelSequence ({ { -72, 10 }, { -36, 10 }, { -23, 60 }, { -36, 10 }, { -72, 10 } }), -23.0 },
        { "−26, −20, −26 dBFS", levelSequence ({ { -26, 20 }, { -20, 20.1 }, { -26, 20 } }), -23.0 },
    };
    for (const auto& c : cases)
    {
        const auto lufs = measured (c.audio).integratedLufs();
        ASSERT_TRUE (lufs.has_value()) << c.name;
        EXPECT_NEAR (*lufs, c.lufs, 0.1) << c.name;
    }
}

TEST (Loudness, LoudnessRangeOfTheEbuSequencesIsWithinOneLu)
{
    const struct { const char* name; juce::AudioBuffer<float> audio; double lu; } cases[] = {
        { "−20 then −30 dBFS", levelSequence ({ { -20, 20 }, { -30, 20 } }), 10.0 },
        { "−20 then −15 dBFS", levelSequence ({ { -20, 20 }, { -15, 20 } }), 5.0 },
        { "−40 then −20 dBFS", levelSequence ({ { -40, 20 }, { -20, 20 } }), 20.0 },
        { "−50, −35, −20, −35, −50 dBFS", levelSequence ({ { -50, 20 }, { -35, 20 }, { -20, 20 }, { -35, 20 }, { -50, 20 } }), 15.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (measured (c.audio).rangeLu(), c.lu, 1.0) << c.name;
}

namespace
{
// A sine switched on at full level starts with a step, which no band-limited signal has and
// which rings in any interpolator: it fades in over 10 ms, leaving the steady state (where
// the samples sit on the wave) as the EBU describes it.
juce::AudioBuffer<float> fadedIn (juce::AudioBuffer<float> audio)
{
    const int fade = 480;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int n = 0; n < fade; ++n)
            audio.setSample (c, n, audio.getSample (c, n) * static_cast<float> (0.5 - 0.5 * std::cos (M_PI * n / fade)));
    return audio;
}
} // namespace

// Sines whose samples miss their crests: only an oversampling meter sees the true peak.
TEST (Loudness, TruePeakOfSinesBetweenTheSamplesIsWithinTheEbuTolerance)
{
    const struct { const char* name; double hz, amplitudeDb, phase, dbtp; } cases[] = {
        { "fs/4, −6 dBFS, on the crest", 12000, -6, 0, -6.0 },
        { "fs/4, −6 dBFS, 45° off", 12000, -6, 45, -6.0 },
        { "fs/6, −6 dBFS, 60° off", 8000, -6, 60, -6.0 },
        { "fs/8, −6 dBFS, 67,5° off", 6000, -6, 67.5, -6.0 },
        { "fs/4, samples at full scale, 45° off", 12000, 20 * std::log10 (std::sqrt (2.0)), 45, 3.0 },
    };
    for (const auto& c : cases)
    {
        const auto dbtp = measured (fadedIn (sine (2, 1.0, 48000, c.hz, gainOf (c.amplitudeDb), c.phase))).truePeakDbtp();
        ASSERT_TRUE (dbtp.has_value()) << c.name;
        EXPECT_LE (*dbtp, c.dbtp + 0.2) << c.name;
        EXPECT_GE (*dbtp, c.dbtp - 0.4) << c.name;
    }
}

TEST (Loudness, SilenceHasNoLoudnessAndNoTruePeak)
{
    juce::AudioBuffer<float> silence (2, 48000 * 2);
    silence.clear();
    const auto meter = measured (silence);
    EXPECT_FALSE (meter.integratedLufs().has_value());
    EXPECT_FALSE (meter.truePeakDbtp().has_value());
    EXPECT_EQ (meter.rangeLu(), 0.0);
}

// Two halves measured apart and taken together read as the whole measured at once.
TEST (Loudness, AnAlbumReadsAsItsTracksPlayedOneAfterTheOther)
{
    const auto a = levelSequence ({ { -30, 12 } }), b = levelSequence ({ { -18, 12 } });
    const auto ma = measured (a), mb = measured (b), whole = measured (joined ({ a, b }));
    EXPECT_NEAR (*LoudnessMeter::integratedLufs ({ &ma, &mb }), *whole.integratedLufs(), 0.05);
    EXPECT_NEAR (LoudnessMeter::rangeLu ({ &ma, &mb }), whole.rangeLu(), 0.5);
}

// The figures reach the report and the summary: a bypassed −23 dBFS sine reads −23 LUFS
// before and after, as plain JSON numbers and as the summary's decimal-comma text.
TEST_F (Render, ReportAndSummaryCarryTheLoudnessFigures)
{
    juce::WavAudioFormat wav;
    writeAudio (dir.getChildFile ("tone.wav"), sine (2, 5.0, 48000, 1000, gainOf (-23)), 48000, wav, 24);
    const auto r = veskRender ({ path ("tone.wav"), path ("out.wav"), "--set", "bypass=on", "--json", "-" });
    ASSERT_EQ (r.code, 0) << r.err;
    const auto report = nlohmann::json::parse (r.out);
    const auto& file = report["files"][0];
    for (const char* side : { "before", "after" })
    {
        EXPECT_NEAR (file[side]["integrated_lufs"].get<double>(), -23.0, 0.1) << side;
        EXPECT_NEAR (file[side]["true_peak_dbtp"].get<double>(), -23.0, 0.2) << side;
        EXPECT_NEAR (file[side]["range_lu"].get<double>(), 0.0, 0.1) << side;
    }
    EXPECT_NE (r.err.find (juce::String::fromUTF8 ("  loudness in:    −23,0 LUFS, LRA 0,0 LU, true peak −23,0 dBTP\n").toStdString()),
               std::string::npos) << r.err;
}
