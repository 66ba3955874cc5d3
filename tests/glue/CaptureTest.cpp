#include "GlueHarness.h"
#include "TestMusic.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using corvale::autoreglage::Auto;
using corvale::autoreglage::Resultat;

namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// A glue alone, with an analysis that keeps what it was given.
struct CaptureFixture : ::testing::Test
{
    Auto glue;
    GlueClock clock;
    juce::AudioBuffer<float> analysed;
    double analysedRate = 0.0;
    Resultat answer { {}, "fait", {} };

    void SetUp() override
    {
        clock.attach (glue);
        glue.analyse = [this] (const juce::AudioBuffer<float>& audio, double rate)
        {
            analysed.makeCopyOf (audio);
            analysedRate = rate;
            return answer;
        };
    }

    void feed (const juce::AudioBuffer<float>& audio, int blockSize = 480, bool markedSilent = false)
    {
        for (int p = 0; p < audio.getNumSamples(); p += blockSize)
        {
            const float* channels[2] = { audio.getReadPointer (0, p), audio.getReadPointer (audio.getNumChannels() - 1, p) };
            glue.captureBlock (channels, audio.getNumChannels(), std::min (blockSize, audio.getNumSamples() - p), markedSilent);
        }
    }

    void listenToTheEnd()
    {
        clock.runUntil (glue, 25000.0);
        waitWhileComputing (glue);
    }
};

juce::AudioBuffer<float> silence (double seconds, int channels = 2)
{
    juce::AudioBuffer<float> audio (channels, static_cast<int> (seconds * testmusic::kRate));
    audio.clear();
    return audio;
}

bool sameSamples (const juce::AudioBuffer<float>& a, int channelA, int fromA,
                  const juce::AudioBuffer<float>& b, int channelB, int count)
{
    for (int i = 0; i < count; ++i)
        if (a.getSample (channelA, fromA + i) != b.getSample (channelB, i))
            return false;
    return true;
}
} // namespace

struct NotReadyCase
{
    bool prepared;
    bool hasAnalysis;
};

class GlueNotReady : public CaptureFixture, public ::testing::WithParamInterface<NotReadyCase> {};

TEST_P (GlueNotReady, StartFailsWithTheReason)
{
    if (GetParam().prepared)
        glue.prepareCapture (testmusic::kRate, 2);
    if (! GetParam().hasAnalysis)
        glue.analyse = nullptr;

    glue.start();

    EXPECT_EQ (glue.state.load(), Auto::Failed);
    EXPECT_EQ (glue.getStatus(), utf8 ("Auto : le plugin n'est pas encore prêt : relance la lecture."));
    EXPECT_FALSE (glue.isTimerRunning());
}

INSTANTIATE_TEST_SUITE_P (Cases, GlueNotReady, ::testing::Values (NotReadyCase { false, true }, NotReadyCase { true, false }),
                          [] (const auto& info) { return info.param.prepared ? "NoAnalysis" : "NeverPrepared"; });

TEST_F (CaptureFixture, HoldsSixSecondsAtTheHostRateWithOneOrTwoChannels)
{
    struct { double rate; int inputs; int length; int channels; } cases[] = {
        { 44100.0, 2, 264600, 2 }, { 48000.0, 1, 288000, 1 }, { 96000.0, 6, 576000, 2 }, { 44100.5, 2, 264603, 2 },
    };
    for (const auto& c : cases)
    {
        glue.prepareCapture (c.rate, c.inputs);
        EXPECT_EQ (glue.captureLength.load(), c.length) << c.rate;
        EXPECT_EQ (glue.captureChannels.load(), c.channels) << c.rate;
    }
}

TEST_F (CaptureFixture, PausesQuietPassagesAndSilentBlocksAreNotCaptured)
{
    glue.prepareCapture (testmusic::kRate, 2);
    glue.start();
    const auto first = testmusic::riff (-18.0, 1.0, 2);
    const auto second = testmusic::chord (-20.0, 1.0, 2);

    feed (silence (1.0));
    feed (first);
    feed (testmusic::chord (-75.0, 1.0, 2));   // peaks below −60 dBFS
    feed (testmusic::chord (-20.0, 1.0, 2), 480, true);   // the host marked the block silent
    feed (second);
    EXPECT_EQ (glue.writePosition.load(), 96000);

    listenToTheEnd();
    ASSERT_EQ (glue.state.load(), Auto::Applied);
    ASSERT_EQ (analysed.getNumSamples(), 96000);
    EXPECT_EQ (analysedRate, testmusic::kRate);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_TRUE (sameSamples (analysed, c, 0, first, c, 48000));
        EXPECT_TRUE (sameSamples (analysed, c, 48000, second, c, 48000));
    }
}

TEST_F (CaptureFixture, MonoAndStereoCaptures)
{
    const auto stereo = testmusic::riff (-18.0, 3.0, 2);
    juce::AudioBuffer<float> mono (1, stereo.getNumSamples());
    mono.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples());

    // A mono track captures its one channel; a stereo capture fed mono blocks doubles it.
    struct { int inputs; const juce::AudioBuffer<float>* source; int channels; } cases[] = {
        { 1, &mono, 1 }, { 2, &stereo, 2 }, { 2, &mono, 2 }, { 1, &stereo, 1 },
    };
    for (const auto& c : cases)
    {
        glue.prepareCapture (testmusic::kRate, c.inputs);
        glue.start();
        feed (*c.source);
        listenToTheEnd();
        ASSERT_EQ (analysed.getNumChannels(), c.channels);
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_TRUE (sameSamples (analysed, ch, 0, *c.source, std::min (ch, c.source->getNumChannels() - 1),
                                      c.source->getNumSamples()));
        clock.ms = 0.0;
    }
}

