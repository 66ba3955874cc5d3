// The Windows Vesk.vst3 as a Windows host drives it: at every common sample rate, with blocks of
// every size from 1 to 4096 in one run (hosts vary them from one callback to the next), while
// parameters move between blocks. Its latency is 47, its output stays finite, and while it
// processes its module neither allocates nor frees nor waits, and takes one lock only: the
// callback lock that JUCE's VST3 wrapper takes around each process call (as on Linux,
// tests/realtime), never contended here. ModuleCallCount.h says what is counted.
#include "HostedVesk.h"
#include "ModuleCallCount.h"
#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include <windows.h>

TEST (WindowsHosted, EveryRateAndBlockSizeWithoutAllocationOrLockInTheModule)
{
    // Sizes around the engine's vector widths and oversampling, the usual host sizes, the
    // largest; then as many drawn at random.
    std::vector<int> sizes { 1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 127, 128, 129,
                             256, 441, 480, 511, 512, 513, 1000, 1023, 1024, 1025, 2047, 2048, 2049, 4095, 4096 };
    juce::Random draw (17);
    for (size_t i = 0, n = sizes.size(); i < n; ++i)
        sizes.push_back (1 + draw.nextInt (4096));

    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        SCOPED_TRACE ("at " + juce::String (rate) + " Hz");
        auto vesk = hosted::load (rate, 4096);
        ASSERT_NE (vesk, nullptr);
        vesk->prepareToPlay (rate, 4096);
        EXPECT_EQ (vesk->getLatencySamples(), 47);
        auto* module = GetModuleHandleW (L"Vesk.vst3");
        ASSERT_NE (module, nullptr);

        juce::AudioBuffer<float> buffer (2, 4096);
        juce::MidiBuffer midi;
        juce::Random random (3);
        long allocations = 0, frees = 0, locks = 0, waits = 0, calls = 0;
        std::set<const void*> lockAddresses;
        int countedImports = 0;
        bool finite = true;
        for (int round = 0; round < 2; ++round)
            for (int n : sizes)
            {
                if (random.nextInt (4) == 0)
                    vesk->getParameters()[random.nextInt (vesk->getParameters().size())]->setValueNotifyingHost (random.nextFloat());
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        block.setSample (c, i, 0.5f * (random.nextFloat() - 0.5f));
                {
                    ScopedModuleCallCount count (module);
                    vesk->processBlock (block, midi);
                    ++calls;
                    allocations += count.allocations();
                    frees += count.frees();
                    locks += count.locks();
                    waits += count.waits();
                    for (int i = 0; i < count.distinctLocks(); ++i)
                        lockAddresses.insert (count.lock (i));
                    countedImports = count.countedImports();
                }
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        finite = finite && std::isfinite (block.getSample (c, i));
            }
        EXPECT_GT (countedImports, 0) << "no import of the module was counted";
        EXPECT_TRUE (finite);
        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (frees, 0);
        EXPECT_EQ (waits, 0);
        EXPECT_EQ (locks, calls) << "the callback lock once per process call, and no other";
        EXPECT_EQ (lockAddresses.size(), 1u) << "one lock, the same every call";
        vesk->releaseResources();
    }
}

// The count sees what the module does outside processing: loading and preparing allocate.
TEST (WindowsHosted, TheModuleCountSeesAllocations)
{
    auto vesk = hosted::load (48000.0, 512);
    ASSERT_NE (vesk, nullptr);
    ScopedModuleCallCount count (GetModuleHandleW (L"Vesk.vst3"));
    vesk->prepareToPlay (96000.0, 2048);
    EXPECT_GT (count.allocations(), 0);
    vesk->releaseResources();
}
