/*
 * Feeds synthetic music to the automatic glue analysis and checks the settings it decides, the
 * French sentence that explains them and the level that results when they are applied. Most tests
 * go through analyse, whose result holds either an error or a list of settings with a summary, and
 * read single settings with valueOf. One test closes the loop: it repeats the probe with the
 * decided settings, then plays the music through a real processor. The sentence's rounding and
 * remarks are also tested alone, by giving hand-made decisions to summaryText.
 */
#include "GlueDecision.h"
#include "NumberText.h"
#include "ProbeRun.h"
#include "SettingsWriter.h"
#include "TestMusic.h"
#include "VeskProcessor.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace corvale::autoreglage;

namespace
{
// The literals hold accents, arrows and the true minus sign, so they have to be decoded as UTF-8
// to match the analysis's text.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// The remarks start with a space because they are appended directly to the summary; the tests rely
// on that when they join two of them.
const juce::String loudRemark = utf8 (" (musique très forte : CAL au maximum)");
const juce::String softRemark = utf8 (" (musique très douce : CAL au minimum)");
const juce::String maxRemark = utf8 (" (COMPRESS au maximum : pas plus de réduction possible)");
const juce::String nothingHeard = utf8 ("je n'ai rien entendu : lance la lecture d'un passage où ta musique joue, puis clique sur AUTO");

// A missing setting records a failure without ending the test. The NaN returned equals nothing, so
// the caller's own comparison fails too instead of passing on a default value.
float valueOf (const Resultat& r, const char* id)
{
    for (const auto& [key, value] : r.settings)
        if (key == id)
            return value;
    ADD_FAILURE() << "no setting " << id;
    return std::numeric_limits<float>::quiet_NaN();
}

Resultat analyse (const juce::AudioBuffer<float>& audio, ParameterSnapshot snapshot = {})
{
    return analyseCapture (audio, testmusic::kRate, snapshot);
}

bool onGrid (float value, double step)
{
    return std::abs (value / step - std::round (value / step)) < 1.0e-3;
}
} // namespace

// ---- CAL from the music's level -------------------------------------------------------

struct CalCase
{
    double musicDb;
    float cal;
    const char* calText;
    // Left empty when neither remark is expected.
    juce::String remark;
};

class CalFromLevel : public ::testing::TestWithParam<CalCase> {};

TEST_P (CalFromLevel, PutsTheMusicAtZeroVu)
{
    const auto& c = GetParam();
    const Resultat r = analyse (testmusic::chord (c.musicDb, 2.5, 1));

    // Stops here on an error, as there would be no settings to read and each later check would
    // only add noise.
    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    EXPECT_FLOAT_EQ (valueOf (r, "cal"), c.cal);
    EXPECT_TRUE (r.summary.startsWith ("Glue : CAL " + utf8 (c.calText) + utf8 (" dBFS (ta musique à 0 VU), COMPRESS ")))
        << r.summary;
    // Comparing two booleans tests absence as well as presence: a case without a remark fails if
    // either one appears.
    EXPECT_EQ (r.summary.contains (loudRemark), c.remark == loudRemark) << r.summary;
    EXPECT_EQ (r.summary.contains (softRemark), c.remark == softRemark) << r.summary;
}

// The first two cases lie beyond the ends of the CAL range and are held at −6 and −24, each with
// its remark. The other two round to the 0.5 dB grid: -17.6 becomes -17.5 and -18.1 becomes -18.
// Test names may not contain signs or points, so the level is written in tenths, -17.6 giving
// Music176TenthsDbDown.
INSTANTIATE_TEST_SUITE_P (Levels, CalFromLevel,
                          ::testing::Values (CalCase { -3.0, -6.0f, "−6", loudRemark },
                                             CalCase { -30.0, -24.0f, "−24", softRemark },
                                             CalCase { -17.6, -17.5f, "−17,5", {} },
                                             CalCase { -18.1, -18.0f, "−18", {} }),
                          [] (const auto& info)
                          { return "Music" + std::to_string (static_cast<int> (std::round (-10.0 * info.param.musicDb))) + "TenthsDbDown"; });

