#pragma once
#include <atomic>

// Counts what the audio thread must never do — allocate, lock, make a system call — by
// interposing the C library's entry points in this test program. Counting is active only
// on a thread inside a ScopedAudioCall, i.e. around processBlock.
namespace audioguard
{
struct Counts
{
    long allocations = 0, locks = 0, systemCalls = 0;
    long total() const { return allocations + locks + systemCalls; }
};

Counts counts();
void resetCounts();

struct ScopedAudioCall
{
    ScopedAudioCall();
    ~ScopedAudioCall();
};
}
