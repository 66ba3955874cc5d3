#pragma once

// Batch exp, log10 and tanh in double precision (within a few ulps of the C library)
// and the half-band dot products of the oversampler, in SIMD lanes. The engine works a
// sub-block stage by stage, so each call handles up to 64 values and the dispatch
// through these pointers costs nothing worth counting.
//
// Builds of the same kernels, one per instruction set, chosen per target:
// - x86-64: SSE2 (every x86-64 CPU), AVX2 with FMA (four lanes) and AVX-512 (eight lanes).
//   The best one the CPU supports is chosen once, when the library loads, so the plug-in
//   still runs on older machines.
// - 64-bit ARM: NEON (Advanced SIMD, two lanes, with FMA), which every AArch64 CPU has:
//   chosen when compiling.
// - every target: the portable build (plain vector extensions, four lanes, no FMA), the
//   only one on other targets and a reference for the tests elsewhere.
// The FMA builds fuse multiply-adds in the curves, so the builds agree to a few ulps rather
// than bit for bit; so do the half-band sums (each build's are the same bits for every block
// length). The portable build gives the SSE2 build's bits.
namespace vmath
{
enum class Isa { portable, sse2, avx2, avx512, neon };
constexpr Isa kEveryIsa[] { Isa::portable, Isa::sse2, Isa::avx2, Isa::avx512, Isa::neon };
constexpr bool fusesMultiplyAdds(Isa isa) { return isa == Isa::avx2 || isa == Isa::avx512 || isa == Isa::neon; }

struct Kernels
{
    void (*exp)(const double* in, double* out, int n) noexcept;
    void (*log10)(const double* in, double* out, int n) noexcept;   // inputs > 0, normal
    void (*tanh)(const double* in, double* out, int n) noexcept;
    // out[i] = sum over k = 0..23 of taps[k] * (window[i + 23 - k] + window[i + 24 + k]),
    // k ascending (each step one fused multiply-add in the FMA builds): the symmetric
    // 48-sample half-band product ending at window[i + 47].
    void (*halfBand)(const double* taps, const double* window, int m, double* out) noexcept;
    // The double-rate stream (phase 0, phase 1 for each host sample) split into its phases,
    // and merged from them, phase 0 doubled on the way in (the upsampler's gain of 2).
    void (*splitPhases)(const double* interleaved, int m, double* phase0, double* phase1) noexcept;
    void (*mergePhases)(const double* halfPhase0, const double* phase1, int m, double* interleaved) noexcept;

    // The valve curves of the colour stages, fused so that each value makes one trip
    // through the lanes. Per-lane settings arrays, n values each.
    //
    // valveBlend: out = amount > 0 ? base + amount * (shape(x) - base) : base, with
    // shape(x) = (tanh(k x + bias) - tanhBias) / (slopeAtBias k).
    struct Valve { const double *k, *bias, *tanhBias, *slopeAtBias, *amount; };
    void (*valveBlend)(const double* x, const double* base, const Valve& v, int n, double* out) noexcept;
    // The same with settled settings, one value for every lane (amount > 0), and the
    // division by slopeAtBias k done as a product with its reciprocal (within an ulp).
    struct ValveConstants { double k, bias, tanhBias, inverseSlope, amount; };
    void (*valveBlendConstant)(const double* x, const double* base, const ValveConstants& v, int n,
                               double* out) noexcept;
    // compressionValve: vm = oneMinusGain * drive; out = gain * (vm > 1e-4 ? shape(a) : a)
    // with k = vm and bias = vm * biasScale.
    void (*compressionValve)(const double* a, const double* gain, const double* oneMinusGain, const double* drive,
                             const double* biasScale, int n, double* out) noexcept;
    // transformer: out = amount > 0 and drive > 1e-4 ? tanh(lp drive) / drive + (a - lp) : a.
    void (*transformer)(const double* a, const double* lp, const double* drive, const double* amount, int n,
                        double* out) noexcept;

    // The same with a settled drive above 1e-4 and amount > 0 (1 / drive as a product).
    void (*transformerConstant)(const double* a, const double* lp, double drive, int n, double* out) noexcept;

    // The gain computer's level curve: for each envelope value (detector units) the raw gain
    // reduction in dB, 0 at or below 1e-12 (silence). Per-lane law settings: the vari-mu
    // curve weighted by variWeight plus the soft-knee law weighted by 1 - variWeight,
    // limited to 40 dB. The divisions by the law's settings are products with reciprocals.
    struct GainLaw { const double *threshold, *slope, *knee, *variWeight, *variSlope, *variKnee; };
    void (*gainReduction)(const double* envelope, const GainLaw& law, int n, double* reduction) noexcept;
    // The same with a settled law, one value for every lane (the same bits as the above).
    struct GainLawConstants { double threshold, slope, knee, variWeight, variSlope, variKnee; };
    void (*gainReductionConstant)(const double* envelope, const GainLawConstants& law, int n,
                                  double* reduction) noexcept;
    // gain = 10^(-reduction / 20) and 1 - gain.
    void (*gainFromReduction)(const double* reduction, int n, double* gain, double* oneMinusGain) noexcept;
    // The PUNCH reading: level = |sc| (1 - punch) + punch sqrt(2 meanSquare), the same
    // operations (and so the same bits) in every build.
    void (*punchLevel)(const double* sc, const double* meanSquare, double punch, int n, double* level) noexcept;
    // The gain reduction's rise smoothing with its coefficient at 1 (PUNCH 0): s = raw > s ?
    // s + (raw - s) : raw, then 0 below 1e-12, from s = start. That is the raw value flushed,
    // but for the rounding of s + (raw - s) in rare cases. Writes the flushed raw values and
    // returns true if every step, taken from the flushed value before it, gives exactly its
    // own: then by induction the smoothing gives those very values. On false the caller
    // smooths step by step instead.
    bool (*risesAtOnce)(const double* raw, double start, int n, double* smoothed) noexcept;

    // The host-rate edges of the engine, one channel at a time.
    // readInput: out = in as double, non-finite samples as 0; returns the sum of out^2.
    double (*readInput)(const float* in, int m, double* out) noexcept;
    // mixOutput: wet = x / calScale, o = dry + (dry + (wet * gain - dry) * mix - dry) * engage,
    // out = o as float (0 where o is not finite); adds the sums of wet^2 and out^2 to
    // energies[0] and energies[1].
    struct Mix { const double *calScale, *gain, *mix, *engage; };
    void (*mixOutput)(const double* x, const double* dry, const Mix& mix, int m, float* out, double* energies) noexcept;
};

const Kernels& kernels() noexcept;
Isa activeIsa() noexcept;
Isa bestIsa() noexcept;
// Whether this library holds the build and this CPU can run it.
bool runs(Isa isa) noexcept;
// Tests and profiling pin a build; one that does not run here falls back to the best one.
// Not for the audio thread.
void useIsa(Isa isa) noexcept;
// The kernels of one build this library holds (whether or not this CPU can run them); the
// portable build for one it does not hold.
const Kernels& kernelsOf(Isa isa) noexcept;
const char* nameOf(Isa isa) noexcept;

namespace portable { extern const Kernels kernels; }
#if defined(__x86_64__)
namespace sse2 { extern const Kernels kernels; }
namespace avx2 { extern const Kernels kernels; }
namespace avx512 { extern const Kernels kernels; }
#elif defined(__aarch64__)
namespace neon { extern const Kernels kernels; }
#endif
} // namespace vmath
