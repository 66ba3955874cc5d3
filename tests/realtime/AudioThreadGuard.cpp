#include "AudioThreadGuard.h"
#include <cstdarg>
#include <cstddef>
#include <dlfcn.h>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/types.h>
#include <time.h>

extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

namespace audioguard
{
namespace
{
thread_local bool inAudioCall = false;
std::atomic<long> allocations { 0 }, locks { 0 }, systemCalls { 0 };

inline void count (std::atomic<long>& counter)
{
    if (inAudioCall)
        counter.fetch_add (1, std::memory_order_relaxed);
}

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
    int (*semWait) (sem_t*) = next<int (*) (sem_t*)> ("sem_wait");
    ssize_t (*write) (int, const void*, size_t) = next<ssize_t (*) (int, const void*, size_t)> ("write");
    ssize_t (*read) (int, void*, size_t) = next<ssize_t (*) (int, void*, size_t)> ("read");
    int (*close) (int) = next<int (*) (int)> ("close");
    int (*nanosleep) (const timespec*, timespec*) = next<int (*) (const timespec*, timespec*)> ("nanosleep");
    int (*usleep) (useconds_t) = next<int (*) (useconds_t)> ("usleep");
    int (*schedYield)() = next<int (*)()> ("sched_yield");
    int (*poll) (pollfd*, nfds_t, int) = next<int (*) (pollfd*, nfds_t, int)> ("poll");
};
const Real& real()
{
    static const Real r;
    return r;
}
const Real& resolvedAtStart = real();
} // namespace

Counts counts() { return { allocations.load(), locks.load(), systemCalls.load() }; }
void resetCounts() { allocations = 0; locks = 0; systemCalls = 0; }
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
void* aligned_alloc (size_t a, size_t n) { count (audioguard::allocations); return __libc_memalign (a, n); }
int posix_memalign (void** p, size_t a, size_t n)
{
    count (audioguard::allocations);
    *p = __libc_memalign (a, n);
    return *p != nullptr ? 0 : 12;
}
void free (void* p) { if (p != nullptr) count (audioguard::allocations); __libc_free (p); }

int pthread_mutex_lock (pthread_mutex_t* m) { count (audioguard::locks); return audioguard::real().mutexLock (m); }
int pthread_mutex_trylock (pthread_mutex_t* m) { count (audioguard::locks); return audioguard::real().mutexTryLock (m); }
int pthread_rwlock_rdlock (pthread_rwlock_t* l) { count (audioguard::locks); return audioguard::real().rwRead (l); }
int pthread_rwlock_wrlock (pthread_rwlock_t* l) { count (audioguard::locks); return audioguard::real().rwWrite (l); }
int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m) { count (audioguard::locks); return audioguard::real().condWait (c, m); }
int sem_wait (sem_t* s) { count (audioguard::locks); return audioguard::real().semWait (s); }

ssize_t write (int fd, const void* b, size_t n) { count (audioguard::systemCalls); return audioguard::real().write (fd, b, n); }
ssize_t read (int fd, void* b, size_t n) { count (audioguard::systemCalls); return audioguard::real().read (fd, b, n); }
int close (int fd) { count (audioguard::systemCalls); return audioguard::real().close (fd); }
int nanosleep (const timespec* a, timespec* b) { count (audioguard::systemCalls); return audioguard::real().nanosleep (a, b); }
int usleep (useconds_t u) { count (audioguard::systemCalls); return audioguard::real().usleep (u); }
int sched_yield() { count (audioguard::systemCalls); return audioguard::real().schedYield(); }
int poll (pollfd* f, nfds_t n, int t) { count (audioguard::systemCalls); return audioguard::real().poll (f, n, t); }
}

void* operator new (size_t n) { count (audioguard::allocations); if (void* p = __libc_malloc (n ? n : 1)) return p; throw std::bad_alloc(); }
void* operator new[] (size_t n) { count (audioguard::allocations); if (void* p = __libc_malloc (n ? n : 1)) return p; throw std::bad_alloc(); }
void* operator new (size_t n, const std::nothrow_t&) noexcept { count (audioguard::allocations); return __libc_malloc (n ? n : 1); }
void* operator new[] (size_t n, const std::nothrow_t&) noexcept { count (audioguard::allocations); return __libc_malloc (n ? n : 1); }
void operator delete (void* p) noexcept { if (p) count (audioguard::allocations); __libc_free (p); }
void operator delete[] (void* p) noexcept { if (p) count (audioguard::allocations); __libc_free (p); }
void operator delete (void* p, size_t) noexcept { if (p) count (audioguard::allocations); __libc_free (p); }
void operator delete[] (void* p, size_t) noexcept { if (p) count (audioguard::allocations); __libc_free (p); }
