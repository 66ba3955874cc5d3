#include "HostedVesk.h"
#include <gtest/gtest.h>
#include <thread>

// Two instances of the real Vesk.vst3 processing 512-sample stereo blocks side by side on
// two threads, as a host with parallel tracks runs them, one at defaults and one with every
// stage on, with the host automating parameters, then torn down.
TEST (HostedStress, TwoInstancesProcessInParallelThenCloseCleanly)
{
    auto a = hosted::load (48000.0, 512), b = hosted::load (48000.0, 512);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    const std::pair<int, float> everyStage[] = { { 0, 0.5f }, { 10, 1.0f }, { 9, 1.0f }, { 12, 1.0f }, { 11, 1.0f },
                                                 { 7, 1.0f }, { 8, 1.0f }, { 17, 1.0f }, { 13, 0.5f }, { 3, 1.0f } };
    for (auto [index, value] : everyStage)
        b->getParameters()[index]->setValueNotifyingHost (value);

    std::atomic<bool> finite { true };
    auto play = [&finite] (juce::AudioPluginInstance& p, unsigned seed) {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random ((juce::int64) seed);
        for (int block = 0; block < 4000; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            if (block % 50 == 0)
                p.getParameters()[1]->setValueNotifyingHost (random.nextFloat());
            p.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        finite = false;
        }
    };
    std::thread first ([&] { play (*a, 1); });
    std::thread second ([&] { play (*b, 2); });
    first.join();
    second.join();
    EXPECT_TRUE (finite.load());
    a->releaseResources();
    b->releaseResources();
    a.reset();
    b.reset();
}
