#include "GlueHarness.h"
#include "TestMusic.h"
#include "VeskProcessor.h"
#include <gtest/gtest.h>
#include <map>
#include <memory>

using corvale::autoreglage::Auto;
using corvale::autoreglage::SettingsList;

namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

const char* const glueIds[] = { "cal", "compress", "timing", "ratio", "schpf", "makeup", "agc", "meter", "bypass" };

// Every parameter event the host would see, as "begin:id", "set:id" and "end:id".
struct HostLog : juce::AudioProcessorListener
{
    juce::StringArray events;

    static juce::String idOf (juce::AudioProcessor* p, int index)
    {
        return dynamic_cast<juce::AudioProcessorParameterWithID*> (p->getParameters()[index])->paramID;
    }
    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float) override { events.add ("set:" + idOf (p, index)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override { events.add ("begin:" + idOf (p, index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override { events.add ("end:" + idOf (p, index)); }
};

// The processor as a host runs it, and the glue as its button drives it.
struct GlueSession : ::testing::Test
{
    std::unique_ptr<VeskProcessor> processor = std::make_unique<VeskProcessor>();
    Auto& glue = processor->glue;
    GlueClock clock;
    juce::MidiBuffer midi;

    void SetUp() override { clock.attach (glue); }

    void click()   // what the button does on a click, whatever the state
    {
        glue.valueTree = &processor->valueTree;
        switch (glue.state.load())
        {
            case Auto::Idle:
            case Auto::Failed: glue.start(); break;
            case Auto::Listening: glue.stop(); break;
            case Auto::Applied: glue.restore(); break;
            default: break;
        }
    }

    void play (const juce::AudioBuffer<float>& music, int blockSize = 512)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        for (int p = 0; p < music.getNumSamples(); p += blockSize)
        {
            const int k = std::min (blockSize, music.getNumSamples() - p);
            block.setSize (2, k, false, false, true);
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, music, std::min (c, music.getNumChannels() - 1), p, k);
            processor->processBlock (block, midi);
        }
    }

    static juce::AudioBuffer<float> silence (double seconds)   // a stopped transport
    {
        juce::AudioBuffer<float> zeros (2, static_cast<int> (seconds * 48000.0));
        zeros.clear();
        return zeros;
    }

    float valueOf (const char* id) const
    {
        auto* p = processor->valueTree.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    void set (const char* id, float value)
    {
        auto* p = processor->valueTree.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
};
} // namespace

TEST_F (GlueSession, StartBeforeTheHostPreparedFails)
{
    click();
    EXPECT_EQ (glue.state.load(), Auto::Failed);
    EXPECT_EQ (glue.getStatus(), utf8 ("Auto : le plugin n'est pas encore prêt : relance la lecture."));
}

TEST_F (GlueSession, TwentyFiveSecondsOfSilenceHearNothing)
{
    processor->prepareToPlay (48000.0, 512);
    click();
    play (silence (1.0));

    clock.runUntil (glue, 24900.0);
    EXPECT_EQ (glue.state.load(), Auto::Listening);
    clock.runUntil (glue, 25000.0);
    EXPECT_EQ (glue.state.load(), Auto::Failed);
    EXPECT_EQ (glue.getStatus(),
               utf8 ("Auto : je n'ai rien entendu : lance la lecture d'un passage où ta piste joue, puis clique sur Auto."));
}

struct AmountCase
{
    double seconds;
    int finalState;
};

class GlueSoundAmount : public GlueSession, public ::testing::WithParamInterface<AmountCase> {};

TEST_P (GlueSoundAmount, TwoSecondsOfSoundAreTheMinimum)
{
    processor->prepareToPlay (48000.0, 512);
    click();
    play (testmusic::riff (-16.0, GetParam().seconds, 2));
    play (silence (1.0));   // then the user stops the transport

    clock.runUntil (glue, 25000.0);
    waitWhileComputing (glue);
    EXPECT_EQ (glue.state.load(), GetParam().finalState) << glue.getStatus();
}

INSTANTIATE_TEST_SUITE_P (Seconds, GlueSoundAmount,
                          ::testing::Values (AmountCase { 3.0, Auto::Applied }, AmountCase { 1.5, Auto::Failed }),
                          [] (const auto& info) { return info.param.seconds < 2.0 ? "OneAndAHalf" : "Three"; });

TEST_F (GlueSession, ApplyThenRestoreBringsAllNineBack)
{
    processor->prepareToPlay (48000.0, 512);
    const std::map<juce::String, float> before {
        { "cal", -10.0f }, { "compress", 5.0f }, { "timing", 2.0f }, { "ratio", 3.0f }, { "schpf", 5.0f },
        { "makeup", 4.0f }, { "agc", 1.0f }, { "meter", 2.0f }, { "bypass", 1.0f },
    };
    for (const auto& [id, value] : before)
        set (id.toRawUTF8(), value);

    HostLog host;
    processor->addListener (&host);
    click();
    play (testmusic::riff (-16.0, 6.5, 2));
    clock.runUntil (glue, 100.0);
    waitWhileComputing (glue);
    ASSERT_EQ (glue.state.load(), Auto::Applied) << glue.getStatus();

    // Applied as nine separate edits, each inside its own gesture.
    juce::StringArray expected;
    for (const char* id : glueIds)
        expected.addArray (juce::StringArray { juce::String ("begin:") + id, juce::String ("set:") + id, juce::String ("end:") + id });
    EXPECT_EQ (host.events, expected);

    const SettingsList applied = { { "timing", 4.0f }, { "ratio", 0.0f }, { "agc", 0.0f }, { "meter", 0.0f }, { "bypass", 0.0f } };
    for (const auto& [id, value] : applied)
        EXPECT_EQ (valueOf (id.toRawUTF8()), value) << id;
    EXPECT_NE (valueOf ("cal"), -10.0f);
    EXPECT_TRUE (glue.getStatus().startsWith ("Glue : CAL ")) << glue.getStatus();
    EXPECT_FALSE (glue.isTimerRunning());

    // The user moves one of the nine and one other control before undoing.
    set ("compress", 8.0f);
    set ("drive", 7.0f);
    host.events.clear();
    click();

    for (const auto& [id, value] : before)
        EXPECT_FLOAT_EQ (valueOf (id.toRawUTF8()), value) << id;
    EXPECT_FLOAT_EQ (valueOf ("drive"), 7.0f);
    EXPECT_EQ (host.events, expected);
    EXPECT_EQ (glue.state.load(), Auto::Idle);
    EXPECT_EQ (glue.getStatus(), utf8 ("Réglages d'avant l'Auto remis."));
    EXPECT_TRUE (glue.previousSettings.empty());
    processor->removeListener (&host);
}

TEST_F (GlueSession, DestroyingTheProcessorWhileComputingWaitsForTheWorker)
{
    auto finished = std::make_shared<std::atomic<bool>> (false);
    auto analysis = glue.analyse;
    glue.analyse = [analysis, finished] (const juce::AudioBuffer<float>& audio, double rate)
    {
        auto r = analysis (audio, rate);
        finished->store (true);
        return r;
    };

    processor->prepareToPlay (48000.0, 512);
    click();
    play (testmusic::riff (-16.0, 6.0, 2));
    clock.runUntil (glue, 100.0);
    ASSERT_EQ (glue.state.load(), Auto::Computing);

    processor.reset();

    EXPECT_TRUE (finished->load());
    EXPECT_EQ (finished.use_count(), 1);   // the worker and its analysis are gone with it
}

// A host that hears of settings only through an open window (LV2): with none open, the glue
// keeps its decision and changes nothing; the first tick with a window applies it.
TEST_F (GlueSession, WithoutAWayToTheHostTheDecisionWaitsForIt)
{
    processor->prepareToPlay (48000.0, 512);
    bool windowOpen = false;
    glue.hostHearsSettings = [&] { return windowOpen; };
    HostLog host;
    processor->addListener (&host);
    click();
    play (testmusic::riff (-16.0, 6.5, 2));
    clock.runUntil (glue, 100.0);
    ASSERT_EQ (glue.state.load(), Auto::Computing);
    for (int tick = 0; tick < 5000 && glue.getStatus().isEmpty(); ++tick)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        glue.timerCallback();
    }
    EXPECT_EQ (glue.getStatus(), utf8 ("Auto : réglages prêts, appliqués dès que la fenêtre de Vesk s'ouvre…"));
    clock.runUntil (glue, 60000.0);   // however long the window stays closed
    EXPECT_EQ (glue.state.load(), Auto::Computing);
    EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (" ");
    EXPECT_TRUE (glue.isTimerRunning());

    windowOpen = true;
    glue.timerCallback();
    EXPECT_EQ (glue.state.load(), Auto::Applied);
    EXPECT_EQ (host.events.size(), 3 * (int) std::size (glueIds));
    EXPECT_TRUE (glue.getStatus().startsWith ("Glue : CAL ")) << glue.getStatus();
    processor->removeListener (&host);
}
