#include "VectorMath.h"

namespace vmath
{
namespace
{
Isa detect() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return Isa::avx2;
#endif
    return Isa::sse2;
}

const Isa best = detect();
const Kernels* active = best == Isa::avx2 ? &avx2::kernels : &sse2::kernels;
} // namespace

const Kernels& kernels() noexcept { return *active; }
Isa activeIsa() noexcept { return active == &avx2::kernels ? Isa::avx2 : Isa::sse2; }
Isa bestIsa() noexcept { return best; }

void useIsa(Isa isa) noexcept
{
    active = isa == Isa::avx2 && best == Isa::avx2 ? &avx2::kernels : &sse2::kernels;
}
} // namespace vmath
