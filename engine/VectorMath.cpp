/*
 * Chooses one build of the math kernels for this CPU and hands it out through a pointer. detect
 * runs once during static initialisation; kernels then costs a pointer read, and useIsa can later
 * repoint it. kernelsOf maps a build to its table without asking the CPU, so runs has to be
 * checked before calling through the result.
 */
#include "VectorMath.h"

namespace vmath
{
namespace
{
#if defined(__x86_64__)
constexpr bool kX86 = true;
#else
constexpr bool kX86 = false;
#endif

Isa detect() noexcept
{
#if defined(__x86_64__)
    // libgcc's checks include the system saving the wider registers.
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")
        && __builtin_cpu_supports("avx512vl"))
        return Isa::avx512;
    if (avx2)
        return Isa::avx2;
    return Isa::sse2;
#elif defined(__aarch64__)
    return Isa::neon;   // Advanced SIMD is part of every AArch64 CPU
#else
    return Isa::portable;
#endif
}

// The order matters: these three are initialised top to bottom, and both active and activeKernels
// read best.
const Isa best = detect();
Isa active = best;
const Kernels* activeKernels = &kernelsOf(best);
} // namespace

const Kernels& kernelsOf(Isa isa) noexcept
{
    switch (isa)
    {
#if defined(__x86_64__)
        case Isa::avx512: return avx512::kernels;
        case Isa::avx2: return avx2::kernels;
        case Isa::sse2: return sse2::kernels;
#elif defined(__aarch64__)
        case Isa::neon: return neon::kernels;
#endif
        default: break;
    }
    return portable::kernels;
}

bool runs(Isa isa) noexcept
{
    switch (isa)
    {
        case Isa::portable: return true;
        // The x86 levels only ever add instructions: the best one found and those below it.
        case Isa::sse2:
        case Isa::avx2:
        // The comparison relies on Isa listing sse2, avx2 and avx512 in rising order.
        case Isa::avx512: return kX86 && isa <= best;
        case Isa::neon: return best == Isa::neon;
    }
    return false;
}

const char* nameOf(Isa isa) noexcept
{
    switch (isa)
    {
        case Isa::portable: return "portable";
        case Isa::sse2: return "SSE2";
        case Isa::avx2: return "AVX2";
        case Isa::avx512: return "AVX-512";
        case Isa::neon: return "NEON";
    }
    return "?";
}

const Kernels& kernels() noexcept { return *activeKernels; }
Isa activeIsa() noexcept { return active; }
Isa bestIsa() noexcept { return best; }

void useIsa(Isa isa) noexcept
{
    // Both variables change together, so activeIsa names the build that kernels returns.
    active = runs(isa) ? isa : best;
    activeKernels = &kernelsOf(active);
}
} // namespace vmath
