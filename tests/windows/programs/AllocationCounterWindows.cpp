// The Windows side of ScopedAllocationCount (tests/plugin/AllocationCounter.h): the same count
// of global operator new/delete on the calling thread, and of every lock taken there, which on
// Windows comes by two roads: the posix mutexes that std::mutex uses (winpthreads, linked in
// statically: the link wraps pthread_mutex_lock and pthread_mutex_trylock), and the system's
// own locks that JUCE's CriticalSection and others take (EnterCriticalSection, slim
// reader/writer locks, waits on a handle), counted by pointing this program's import table at
// counting stand-ins before main.
#include "AllocationCounter.h"
#include "ImportHooks.h"
#include <pthread.h>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace
{
// The thread that counts, by its id, and its counts. Not thread_local: MinGW emulates
// thread-local storage with a lock of its own on first use in a thread, which would count
// itself and come back here for ever. One count is alive at a time.
std::atomic<DWORD> countingThread { 0 };
long newCount = 0;
long deleteCount = 0;
long lockCount = 0;

bool counting() noexcept
{
    const auto thread = countingThread.load (std::memory_order_relaxed);
    return thread != 0 && thread == GetCurrentThreadId();
}

void countLock() noexcept
{
    if (counting())
        ++lockCount;
}

void* allocate (std::size_t size, std::size_t alignment = 0)
{
    if (counting())
        ++newCount;
    if (size == 0)
        size = 1;
    // Over-aligned blocks come from _aligned_malloc and go back to _aligned_free (the aligned
    // forms of delete below): Windows has no posix_memalign.
    return alignment != 0 ? _aligned_malloc (size, alignment) : std::malloc (size);
}

void release (void* p, bool aligned = false) noexcept
{
    if (p == nullptr)
        return;
    if (counting())
        ++deleteCount;
    if (aligned)
        _aligned_free (p);
    else
        std::free (p);
}

void* allocateOrThrow (std::size_t size, std::size_t alignment = 0)
{
    if (void* p = allocate (size, alignment))
        return p;
    throw std::bad_alloc();
}

// The system's locks, each with the address the loader put in the import table.
decltype (&EnterCriticalSection) realEnter = nullptr;
decltype (&TryEnterCriticalSection) realTryEnter = nullptr;
decltype (&AcquireSRWLockExclusive) realSrwExclusive = nullptr;
decltype (&AcquireSRWLockShared) realSrwShared = nullptr;
decltype (&WaitForSingleObject) realWait = nullptr;
decltype (&WaitForSingleObjectEx) realWaitEx = nullptr;

void WINAPI countedEnter (LPCRITICAL_SECTION s) { countLock(); realEnter (s); }
BOOL WINAPI countedTryEnter (LPCRITICAL_SECTION s) { countLock(); return realTryEnter (s); }
void WINAPI countedSrwExclusive (PSRWLOCK l) { countLock(); realSrwExclusive (l); }
void WINAPI countedSrwShared (PSRWLOCK l) { countLock(); realSrwShared (l); }
DWORD WINAPI countedWait (HANDLE h, DWORD ms) { countLock(); return realWait (h, ms); }
DWORD WINAPI countedWaitEx (HANDLE h, DWORD ms, BOOL alertable) { countLock(); return realWaitEx (h, ms, alertable); }

const importhooks::Hook hooks[] = {
    { "EnterCriticalSection", reinterpret_cast<void*> (&countedEnter), reinterpret_cast<void**> (&realEnter) },
    { "TryEnterCriticalSection", reinterpret_cast<void*> (&countedTryEnter), reinterpret_cast<void**> (&realTryEnter) },
    { "AcquireSRWLockExclusive", reinterpret_cast<void*> (&countedSrwExclusive), reinterpret_cast<void**> (&realSrwExclusive) },
    { "AcquireSRWLockShared", reinterpret_cast<void*> (&countedSrwShared), reinterpret_cast<void**> (&realSrwShared) },
    { "WaitForSingleObject", reinterpret_cast<void*> (&countedWait), reinterpret_cast<void**> (&realWait) },
    { "WaitForSingleObjectEx", reinterpret_cast<void*> (&countedWaitEx), reinterpret_cast<void**> (&realWaitEx) },
};

// Hooked before main, while nothing runs concurrently.
[[maybe_unused]] const bool hookedEarly = importhooks::hook (GetModuleHandleW (nullptr), hooks) > 0;
} // namespace

ScopedAllocationCount::ScopedAllocationCount() noexcept
{
    newCount = deleteCount = lockCount = 0;
    countingThread.store (GetCurrentThreadId());
}

ScopedAllocationCount::~ScopedAllocationCount() { countingThread.store (0); }

long ScopedAllocationCount::allocations() const noexcept { return newCount; }
long ScopedAllocationCount::deallocations() const noexcept { return deleteCount; }
long ScopedAllocationCount::locks() const noexcept { return lockCount; }

// The link wraps these (-Wl,--wrap=...): every call in the program comes here first.
extern "C" int __real_pthread_mutex_lock (pthread_mutex_t*);
extern "C" int __real_pthread_mutex_trylock (pthread_mutex_t*);
extern "C" int __wrap_pthread_mutex_lock (pthread_mutex_t* m) { countLock(); return __real_pthread_mutex_lock (m); }
extern "C" int __wrap_pthread_mutex_trylock (pthread_mutex_t* m) { countLock(); return __real_pthread_mutex_trylock (m); }

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateOrThrow (size, static_cast<std::size_t> (a)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateOrThrow (size, static_cast<std::size_t> (a)); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, static_cast<std::size_t> (a)); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, static_cast<std::size_t> (a)); }

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p, true); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p, true); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p, true); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p, true); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p, true); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p, true); }
