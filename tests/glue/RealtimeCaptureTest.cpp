#include "TestMusic.h"
#include "VeskProcessor.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

// Counting versions of the global allocation functions, armed only on the thread that is
// inside processBlock, so the rest of the program (JUCE's threads, the test framework)
// allocates as it likes.
namespace
{
thread_local bool armed = false;
std::atomic<long> allocations { 0 };
std::atomic<long> releases { 0 };

void* allocate (std::size_t size)
{
    if (armed)
        allocations.fetch_add (1);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (armed)
        allocations.fetch_add (1);
    const auto a = static_cast<std::size_t> (alignment);
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    if (p != nullptr && armed)
        releases.fetch_add (1);
    std::free (p);
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

namespace
{
struct ListeningProcessor : ::testing::Test
{
    VeskProcessor processor;
    juce::MidiBuffer midi;

    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 256);
        processor.glue.valueTree = &processor.valueTree;
        processor.glue.start();
        ASSERT_EQ (processor.glue.state.load(), corvale::autoreglage::Auto::Listening);
    }

    // Eight seconds of music broken by pauses, in host-sized blocks, each block's
    // processBlock call watched on its own.
    void playWatched (const juce::AudioBuffer<float>& music)
    {
        juce::AudioBuffer<float> block (2, 256);
        for (int p = 0; p + 256 <= music.getNumSamples(); p += 256)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, music, c, p, 256);
            if ((p / 256) % 10 == 9)
                block.clear();   // a pause: skipped by the capture

            armed = true;
            processor.processBlock (block, midi);
            armed = false;
        }
    }
};
} // namespace

TEST_F (ListeningProcessor, CaptureAllocatesNothingOnTheAudioThread)
{
    const auto music = testmusic::riff (-16.0, 8.0, 2);
    armed = true;   // the counters themselves work
    ::operator delete (::operator new (16));
    armed = false;
    ASSERT_EQ (allocations.load(), 1);
    ASSERT_EQ (releases.load(), 1);
    allocations = 0;
    releases = 0;

    playWatched (music);

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (releases.load(), 0);
    // The capture really ran: it filled up, so both the copying and the full-buffer paths were taken.
    EXPECT_EQ (processor.glue.writePosition.load(), processor.glue.captureLength.load());
}

TEST_F (ListeningProcessor, CaptureNeverWaitsForTheGluesLock)
{
    // With the lock held elsewhere for the whole run, a capture that took it would never finish.
    const auto music = testmusic::riff (-16.0, 8.0, 2);
    const std::lock_guard<std::mutex> held (processor.glue.messageLock);
    std::thread audio ([this, &music] { playWatched (music); });
    audio.join();

    EXPECT_EQ (processor.glue.writePosition.load(), processor.glue.captureLength.load());
}
