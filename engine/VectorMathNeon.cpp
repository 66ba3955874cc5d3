// The kernels for 64-bit ARM: Advanced SIMD (NEON), two doubles per vector, with fused
// multiply-adds. Every AArch64 CPU has both, so this build is chosen when compiling.
#define VMATH_NAMESPACE neon
#define VMATH_LANES 2
#include "VectorMathKernels.inl"
