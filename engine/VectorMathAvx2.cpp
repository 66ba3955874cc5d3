// The kernels compiled for AVX2 (this file alone gets -mavx2); used only when the CPU has it.
#define VMATH_NAMESPACE avx2
#include "VectorMathKernels.inl"
