// The kernels in plain vector extensions (four lanes, no fused multiply-adds, no
// instruction set named): what any 64-bit target compiles, and on the others a reference
// build that the tests and the oracle suite run beside the native one.
#define VMATH_NAMESPACE portable
#define VMATH_PORTABLE
#include "VectorMathKernels.inl"
