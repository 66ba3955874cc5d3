/*
 * Puts counting versions of the C library's allocation, locking and system calls in front of the
 * real ones. An entry point asks counted() whether the calling thread is inside a ScopedAudioCall
 * and, once a module has been chosen, whether that module has a frame on the stack; it then
 * forwards the call either way. Allocations go on to glibc's own __libc_ functions, the rest
 * through the pointers in Real. The counters, the lock table and the first stack are shared by the
 * whole process, with one audio thread at a time writing them. So choose the module and reset
 * before an audio call starts, and read the results after it ends.
 */
#include "AudioThreadGuard.h"
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <time.h>
#include <unwind.h>

// glibc's own allocator entry points. Looking up malloc with dlsym instead could recurse, since
// dlsym may itself allocate and land in the replacement below.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

namespace audioguard
{
namespace
{
// Per thread, so a ScopedAudioCall on one thread leaves the calls of other threads uncounted. It
// is a flag and not a depth: when a nested scope ends, counting stops for the outer one too.
thread_local bool inAudioCall = false;
// Without this flag, an allocation or lock made by the unwinder would start another stack walk
// from within the first.
thread_local bool insideGuard = false;   // the guard's own work never counts
std::atomic<long> allocations { 0 }, locks { 0 }, systemCalls { 0 };

// The address ranges of the module whose calls count (none: every call counts).
struct Range { std::uintptr_t begin = 0, end = 0; };
constexpr int maxRanges = 16;
Range moduleRanges[maxRanges];
// Stored with release after the ranges are filled in, so a thread that loads n with acquire also
// sees those n ranges.
std::atomic<int> numModuleRanges { 0 };

// The end is exclusive, so an address just past a segment does not match. With no ranges set it
// matches nothing; counted() handles that case itself.
bool inModule (std::uintptr_t address)
{
    const int n = numModuleRanges.load (std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (address >= moduleRanges[i].begin && address < moduleRanges[i].end)
            return true;
    return false;
}

// Called by the unwinder for each frame, innermost first. One frame inside the module settles the
// question, and any result other than _URC_NO_REASON ends the walk there.
_Unwind_Reason_Code findModuleFrame (_Unwind_Context* context, void* found)
{
    if (inModule (_Unwind_GetIP (context)))
    {
        *static_cast<bool*> (found) = true;
        return _URC_END_OF_STACK;
    }
    return _URC_NO_REASON;
}

// Whether the current call is one to count. Walks the stack only on the audio thread.
bool counted()
{
    if (! inAudioCall || insideGuard)
        return false;
    // No ranges means no restriction, so the costly stack walk is skipped.
    if (numModuleRanges.load (std::memory_order_acquire) == 0)
        return true;
    insideGuard = true;
    bool found = false;
    _Unwind_Backtrace (findModuleFrame, &found);
    insideGuard = false;
    return found;
}

// Filled by keepFirstStack() for the first counted allocation or system call since the last reset.
// Only the first firstStackFrames entries are meaningful.
std::uintptr_t firstStack[maxFrames];
std::atomic<int> firstStackFrames { 0 };
std::atomic<bool> firstStackTaken { false };

// Appends one return address per frame. The running count lives in keepFirstStack() and comes in
// through the untyped pointer; at 32 frames the walk stops, so a deeper stack loses its outermost
// callers.
_Unwind_Reason_Code recordFrame (_Unwind_Context* context, void* frames)
{
    auto& n = *static_cast<int*> (frames);
    if (n == maxFrames)
        return _URC_END_OF_STACK;
    firstStack[n++] = _Unwind_GetIP (context);
    return _URC_NO_REASON;
}

void keepFirstStack()
{
    // The exchange lets only the first event through. Later ones cost no stack walk until
    // resetCounts() clears the flag.
    if (firstStackTaken.exchange (true))
        return;
    insideGuard = true;
    int n = 0;
    _Unwind_Backtrace (recordFrame, &n);
    insideGuard = false;
    // Published after the addresses are written, to pair with the acquire load in
    // firstEventStack().
    firstStackFrames.store (n, std::memory_order_release);
}

// The address of the counter tells the kinds apart. Locks keep no stack here, so after a run with
// nothing but locks the first event stack is empty.
inline void count (std::atomic<long>& counter)
{
    if (counted())
    {
        counter.fetch_add (1, std::memory_order_relaxed);
        if (&counter != &locks)
            keepFirstStack();
    }
}

LockRecord lockTable[maxLockRecords];
std::atomic<int> numLockRecords { 0 };

// Only the audio thread writes the table (one audio thread at a time).
LockRecord* recordFor (const void* mutex)
{
    // Relaxed is enough because the thread that reads the count here is the one that writes it.
    const int n = numLockRecords.load (std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
        if (lockTable[i].mutex == mutex)
            return &lockTable[i];
    // With 64 mutexes known, the last record also takes the tallies of any further mutex, while
    // keeping the address it already had.
    if (n == maxLockRecords)
        return &lockTable[maxLockRecords - 1];
    lockTable[n].mutex = mutex;
    numLockRecords.store (n + 1, std::memory_order_release);
    return &lockTable[n];
}

// Monotonic, so setting the system clock cannot distort a measured wait. For example, 2 s and 5 ns
// give 2000000005.
std::int64_t nowNs()
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return std::int64_t (t.tv_sec) * 1000000000 + t.tv_nsec;
}

// RTLD_NEXT searches the objects after this one, so it finds the C library's function and not the
// replacement of the same name below, which would call itself for ever.
template <typename Fn>
Fn next (const char* name)
{
    return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
}

// Resolved once at start-up, before any counting can happen.
struct Real
{
    int (*mutexLock) (pthread_mutex_t*) = next<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
    int (*mutexTryLock) (pthread_mutex_t*) = next<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
    int (*rwRead) (pthread_rwlock_t*) = next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
    int (*rwWrite) (pthread_rwlock_t*) = next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
    int (*condWait) (pthread_cond_t*, pthread_mutex_t*) = next<int (*) (pthread_cond_t*, pthread_mutex_t*)> ("pthread_cond_wait");
    int (*condTimedWait) (pthread_cond_t*, pthread_mutex_t*, const timespec*)
        = next<int (*) (pthread_cond_t*, pthread_mutex_t*, const timespec*)> ("pthread_cond_timedwait");
    int (*condSignal) (pthread_cond_t*) = next<int (*) (pthread_cond_t*)> ("pthread_cond_signal");
    int (*condBroadcast) (pthread_cond_t*) = next<int (*) (pthread_cond_t*)> ("pthread_cond_broadcast");
    int (*semWait) (sem_t*) = next<int (*) (sem_t*)> ("sem_wait");
    int (*semPost) (sem_t*) = next<int (*) (sem_t*)> ("sem_post");
    ssize_t (*write) (int, const void*, size_t) = next<ssize_t (*) (int, const void*, size_t)> ("write");
    ssize_t (*read) (int, void*, size_t) = next<ssize_t (*) (int, void*, size_t)> ("read");
    int (*close) (int) = next<int (*) (int)> ("close");
    int (*nanosleep) (const timespec*, timespec*) = next<int (*) (const timespec*, timespec*)> ("nanosleep");
    int (*clockNanosleep) (clockid_t, int, const timespec*, timespec*)
        = next<int (*) (clockid_t, int, const timespec*, timespec*)> ("clock_nanosleep");
    int (*usleep) (useconds_t) = next<int (*) (useconds_t)> ("usleep");
    int (*schedYield)() = next<int (*)()> ("sched_yield");
    int (*poll) (pollfd*, nfds_t, int) = next<int (*) (pollfd*, nfds_t, int)> ("poll");
    void* (*mmap) (void*, size_t, int, int, int, off_t) = next<void* (*) (void*, size_t, int, int, int, off_t)> ("mmap");
    int (*munmap) (void*, size_t) = next<int (*) (void*, size_t)> ("munmap");
};
// The function-local static is built on first use, so an interposed call made by an earlier static
// initialiser still finds the pointers filled in.
const Real& real()
{
    static const Real r;
    return r;
}
const Real& resolvedAtStart = real();

// Takes the mutex for pthread_mutex_lock and notes whether that meant waiting. It tries the lock
// first, so a free mutex adds 1 to taken and nothing to waits, and the clock is read only when the
// try fails.
int lockCounting (pthread_mutex_t* m)
{
    if (! counted())
        return real().mutexLock (m);
    // Added directly, because count() would ask counted() again and walk the stack a second time.
    locks.fetch_add (1, std::memory_order_relaxed);
    auto* record = recordFor (m);
    ++record->taken;
    if (real().mutexTryLock (m) == 0)
        return 0;
    // Held by another thread (or already by this one: a recursive lock succeeds above).
    const auto start = nowNs();
    // The blocking call supplies the result the caller sees, including any error.
    const int result = real().mutexLock (m);
    const auto waited = nowNs() - start;
    ++record->waits;
    if (waited > record->longestWaitNs)
        record->longestWaitNs = waited;
    return result;
}

// The unwinder loads and caches what it needs on first use: do that before any counting.
const bool unwinderReady = [] {
    // No ranges are set yet, so no frame matches and the walk covers the whole stack. The result
    // itself is not used.
    bool found = false;
    _Unwind_Backtrace (findModuleFrame, &found);
    return true;
}();
} // namespace

// Three separate loads, not one snapshot, so the numbers belong together only while no audio call
// is running.
Counts counts() { return { allocations.load(), locks.load(), systemCalls.load() }; }

// Clears the lock table with plain writes, so no counted call may be in progress. The module
// chosen with onlyCallsFrom() stays chosen.
void resetCounts()
{
    allocations = 0;
    locks = 0;
    systemCalls = 0;
    for (auto& r : lockTable)
        r = {};
    numLockRecords = 0;
    firstStackFrames = 0;
    firstStackTaken = false;
}

// The caller's array needs room for maxFrames addresses. Returns 0 when no stack has been kept.
int firstEventStack (std::uintptr_t* out)
{
    const int n = firstStackFrames.load (std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        out[i] = firstStack[i];
    return n;
}

std::string describeFirstEventStack()
{
    std::uintptr_t frames[maxFrames];
    const int n = firstEventStack (frames);
    std::string text;
    for (int i = 0; i < n; ++i)
    {
        Dl_info info {};
        // An address that belongs to no loaded object gets no line, so the text may have fewer
        // lines than the stack has frames.
        if (dladdr (reinterpret_cast<void*> (frames[i]), &info) == 0 || info.dli_fname == nullptr)
            continue;
        // Room for the 4 characters of " +0x", 16 hex digits and the terminator: 21 in all.
        char offset[24];
        // Relative to where the module was loaded, so it stays the same between runs:
        // 0x7f0000001234 in a module based at 0x7f0000000000 prints as +0x1234.
        std::snprintf (offset, sizeof (offset), " +0x%zx", (size_t) (frames[i] - reinterpret_cast<std::uintptr_t> (info.dli_fbase)));
        text += "    " + std::string (info.dli_fname) + offset
              + (info.dli_sname != nullptr ? "  " + std::string (info.dli_sname) : std::string()) + "\n";
    }
    return text;
}

// The caller's array needs room for maxLockRecords entries. Only mutexes taken through
// pthread_mutex_lock appear here; the other waiting calls just raise the lock count.
int lockRecords (LockRecord* out)
{
    const int n = numLockRecords.load (std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        out[i] = lockTable[i];
    return n;
}

bool onlyCallsFrom (const char* fileNameFragment)
{
    struct Search { const char* fragment; Range ranges[maxRanges]; int n = 0; } search { fileNameFragment, {}, 0 };
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data) -> int {
        auto& s = *static_cast<Search*> (data);
        // Returning 0 moves on to the next loaded object and 1 stops the search, so the first path
        // containing the fragment wins.
        if (info->dlpi_name == nullptr || std::strstr (info->dlpi_name, s.fragment) == nullptr)
            return 0;
        for (int i = 0; i < info->dlpi_phnum && s.n < maxRanges; ++i)
            if (info->dlpi_phdr[i].p_type == PT_LOAD)
            {
                // Segment addresses in the program header are relative to the load address, so the
                // two are added to compare with return addresses at run time.
                const auto begin = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
                s.ranges[s.n++] = { begin, begin + info->dlpi_phdr[i].p_memsz };
            }
        return 1;
    }, &search);
    // With no match, whatever restriction was in force before stays.
    if (search.n == 0)
        return false;
    // The count drops to 0 while the ranges are replaced and rises only when they are complete. An
    // audio call running in between would have everything counted.
    numModuleRanges.store (0, std::memory_order_release);
    for (int i = 0; i < search.n; ++i)
        moduleRanges[i] = search.ranges[i];
    numModuleRanges.store (search.n, std::memory_order_release);
    return true;
}

void countEveryCall() { numModuleRanges.store (0, std::memory_order_release); }

ScopedAudioCall::ScopedAudioCall() { inAudioCall = true; }
ScopedAudioCall::~ScopedAudioCall() { inAudioCall = false; }
} // namespace audioguard

using audioguard::count;

extern "C"
{
void* malloc (size_t n) { count (audioguard::allocations); return __libc_malloc (n); }
void* calloc (size_t a, size_t b) { count (audioguard::allocations); return __libc_calloc (a, b); }
void* realloc (void* p, size_t n) { count (audioguard::allocations); return __libc_realloc (p, n); }
void* memalign (size_t a, size_t n) { count (audioguard::allocations); return __libc_memalign (a, n); }
// Shares memalign's route, so it counts once like the others.
void* aligned_alloc (size_t a, size_t n) { count (audioguard::allocations); return __libc_memalign (a, n); }
int posix_memalign (void** p, size_t a, size_t n)
{
    // Failure is reported through the return value, as callers of posix_memalign expect, with the
    // null pointer left in *p.
    count (audioguard::allocations);
    *p = __libc_memalign (a, n);
    return *p != nullptr ? 0 : 12;
}
// Freeing null does nothing, so it is not counted as an event.
void free (void* p) { if (p != nullptr) count (audioguard::allocations); __libc_free (p); }

// The one lock call with a record per mutex and a timed wait; those below only add to the total.
int pthread_mutex_lock (pthread_mutex_t* m) { return audioguard::lockCounting (m); }
int pthread_mutex_trylock (pthread_mutex_t* m) { count (audioguard::locks); return audioguard::real().mutexTryLock (m); }
int pthread_rwlock_rdlock (pthread_rwlock_t* l) { count (audioguard::locks); return audioguard::real().rwRead (l); }
int pthread_rwlock_wrlock (pthread_rwlock_t* l) { count (audioguard::locks); return audioguard::real().rwWrite (l); }
int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m) { count (audioguard::locks); return audioguard::real().condWait (c, m); }
int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const timespec* t) { count (audioguard::locks); return audioguard::real().condTimedWait (c, m, t); }
int sem_wait (sem_t* s) { count (audioguard::locks); return audioguard::real().semWait (s); }

