// The kernels for every x86-64 CPU.
#define VMATH_NAMESPACE sse2
#include "VectorMathKernels.inl"
