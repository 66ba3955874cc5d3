#pragma once

// Counts, on the calling thread only, every global operator new/delete and every
// pthread mutex lock made while an instance is alive. The test binary replaces the
// global allocation functions and the mutex lock to do so; outside a count they behave
// exactly as usual.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount();

    long allocations() const noexcept;
    long deallocations() const noexcept;
    long locks() const noexcept;

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;
};
