// processBlock runs on the host's audio thread: it must never allocate or take a lock,
// whatever the block size, the channel count or the parameter changes between blocks.
#include "AllocationCounter.h"
#include "VeskUnderTest.h"
#include <gtest/gtest.h>
#include <mutex>

using Kind = VeskUnderTest::Kind;

namespace
{
int* volatile escape = nullptr;   // keeps the compiler from eliding the allocation
}

TEST (RealTimeSafety, CounterSeesAllocationsAndLocks)
{
    long allocations = 0, deallocations = 0, locks = 0;
    {
        ScopedAllocationCount count;
        escape = new int (3);
        delete escape;
        std::mutex m;
        m.lock();
        m.unlock();
        allocations = count.allocations();
        deallocations = count.deallocations();
        locks = count.locks();
    }
    EXPECT_EQ (allocations, 1);
    EXPECT_EQ (deallocations, 1);
    EXPECT_EQ (locks, 1);
}

TEST (RealTimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
    for (int channels : { 1, 2 })
        for (int blockSize : { 1, 31, 32, 33, 256, 1024 })
        {
            SCOPED_TRACE (juce::String (channels) + " channel(s), blocks of " + juce::String (blockSize));
            VeskUnderTest vesk (Kind::direct, channels, 48000.0, blockSize);
            juce::AudioBuffer<float> buffer (channels, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (11);
            long allocations = 0, deallocations = 0, locks = 0;

            for (int b = 0; b < 200; ++b)
            {
                // A parameter moves between most blocks, as host automation does.
                const int index = random.nextInt (vesk::params::count);
                vesk.parameter (index).setValueNotifyingHost (random.nextFloat());
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, random.nextFloat() - 0.5f);

                ScopedAllocationCount count;
                if (b % 7 == 3)
                    vesk.processor().processBlockBypassed (buffer, midi);
                else
                    vesk.processor().processBlock (buffer, midi);
                allocations += count.allocations();
                deallocations += count.deallocations();
                locks += count.locks();
            }
            EXPECT_EQ (allocations, 0);
            EXPECT_EQ (deallocations, 0);
            EXPECT_EQ (locks, 0);
        }
}
