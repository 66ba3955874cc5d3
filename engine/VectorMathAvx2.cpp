// The kernels compiled for AVX2 with FMA (this file alone gets -mavx2 -mfma); used only when the CPU has both.
#define VMATH_NAMESPACE avx2
#include "VectorMathKernels.inl"
