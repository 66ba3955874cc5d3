#include "AllocationCounter.h"
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{
// Plain thread-locals: no constructor, so they are safe to touch from inside operator new.
thread_local bool counting = false;
thread_local long newCount = 0;
thread_local long deleteCount = 0;
thread_local long lockCount = 0;

void* allocate (std::size_t size, std::size_t alignment = 0)
{
    if (counting)
        ++newCount;
    if (size == 0)
        size = 1;
    void* p = nullptr;
    if (alignment > alignof (std::max_align_t))
    {
        if (posix_memalign (&p, alignment, size) != 0)
            p = nullptr;
    }
    else
    {
        p = std::malloc (size);
    }
    return p;
}

void release (void* p) noexcept
{
    if (p == nullptr)
        return;
    if (counting)
        ++deleteCount;
    std::free (p);
}

void* allocateOrThrow (std::size_t size, std::size_t alignment = 0)
{
    if (void* p = allocate (size, alignment))
        return p;
    throw std::bad_alloc();
}

using LockFunction = int (*) (pthread_mutex_t*);
std::atomic<LockFunction> realLock { nullptr };
std::atomic<LockFunction> realTryLock { nullptr };

LockFunction resolve (std::atomic<LockFunction>& slot, const char* name) noexcept
{
    auto f = slot.load();
    if (f == nullptr)
    {
        f = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, name));
        slot.store (f);
    }
    return f;
}

// Resolved before main, while nothing runs concurrently.
[[maybe_unused]] const bool resolvedEarly = resolve (realLock, "pthread_mutex_lock") != nullptr
                           && resolve (realTryLock, "pthread_mutex_trylock") != nullptr;
} // namespace

ScopedAllocationCount::ScopedAllocationCount() noexcept
{
    newCount = deleteCount = lockCount = 0;
    counting = true;
}

ScopedAllocationCount::~ScopedAllocationCount() { counting = false; }

long ScopedAllocationCount::allocations() const noexcept { return newCount; }
long ScopedAllocationCount::deallocations() const noexcept { return deleteCount; }
long ScopedAllocationCount::locks() const noexcept { return lockCount; }

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    if (counting)
        ++lockCount;
    return resolve (realLock, "pthread_mutex_lock") (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
{
    if (counting)
        ++lockCount;
    return resolve (realTryLock, "pthread_mutex_trylock") (mutex);
}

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
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