TEST_F (CaptureFixture, SixSecondsEndListeningAtTheNextTick)
{
    glue.prepareCapture (testmusic::kRate, 2);
    glue.start();
    feed (testmusic::chord (-18.0, 7.0, 2));
    EXPECT_EQ (glue.writePosition.load(), 288000);

    clock.runUntil (glue, 100.0);
    EXPECT_NE (glue.state.load(), Auto::Listening);
    waitWhileComputing (glue);
    EXPECT_EQ (analysed.getNumSamples(), 288000);
    EXPECT_EQ (glue.getStatus(), "fait");
}

TEST_F (CaptureFixture, PrepareWithTheSameLayoutKeepsTheCaptureAndANewRateRestartsIt)
{
    glue.prepareCapture (testmusic::kRate, 2);
    glue.start();
    feed (testmusic::chord (-18.0, 1.0, 2));
    glue.prepareCapture (testmusic::kRate, 2);
    feed (testmusic::chord (-18.0, 1.0, 2));
    EXPECT_EQ (glue.writePosition.load(), 96000);

    glue.prepareCapture (44100.0, 2);
    EXPECT_EQ (glue.writePosition.load(), 0);
    feed (testmusic::chord (-18.0, 3.0, 2, 44100.0));
    EXPECT_EQ (glue.writePosition.load(), 0);

    listenToTheEnd();
    EXPECT_EQ (glue.state.load(), Auto::Failed);
}

TEST_F (CaptureFixture, StopEndsListening)
{
    glue.prepareCapture (testmusic::kRate, 2);
    glue.start();
    feed (testmusic::chord (-18.0, 1.0, 2));
    glue.stop();
    feed (testmusic::chord (-18.0, 1.0, 2));

    EXPECT_EQ (glue.state.load(), Auto::Idle);
    EXPECT_EQ (glue.getStatus(), utf8 ("Auto arrêté."));
    EXPECT_EQ (glue.writePosition.load(), 48000);
    EXPECT_FALSE (glue.isTimerRunning());
}

struct ReportCase
{
    bool throws;
    const char* error;
    const char* status;
};

class GlueReports : public CaptureFixture, public ::testing::WithParamInterface<ReportCase> {};

TEST_P (GlueReports, AnalysisFailuresBecomeTheStatus)
{
    const auto c = GetParam();
    glue.analyse = [c] (const juce::AudioBuffer<float>&, double) -> Resultat
    {
        if (c.throws)
            throw std::runtime_error ("boom");
        return { {}, {}, juce::String::fromUTF8 (c.error) };
    };
    glue.prepareCapture (testmusic::kRate, 2);
    glue.start();
    feed (testmusic::chord (-18.0, 6.0, 2));
    listenToTheEnd();

    EXPECT_EQ (glue.state.load(), Auto::Failed);
    EXPECT_EQ (glue.getStatus(), utf8 (c.status));
    EXPECT_FALSE (glue.isTimerRunning());

    // And it starts again from nothing.
    glue.start();
    EXPECT_EQ (glue.state.load(), Auto::Listening);
    EXPECT_EQ (glue.writePosition.load(), 0);
    EXPECT_TRUE (glue.getStatus().isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Cases, GlueReports,
                          ::testing::Values (ReportCase { true, "", "Auto : le calcul a échoué." },
                                             ReportCase { false, "rien à faire", "Auto : rien à faire." }),
                          [] (const auto& info) { return info.param.throws ? "Thrown" : "Reported"; });

// Regression: the capture copied the host's samples as they came, so a NaN or infinity
// reached the analysis. They are silence now, for the peak test and in the copy.
TEST_F (CaptureFixture, NonFiniteSamplesAreCapturedAsSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    glue.prepareCapture (testmusic::kRate, 2);
    glue.start();

    juce::AudioBuffer<float> garbage (2, 48000);
    for (int i = 0; i < garbage.getNumSamples(); ++i)
    {
        garbage.setSample (0, i, i % 2 == 0 ? nan : inf);
        garbage.setSample (1, i, i % 3 == 0 ? -inf : 0.0f);
    }
    feed (garbage);
    EXPECT_EQ (glue.writePosition.load(), 0);   // no real sound in it

    auto music = testmusic::riff (-18.0, 3.0, 2);
    for (int i = 5; i < music.getNumSamples(); i += 1000)
    {
        music.setSample (0, i, nan);
        music.setSample (1, i, i % 2000 == 5 ? inf : -inf);
    }
    feed (music);
    listenToTheEnd();

    ASSERT_EQ (analysed.getNumSamples(), music.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < music.getNumSamples(); ++i)
        {
            const float expected = std::isfinite (music.getSample (c, i)) ? music.getSample (c, i) : 0.0f;
            ASSERT_EQ (analysed.getSample (c, i), expected) << c << " " << i;
        }
}