// Waking another thread goes through the kernel.
int pthread_cond_signal (pthread_cond_t* c) { count (audioguard::systemCalls); return audioguard::real().condSignal (c); }
int pthread_cond_broadcast (pthread_cond_t* c) { count (audioguard::systemCalls); return audioguard::real().condBroadcast (c); }
int sem_post (sem_t* s) { count (audioguard::systemCalls); return audioguard::real().semPost (s); }
ssize_t write (int fd, const void* b, size_t n) { count (audioguard::systemCalls); return audioguard::real().write (fd, b, n); }
ssize_t read (int fd, void* b, size_t n) { count (audioguard::systemCalls); return audioguard::real().read (fd, b, n); }
int close (int fd) { count (audioguard::systemCalls); return audioguard::real().close (fd); }
int nanosleep (const timespec* a, timespec* b) { count (audioguard::systemCalls); return audioguard::real().nanosleep (a, b); }
int clock_nanosleep (clockid_t c, int f, const timespec* a, timespec* b) { count (audioguard::systemCalls); return audioguard::real().clockNanosleep (c, f, a, b); }
int usleep (useconds_t u) { count (audioguard::systemCalls); return audioguard::real().usleep (u); }
int sched_yield() { count (audioguard::systemCalls); return audioguard::real().schedYield(); }
int poll (pollfd* f, nfds_t n, int t) { count (audioguard::systemCalls); return audioguard::real().poll (f, n, t); }
void* mmap (void* a, size_t n, int p, int f, int fd, off_t o) { count (audioguard::systemCalls); return audioguard::real().mmap (a, n, p, f, fd, o); }
int munmap (void* a, size_t n) { count (audioguard::systemCalls); return audioguard::real().munmap (a, n); }
}