// ---- sidechain filter from the bass share ---------------------------------------------

TEST (GlueAnalysis, BassHeavyMusicGetsTheHigherSidechainFilter)
{
    // Both signals are made with the same arguments, so the choice of filter has to come from
    // their content. The setting is an index: 3 reads as 90 Hz and 2 as 60 Hz.
    const Resultat bass = analyse (testmusic::bassHeavy (-16.0, 2.5, 2));
    const Resultat chord = analyse (testmusic::chord (-16.0, 2.5, 2));

    EXPECT_FLOAT_EQ (valueOf (bass, "schpf"), 3.0f);
    EXPECT_TRUE (bass.summary.contains ("SC HPF 90 Hz,")) << bass.summary;
    EXPECT_FLOAT_EQ (valueOf (chord, "schpf"), 2.0f);
    EXPECT_TRUE (chord.summary.contains ("SC HPF 60 Hz,")) << chord.summary;
}

// ---- COMPRESS -------------------------------------------------------------------------

TEST (GlueAnalysis, MusicAlreadyCompressedAtZeroGetsCompressZero)
{
    // A mix bus running 16 dB over full scale, far above the highest CAL: even the
    // highest threshold takes off more than 2 dB.
    ParameterSnapshot clean;
    clean.drive = 0.0f;
    const Resultat r = analyse (testmusic::chord (16.0, 2.5, 1), clean);

    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    EXPECT_FLOAT_EQ (valueOf (r, "compress"), 0.0f);
    // The text is matched only up to the tilde, because the reduction that follows is measured and
    // not fixed by this test.
    EXPECT_TRUE (r.summary.contains (utf8 ("COMPRESS 0,0 → ~"))) << r.summary;
    EXPECT_FALSE (r.summary.contains (maxRemark));
}

TEST (GlueAnalysis, MusicTooQuietForTwoDecibelsGetsCompressTenWithTheRemark)
{
    // At -50 dB the music is still above the level treated as nothing heard, so settings are
    // produced, but both CAL and COMPRESS end at their limits.
    const Resultat r = analyse (testmusic::chord (-50.0, 2.5, 1));

    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    EXPECT_FLOAT_EQ (valueOf (r, "compress"), 10.0f);
    EXPECT_FLOAT_EQ (valueOf (r, "cal"), -24.0f);
    // Also fixes the order of the two remarks: CAL first, then COMPRESS.
    EXPECT_TRUE (r.summary.endsWith (softRemark + maxRemark)) << r.summary;
}

TEST (GlueAnalysis, BisectedCompressLandsNearTwoDecibelsAndMakeUpRestoresTheLevel)
{
    const auto music = testmusic::riff (-18.0, 3.0, 2);
    const Resultat r = analyse (music);
    ASSERT_TRUE (r.error.isEmpty()) << r.error;

    const float compress = valueOf (r, "compress");
    // A value strictly inside the range shows that the search settled on a point of its own and
    // did not stop at either end.
    EXPECT_GT (compress, 0.0f);
    EXPECT_LT (compress, 10.0f);

    // The final probe, run again independently: about 2 dB of mean reduction, as the summary says.
    ParameterSnapshot probe;
    // These must match what the analysis decided, or the check would measure another setup.
    // Make-up stays at 0 so that the level drop is seen uncorrected.
    probe.cal = valueOf (r, "cal");
    probe.compress = compress;
    probe.timing = 4;
    probe.ratio = 0;
    probe.schpf = static_cast<int32_t> (valueOf (r, "schpf"));
    probe.makeup = 0.0f;
    const ProbeResult check = runProbe (music, testmusic::kRate, probe);
    EXPECT_NEAR (check.meanGainReductionDb, 2.0, 0.3);
    EXPECT_TRUE (r.summary.contains (utf8 ("→ ~") + numtext::fixed (check.meanGainReductionDb, 1) + utf8 (" dB de réduction")))
        << r.summary;
    // Make-up is the measured drop rounded to 0.1 dB: a drop of 2.34 dB gives 2.3.
    EXPECT_FLOAT_EQ (valueOf (r, "makeup"), static_cast<float> (std::round (check.levelDropDb * 10.0) / 10.0));

    // Applied to a real processor, the compressed music comes out as loud as it went in.
    VeskProcessor processor;
    processor.prepareToPlay (testmusic::kRate, 512);
    applySettings (processor.valueTree, r.settings);
    // The processor overwrites its buffer, so it gets a copy and the original stays for the
    // comparison of levels.
    juce::AudioBuffer<float> output (music);
    juce::MidiBuffer midi;
    for (int p = 0; p < output.getNumSamples(); p += 512)
    {
        // The last block is cut to the samples that remain, so the block never reaches past the
        // buffer's end.
        const int k = std::min (512, output.getNumSamples() - p);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, p, k);
        processor.processBlock (block, midi);
    }
    const int settled = static_cast<int> (testmusic::kRate);
    EXPECT_NEAR (testmusic::rmsDb (output, settled), testmusic::rmsDb (music, settled), 0.15);
}

