#include "ModuleCallCount.h"
#include "ImportHooks.h"
#include <atomic>
#include <cstdlib>
#include <malloc.h>

namespace
{
// The counting thread by its id (MinGW's thread-local storage takes a lock of its own).
std::atomic<DWORD> countingThread { 0 };
long allocationCount = 0, freeCount = 0, lockCount = 0, waitCount = 0;
// The distinct locks taken (the first few), by address.
constexpr int maxLocks = 8;
const void* lockAddresses[maxLocks] {};
int distinctLockCount = 0;

bool counting() noexcept
{
    const auto thread = countingThread.load (std::memory_order_relaxed);
    return thread != 0 && thread == GetCurrentThreadId();
}
template <typename T> T counted (long& count, T result) noexcept
{
    if (counting())
        ++count;
    return result;
}
void count (long& c) noexcept
{
    if (counting())
        ++c;
}
void countLock (const void* lock) noexcept
{
    if (! counting())
        return;
    ++lockCount;
    for (int i = 0; i < distinctLockCount; ++i)
        if (lockAddresses[i] == lock)
            return;
    if (distinctLockCount < maxLocks)
        lockAddresses[distinctLockCount] = lock;
    ++distinctLockCount;
}

decltype (&std::malloc) realMalloc = nullptr;
decltype (&std::calloc) realCalloc = nullptr;
decltype (&std::realloc) realRealloc = nullptr;
decltype (&std::free) realFree = nullptr;
decltype (&_aligned_malloc) realAlignedMalloc = nullptr;
decltype (&_aligned_realloc) realAlignedRealloc = nullptr;
decltype (&_aligned_free) realAlignedFree = nullptr;
decltype (&HeapAlloc) realHeapAlloc = nullptr;
decltype (&HeapReAlloc) realHeapReAlloc = nullptr;
decltype (&HeapFree) realHeapFree = nullptr;
decltype (&EnterCriticalSection) realEnter = nullptr;
decltype (&TryEnterCriticalSection) realTryEnter = nullptr;
decltype (&AcquireSRWLockExclusive) realSrwExclusive = nullptr;
decltype (&AcquireSRWLockShared) realSrwShared = nullptr;
decltype (&WaitForSingleObject) realWait = nullptr;
decltype (&WaitForSingleObjectEx) realWaitEx = nullptr;
decltype (&WaitForMultipleObjects) realWaitMultiple = nullptr;
decltype (&SleepConditionVariableCS) realSleepCs = nullptr;
decltype (&SleepConditionVariableSRW) realSleepSrw = nullptr;

void* __cdecl cMalloc (size_t n) { return counted (allocationCount, realMalloc (n)); }
void* __cdecl cCalloc (size_t n, size_t s) { return counted (allocationCount, realCalloc (n, s)); }
void* __cdecl cRealloc (void* p, size_t n) { return counted (allocationCount, realRealloc (p, n)); }
void __cdecl cFree (void* p) { if (p != nullptr) count (freeCount); realFree (p); }
void* __cdecl cAlignedMalloc (size_t n, size_t a) { return counted (allocationCount, realAlignedMalloc (n, a)); }
void* __cdecl cAlignedRealloc (void* p, size_t n, size_t a) { return counted (allocationCount, realAlignedRealloc (p, n, a)); }
void __cdecl cAlignedFree (void* p) { if (p != nullptr) count (freeCount); realAlignedFree (p); }
LPVOID WINAPI cHeapAlloc (HANDLE h, DWORD f, SIZE_T n) { return counted (allocationCount, realHeapAlloc (h, f, n)); }
LPVOID WINAPI cHeapReAlloc (HANDLE h, DWORD f, LPVOID p, SIZE_T n) { return counted (allocationCount, realHeapReAlloc (h, f, p, n)); }
BOOL WINAPI cHeapFree (HANDLE h, DWORD f, LPVOID p) { count (freeCount); return realHeapFree (h, f, p); }
void WINAPI cEnter (LPCRITICAL_SECTION s) { countLock (s); realEnter (s); }
BOOL WINAPI cTryEnter (LPCRITICAL_SECTION s) { countLock (s); return realTryEnter (s); }
void WINAPI cSrwExclusive (PSRWLOCK l) { countLock (l); realSrwExclusive (l); }
void WINAPI cSrwShared (PSRWLOCK l) { countLock (l); realSrwShared (l); }
DWORD WINAPI cWait (HANDLE h, DWORD ms) { count (waitCount); return realWait (h, ms); }
DWORD WINAPI cWaitEx (HANDLE h, DWORD ms, BOOL a) { count (waitCount); return realWaitEx (h, ms, a); }
DWORD WINAPI cWaitMultiple (DWORD n, const HANDLE* h, BOOL all, DWORD ms) { count (waitCount); return realWaitMultiple (n, h, all, ms); }
BOOL WINAPI cSleepCs (PCONDITION_VARIABLE c, PCRITICAL_SECTION s, DWORD ms) { count (waitCount); return realSleepCs (c, s, ms); }
BOOL WINAPI cSleepSrw (PCONDITION_VARIABLE c, PSRWLOCK l, DWORD ms, ULONG f) { count (waitCount); return realSleepSrw (c, l, ms, f); }

#define VESK_HOOK(name, standIn, original) { name, reinterpret_cast<void*> (&standIn), reinterpret_cast<void**> (&original) }
const importhooks::Hook hooks[] = {
    VESK_HOOK ("malloc", cMalloc, realMalloc),
    VESK_HOOK ("calloc", cCalloc, realCalloc),
    VESK_HOOK ("realloc", cRealloc, realRealloc),
    VESK_HOOK ("free", cFree, realFree),
    VESK_HOOK ("_aligned_malloc", cAlignedMalloc, realAlignedMalloc),
    VESK_HOOK ("_aligned_realloc", cAlignedRealloc, realAlignedRealloc),
    VESK_HOOK ("_aligned_free", cAlignedFree, realAlignedFree),
    VESK_HOOK ("HeapAlloc", cHeapAlloc, realHeapAlloc),
    VESK_HOOK ("HeapReAlloc", cHeapReAlloc, realHeapReAlloc),
    VESK_HOOK ("HeapFree", cHeapFree, realHeapFree),
    VESK_HOOK ("EnterCriticalSection", cEnter, realEnter),
    VESK_HOOK ("TryEnterCriticalSection", cTryEnter, realTryEnter),
    VESK_HOOK ("AcquireSRWLockExclusive", cSrwExclusive, realSrwExclusive),
    VESK_HOOK ("AcquireSRWLockShared", cSrwShared, realSrwShared),
    VESK_HOOK ("WaitForSingleObject", cWait, realWait),
    VESK_HOOK ("WaitForSingleObjectEx", cWaitEx, realWaitEx),
    VESK_HOOK ("WaitForMultipleObjects", cWaitMultiple, realWaitMultiple),
    VESK_HOOK ("SleepConditionVariableCS", cSleepCs, realSleepCs),
    VESK_HOOK ("SleepConditionVariableSRW", cSleepSrw, realSleepSrw),
};
#undef VESK_HOOK

int slotsCounted = 0;
} // namespace

ScopedModuleCallCount::ScopedModuleCallCount (void* module) noexcept
{
    // Hooked once per module (a slot already pointing at a stand-in is left alone).
    slotsCounted += importhooks::hook (static_cast<HMODULE> (module), hooks);
    imports = slotsCounted;
    allocationCount = freeCount = lockCount = waitCount = 0;
    distinctLockCount = 0;
    countingThread.store (GetCurrentThreadId());
}

ScopedModuleCallCount::~ScopedModuleCallCount() { countingThread.store (0); }

long ScopedModuleCallCount::allocations() const noexcept { return allocationCount; }
long ScopedModuleCallCount::frees() const noexcept { return freeCount; }
long ScopedModuleCallCount::locks() const noexcept { return lockCount; }
long ScopedModuleCallCount::waits() const noexcept { return waitCount; }
int ScopedModuleCallCount::distinctLocks() const noexcept { return distinctLockCount; }
const void* ScopedModuleCallCount::lock (int i) const noexcept { return i < distinctLockCount && i < maxLocks ? lockAddresses[i] : nullptr; }
int ScopedModuleCallCount::countedImports() const noexcept { return imports; }