// A request for 0 bytes must still yield a distinct non-null pointer, so it asks for 1. Going
// straight to __libc_malloc, past the malloc above, keeps one new at one count.
void* operator new (size_t n) { count (audioguard::allocations); if (void* p = __libc_malloc (n ? n : 1)) return p; throw std::bad_alloc(); }
void* operator new[] (size_t n) { count (audioguard::allocations); if (void* p = __libc_malloc (n ? n : 1)) return p; throw std::bad_alloc(); }
void* operator new (size_t n, const std::nothrow_t&) noexcept { count (audioguard::allocations); return __libc_malloc (n ? n : 1); }
void* operator new[] (size_t n, const std::nothrow_t&) noexcept { count (audioguard::allocations); return __libc_malloc (n ? n : 1); }
void operator delete (void* p) noexcept { if (p) count (audioguard::allocations); __libc_free (p); }
void operator delete[] (void* p) noexcept { if (p) count (audioguard::allocations); __libc_free (p); }
// The size is not needed to free the block; the sized forms are replaced so that a delete counts
// whichever form the compiler picks.
void operator delete (void* p, size_t) noexcept { if (p) count (audioguard::allocations); __libc_free (p); }
void operator delete[] (void* p, size_t) noexcept { if (p) count (audioguard::allocations); __libc_free (p); }