// ---- the nine settings ----------------------------------------------------------------

TEST (GlueAnalysis, WritesTheNineSettingsInOrderOnTheirGrids)
{
    const Resultat r = analyse (testmusic::riff (-14.0, 2.5, 1));
    ASSERT_TRUE (r.error.isEmpty()) << r.error;

    const char* order[] = { "cal", "compress", "timing", "ratio", "schpf", "makeup", "agc", "meter", "bypass" };
    // Must stop the test on a wrong count, because the loop below indexes nine entries.
    ASSERT_EQ (r.settings.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ (r.settings[i].first, order[i]);

    EXPECT_TRUE (onGrid (valueOf (r, "cal"), 0.5));
    EXPECT_TRUE (onGrid (valueOf (r, "compress"), 0.1));
    EXPECT_TRUE (onGrid (valueOf (r, "makeup"), 0.1));
    // Indices start at 0 while the text counts from 1, so timing 4 is shown as TIMING 5; ratio 0
    // is shown as VARI.
    EXPECT_FLOAT_EQ (valueOf (r, "timing"), 4.0f);
    EXPECT_FLOAT_EQ (valueOf (r, "ratio"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (r, "agc"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (r, "meter"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (r, "bypass"), 0.0f);
    EXPECT_TRUE (r.summary.contains (utf8 (" dB de réduction, TIMING 5, VARI, SC HPF ")));
    EXPECT_TRUE (r.summary.contains (utf8 (" dB (même volume)")));
}

// ---- nothing to work with -------------------------------------------------------------

TEST (GlueAnalysis, MusicBelowMinusSixtyIsNothingHeard)
{
    // Pure zeros have no finite level in decibels, so they are tested beside music that is merely
    // too quiet.
    juce::AudioBuffer<float> zeros (2, 120000);
    zeros.clear();
    for (const auto& audio : { testmusic::chord (-65.0, 2.5, 2), zeros })
    {
        const Resultat r = analyse (audio);
        EXPECT_EQ (r.error, nothingHeard);
        EXPECT_TRUE (r.settings.empty());
        EXPECT_TRUE (r.summary.isEmpty());
    }
}

TEST (GlueAnalysis, ProbeOnLessThanHalfASecondUsesNoWindow)
{
    EXPECT_EQ (runProbe (testmusic::chord (-18.0, 0.45, 2), testmusic::kRate, {}).windowsUsed, 0);
    EXPECT_GT (runProbe (testmusic::chord (-18.0, 1.0, 2), testmusic::kRate, {}).windowsUsed, 0);
}

// Regression: a NaN or infinity from the host used to reach the sums and could make CAL,
// COMPRESS or MAKE-UP non-finite. They count as silence, as in the engine.
TEST (GlueAnalysis, NonFiniteSamplesCountAsSilence)
{
    auto music = testmusic::riff (-18.0, 2.5, 2);
    // Has to run before the loop below, which spoils the same buffer in place.
    const Resultat clean = analyse (music);

    const float inf = std::numeric_limits<float>::infinity();
    // One sample in 997 is hit on each channel: NaN on the left, alternating infinities on the
    // right. Silencing so few lowers the level by only some thousandths of a decibel, so CAL must
    // not move, while COMPRESS and MAKE-UP may shift by two steps of 0.1.
    for (int i = 0; i < music.getNumSamples(); i += 997)
    {
        music.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
        music.setSample (1, i, (i / 997) % 2 == 0 ? inf : -inf);
    }
    const Resultat r = analyse (music);

    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    for (const auto& [id, value] : r.settings)
        EXPECT_TRUE (std::isfinite (value)) << id;
    EXPECT_FLOAT_EQ (valueOf (r, "cal"), valueOf (clean, "cal"));
    EXPECT_NEAR (valueOf (r, "compress"), valueOf (clean, "compress"), 0.21);
    EXPECT_NEAR (valueOf (r, "makeup"), valueOf (clean, "makeup"), 0.21);
}

// ---- the summary ----------------------------------------------------------------------

struct SummaryCase
{
    // Filled by position, so the order of the fields matters: music level, CAL, COMPRESS,
    // reduction, filter index, make-up.
    Decision decision;
    const char* expected;
};

class GlueSummary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P (GlueSummary, ReadsAsWritten)
{
    EXPECT_EQ (summaryText (GetParam().decision), utf8 (GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P (
    Texts, GlueSummary,
    ::testing::Values (
        SummaryCase { { -18.2, -18.0, 3.4, 2.0, 2, 2.3 },
                      "Glue : CAL −18 dBFS (ta musique à 0 VU), COMPRESS 3,4 → ~2,0 dB de réduction, TIMING 5, VARI, SC HPF 60 Hz, MAKE-UP +2,3 dB (même volume)" },
        SummaryCase { { -17.4, -17.5, 0.0, 2.64, 3, -1.5 },
                      "Glue : CAL −17,5 dBFS (ta musique à 0 VU), COMPRESS 0,0 → ~2,6 dB de réduction, TIMING 5, VARI, SC HPF 90 Hz, MAKE-UP −1,5 dB (même volume)" },
        SummaryCase { { -5.7, -6.0, 4.0, 2.0, 2, -0.04 },
                      "Glue : CAL −6 dBFS (ta musique à 0 VU), COMPRESS 4,0 → ~2,0 dB de réduction, TIMING 5, VARI, SC HPF 60 Hz, MAKE-UP 0,0 dB (même volume) (musique très forte : CAL au maximum)" },
        SummaryCase { { -5.75, -6.0, 4.0, 2.0, 2, 0.0 },
                      "Glue : CAL −6 dBFS (ta musique à 0 VU), COMPRESS 4,0 → ~2,0 dB de réduction, TIMING 5, VARI, SC HPF 60 Hz, MAKE-UP 0,0 dB (même volume)" },
        SummaryCase { { -40.0, -24.0, 10.0, 0.3, 2, 0.1 },
                      "Glue : CAL −24 dBFS (ta musique à 0 VU), COMPRESS 10,0 → ~0,3 dB de réduction, TIMING 5, VARI, SC HPF 60 Hz, MAKE-UP +0,1 dB (même volume) (musique très douce : CAL au minimum) (COMPRESS au maximum : pas plus de réduction possible)" },
        SummaryCase { { -20.0, -20.0, 10.0, 1.6, 2, 1.0 },
                      "Glue : CAL −20 dBFS (ta musique à 0 VU), COMPRESS 10,0 → ~1,6 dB de réduction, TIMING 5, VARI, SC HPF 60 Hz, MAKE-UP +1,0 dB (même volume)" },
        SummaryCase { { -20.0, -20.0, 9.9, 0.5, 2, 1.0 },
                      "Glue : CAL −20 dBFS (ta musique à 0 VU), COMPRESS 9,9 → ~0,5 dB de réduction, TIMING 5, VARI, SC HPF 60 Hz, MAKE-UP +1,0 dB (même volume)" }));
