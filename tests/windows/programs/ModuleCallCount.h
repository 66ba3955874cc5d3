#pragma once

// Counts, on the calling thread, what one loaded DLL (the plug-in's module) asks of the system
// while an instance is alive: allocations and frees through the C runtime (malloc, calloc,
// realloc, free and their aligned forms: the module's own operator new and delete come down to
// these) and the process heap, and locks and waits (critical sections, slim reader/writer locks,
// waits on a handle or a condition). The module's import table is pointed at counting stand-ins
// the first time (ImportHooks.h). A posix mutex the module takes without contention reaches none
// of these: the plug-in's own code is counted for those by ScopedAllocationCount, in-process.
class ScopedModuleCallCount
{
public:
    explicit ScopedModuleCallCount (void* module) noexcept;
    ~ScopedModuleCallCount();

    long allocations() const noexcept;
    long frees() const noexcept;
    // Locks taken (critical sections, slim locks), how many distinct ones and which (the first
    // few); and waits (on a handle, on a condition).
    long locks() const noexcept;
    int distinctLocks() const noexcept;
    const void* lock (int index) const noexcept;
    long waits() const noexcept;
    // How many import slots of the module are counted (none: the count would prove nothing).
    int countedImports() const noexcept;

    ScopedModuleCallCount (const ScopedModuleCallCount&) = delete;
    ScopedModuleCallCount& operator= (const ScopedModuleCallCount&) = delete;

private:
    int imports = 0;
};
