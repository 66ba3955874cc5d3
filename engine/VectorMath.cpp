#include "VectorMath.h"

namespace vmath
{
namespace
{
Isa detect() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    // libgcc's checks include the system saving the wider registers.
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")
        && __builtin_cpu_supports("avx512vl"))
        return Isa::avx512;
    if (avx2)
        return Isa::avx2;
#endif
    return Isa::sse2;
}

const Isa best = detect();
Isa active = best;
const Kernels* activeKernels = &kernelsOf(best);
} // namespace

const Kernels& kernelsOf(Isa isa) noexcept
{
    switch (isa)
    {
        case Isa::avx512: return avx512::kernels;
        case Isa::avx2: return avx2::kernels;
        case Isa::sse2: break;
    }
    return sse2::kernels;
}

const Kernels& kernels() noexcept { return *activeKernels; }
Isa activeIsa() noexcept { return active; }
Isa bestIsa() noexcept { return best; }

void useIsa(Isa isa) noexcept
{
    active = isa > best ? best : isa;
    activeKernels = &kernelsOf(active);
}
} // namespace vmath
