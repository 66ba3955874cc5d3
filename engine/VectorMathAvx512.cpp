// The kernels on eight lanes, compiled for AVX-512 (this file alone gets the flags); used
// only when the CPU and the system support it.
#define VMATH_NAMESPACE avx512
#define VMATH_LANES 8
#include "VectorMathKernels.inl"
