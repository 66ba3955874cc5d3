#pragma once
#include <atomic>
#include <cstdint>
#include <string>

// Counts what the audio thread must never do — allocate, free, lock, wait, make a system
// call — by interposing the C library's entry points in this test program (which exports
// them, so a plug-in module loaded into it calls them too). Counting is active only on a
// thread inside a ScopedAudioCall, i.e. around the host's process call.
//
// By default every such call counts. After onlyCallsFrom (module), a call counts only when
// code inside that loaded module is on the calling stack: what the plug-in does, including
// the format wrapper and the library code it calls, but not the host's own work around it.
namespace audioguard
{
struct Counts
{
    long allocations = 0, locks = 0, systemCalls = 0;
    long total() const { return allocations + locks + systemCalls; }
};

Counts counts();
void resetCounts();

// Every mutex locked in counted code: how often, and how often the audio thread found it
// held by another thread and had to wait (with the longest such wait).
struct LockRecord
{
    const void* mutex = nullptr;
    long taken = 0, waits = 0;
    std::int64_t longestWaitNs = 0;
};
constexpr int maxLockRecords = 64;
// Copies out up to maxLockRecords records; returns how many there are.
int lockRecords (LockRecord* out);

// Where the first counted allocation or system call came from: up to maxFrames return
// addresses, innermost first; returns how many.
constexpr int maxFrames = 32;
int firstEventStack (std::uintptr_t* out);
// The same stack as text, a frame a line: module, offset in hex (for addr2line), symbol.
std::string describeFirstEventStack();

// Restricts counting to calls with a frame inside the loaded shared object whose path
// contains fileNameFragment; false when no such object is loaded.
bool onlyCallsFrom (const char* fileNameFragment);
void countEveryCall();

struct ScopedAudioCall
{
    ScopedAudioCall();
    ~ScopedAudioCall();
};
}
