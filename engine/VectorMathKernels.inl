// The batch kernels, written once on vectors of VMATH_LANES doubles (4 unless the build
// says 8 or 2) and compiled per instruction set (VMATH_NAMESPACE names the build). Everything
// here has internal linkage or lives in that namespace, so the builds never mix. The AVX2,
// AVX-512 and NEON builds (VMATH_FMA) fuse the polynomial steps into FMA instructions: half
// the work, one rounding less per step, so their last bits differ slightly from the SSE2
// and portable builds'; the same goes for the half-band sums.
//
// The few places that need an instruction the vector extensions cannot express (the
// fused multiply-add, the square root, an any-lane test, the AVX-512 window rotation) name
// it per instruction set. The portable build (VMATH_PORTABLE) uses none of them: plain
// vector extensions, which any 64-bit GCC or Clang target compiles, and on x86-64 the very
// operations of the SSE2 build, so the same bits.
#include "VectorMath.h"
#include <cstdint>
#include <cstring>
#include <utility>
#if defined(VMATH_PORTABLE)
#elif defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

#ifndef VMATH_NAMESPACE
#error "define VMATH_NAMESPACE before including"
#endif
#ifndef VMATH_LANES
#define VMATH_LANES 4
#endif

namespace vmath::VMATH_NAMESPACE
{
namespace
{
constexpr int kLanes = VMATH_LANES;
typedef double V __attribute__((vector_size(8 * kLanes)));
typedef long long VI __attribute__((vector_size(8 * kLanes)));
typedef float VF __attribute__((vector_size(4 * kLanes)));
#define VMATH_INLINE static inline __attribute__((always_inline))

VMATH_INLINE V splat(double x)
{
    V v;
    for (int j = 0; j < kLanes; ++j)
        v[j] = x;
    return v;
}
VMATH_INLINE V load(const double* p) { V v; std::memcpy(&v, p, sizeof v); return v; }
VMATH_INLINE void store(double* p, V v) { std::memcpy(p, &v, sizeof v); }
VMATH_INLINE V asDouble(VI v) { V d; std::memcpy(&d, &v, sizeof d); return d; }
VMATH_INLINE VI asInt(V v) { VI i; std::memcpy(&i, &v, sizeof i); return i; }
VMATH_INLINE V select(VI mask, V a, V b) { return asDouble((mask & asInt(a)) | (~mask & asInt(b))); }
VMATH_INLINE V minV(V a, V b) { return select(a < b, a, b); }
VMATH_INLINE V maxV(V a, V b) { return select(a > b, a, b); }
VMATH_INLINE bool any(VI mask)
{
#if VMATH_LANES == 8
    __m512i m;
    std::memcpy(&m, &mask, sizeof m);
    return _mm512_test_epi64_mask(m, m) != 0;
#elif VMATH_LANES == 2
    return (mask[0] | mask[1]) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

// a * b + c, fused where the build has FMA.
VMATH_INLINE V mulAdd(V a, V b, V c)
{
#if defined(VMATH_FMA) && VMATH_LANES == 8
    return _mm512_fmadd_pd(a, b, c);
#elif defined(VMATH_FMA) && defined(__aarch64__)
    return vfmaq_f64(c, a, b);
#elif defined(VMATH_FMA)
    return _mm256_fmadd_pd(a, b, c);
#else
    return a * b + c;
#endif
}

constexpr double kShifter = 6755399441055744.0;   // 1.5 * 2^52: adding it rounds to an integer

// Range reduction for exp: x = k ln 2 + r, r in [-ln2/2, ln2/2] (Cody-Waite
// split of ln 2, the high part with trailing zeros so k * high is exact; r = x exactly
// when k = 0). Returns k as a double and, through ki, the integer bits of k.
VMATH_INLINE V reduce(V x, V& k, VI& ki)
{
    const V t = mulAdd(x, splat(1.4426950408889634), splat(kShifter));
    k = t - splat(kShifter);
    ki = asInt(t) - asInt(splat(kShifter));
    return (x - k * splat(6.93145751953125e-1)) - k * splat(1.42860682030941723212e-6);
}

// (exp(r) - 1 - r) / r^2 by its Taylor series to r^13 overall (truncation below 0.05 ulp).
// Evaluated in Estrin's order (pairs, then powers r^2, r^4, r^8) rather than Horner's: the
// terms are the same, but the longest chain of dependent steps is five instead of twelve, so
// the vectors of a batch overlap in the pipeline instead of waiting on each other. The
// tail is scaled by r^2 < 0.121 in the result, so its rounding stays far below an ulp there.
VMATH_INLINE V expTail(V r)
{
    const V r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const V p01 = mulAdd(splat(1.0 / 6.0), r, splat(0.5));
    const V p23 = mulAdd(splat(1.0 / 120.0), r, splat(1.0 / 24.0));
    const V p45 = mulAdd(splat(1.0 / 5040.0), r, splat(1.0 / 720.0));
    const V p67 = mulAdd(splat(1.0 / 362880.0), r, splat(1.0 / 40320.0));
    const V p89 = mulAdd(splat(1.0 / 39916800.0), r, splat(1.0 / 3628800.0));
    const V p1011 = mulAdd(splat(1.0 / 6227020800.0), r, splat(1.0 / 479001600.0));
    const V q0 = mulAdd(p23, r2, p01), q1 = mulAdd(p67, r2, p45), q2 = mulAdd(p1011, r2, p89);
    return mulAdd(q2, r8, mulAdd(q1, r4, q0));
}

VMATH_INLINE V powerOfTwo(VI ki) { return asDouble((ki + 1023) << 52); }

// exp(x) = 2^k exp(r). Arguments are clamped to [-708, 709], where 2^k stays a normal
// number; the engine never needs more.
VMATH_INLINE V expV(V x)
{
    x = minV(maxV(x, splat(-708.0)), splat(709.0));
    V k;
    VI ki;
    const V r = reduce(x, k, ki);
    const V p = mulAdd(expTail(r), r * r, r) + splat(1.0);
    return p * powerOfTwo(ki);
}

// log10 of a positive normal x: x = 2^e m with m in [sqrt(1/2), sqrt 2);
// ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172, by its odd series to s^23.
VMATH_INLINE V log10V(V x)
{
    const VI bits = asInt(x);
    VI e = ((bits >> 52) & 0x7ff) - 1023;
    V m = asDouble((bits & 0x000fffffffffffffLL) | 0x3ff0000000000000LL);
    const VI big = m > splat(1.4142135623730951);
    m = select(big, m * splat(0.5), m);
    e = e - big;   // the mask is -1 where m was halved
    const V f = m - splat(1.0);
    const V s = f / (splat(2.0) + f);
    const V s2 = s * s;
    // (atanh(s)/s - 1) / s^2 in s^2, Estrin's order as in expTail (scaled by s^2 < 0.03).
    const V t2 = s2 * s2, t4 = t2 * t2, t8 = t4 * t4;
    const V c01 = mulAdd(splat(1.0 / 5.0), s2, splat(1.0 / 3.0));
    const V c23 = mulAdd(splat(1.0 / 9.0), s2, splat(1.0 / 7.0));
    const V c45 = mulAdd(splat(1.0 / 13.0), s2, splat(1.0 / 11.0));
    const V c67 = mulAdd(splat(1.0 / 17.0), s2, splat(1.0 / 15.0));
    const V c89 = mulAdd(splat(1.0 / 21.0), s2, splat(1.0 / 19.0));
    const V q = mulAdd(mulAdd(splat(1.0 / 23.0), t2, c89), t8,
                       mulAdd(mulAdd(c67, t2, c45), t4, mulAdd(c23, t2, c01)));
    const V lnM = mulAdd(splat(2.0) * s, s2 * q, splat(2.0) * s);
    const V ed = asDouble(asInt(splat(kShifter)) + e) - splat(kShifter);
    // log10 2 split so that e * high is exact.
    return mulAdd(ed, splat(3.01029995663611771306e-01),
                  mulAdd(lnM, splat(4.34294481903251816668e-01), ed * splat(3.69423907715893078616e-13)));
}

// tanh near zero: x + x^3 P(x^2) / Q(x^2) (relative error ~2.5e-16 for |x| < 0.625).
// Returns the quotient's numerator and denominator so that callers can share a division.
VMATH_INLINE void tanhRational(V x, V& numerator, V& denominator)
{
    const V z = x * x;
    numerator = x * z
              * mulAdd(mulAdd(splat(-9.64399179425052238628e-1), z, splat(-9.92877231001918586564e1)), z,
                       splat(-1.61468768441708447952e3));
    denominator = mulAdd(mulAdd(z + splat(1.12811678491632931402e2), z, splat(2.23548839060100448583e3)), z,
                         splat(4.84406305325125486048e3));
}

// tanh with a single division: below |x| = 0.625 the rational above, beyond it
// 1 - 2e / (1 + e) with e = exp(-2|x|), which keeps the rounding of a result near 1 to
// about an ulp. Each lane picks its numerator and denominator before the division.
// From |x| = 20 on the result is exactly 1. Valve arguments mostly stay small at moderate
// drive, so a vector without a large lane skips the exponential altogether (its lanes
// come out exactly as they would on the full path).
VMATH_INLINE V tanhV(V x)
{
    const VI signBit = asInt(splat(-0.0));
    const V ax = asDouble(asInt(x) & ~signBit);
    const VI small = ax < splat(0.625);
    V num, den;
    tanhRational(ax, num, den);
    if (! any(~small))
        return asDouble(asInt(ax + num / den) | (asInt(x) & signBit));
    const V e = expV(splat(-2.0) * minV(ax, splat(20.0)));
    const V quotient = select(small, num, splat(2.0) * e) / select(small, den, splat(1.0) + e);
    const V magnitude = select(small, ax + quotient, splat(1.0) - quotient);
    return asDouble(asInt(magnitude) | (asInt(x) & signBit));
}

// Runs f over n values, a vector at a time; the tail is padded with `pad` (a harmless input).
template <class F>
VMATH_INLINE void forEach(const double* in, double* out, int n, double pad, F f)
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes)
        store(out + i, f(load(in + i)));
    if (i < n)
    {
        double tmp[kLanes];
        for (int j = 0; j < kLanes; ++j)
            tmp[j] = i + j < n ? in[i + j] : pad;
        double res[kLanes];
        store(res, f(load(tmp)));
        for (int j = 0; i + j < n; ++j)
            out[i + j] = res[j];
    }
}

void expBatch(const double* in, double* out, int n) noexcept { forEach(in, out, n, 0.0, [](V v) { return expV(v); }); }
void log10Batch(const double* in, double* out, int n) noexcept { forEach(in, out, n, 1.0, [](V v) { return log10V(v); }); }
void tanhBatch(const double* in, double* out, int n) noexcept { forEach(in, out, n, 0.0, [](V v) { return tanhV(v); }); }

// A vector of outputs at a time, each summed over k in ascending order exactly as the
// scalar loop below does (with FMA in the builds that have it), so every output is the same
// bits whether it falls in a vector or in the tail: the result never depends on how the
// host splits its blocks.
VMATH_INLINE double scalarMulAdd(double a, double b, double c)
{
#ifdef VMATH_FMA
    return __builtin_fma(a, b, c);
#else
    return a * b + c;
#endif
}

#if VMATH_LANES == 8 && defined(VMATH_FMA)
// Sixteen outputs of the half-band sum from eight aligned-to-the-window loads: the window
// w[i + s .. i + s + 7] for every shift s is put together from two neighbouring loads in the
// registers (one lane rotation) instead of being loaded again. A 64-byte load at a shift
// that is not a multiple of eight straddles two cache lines, so the straightforward loop
// paid about two loads per tap; the sums themselves are the same operations in the same
// order, so the outputs are the same bits.
template <int S>
VMATH_INLINE __m512d windowAt(const __m512d* b)
{
    if constexpr (S % 8 == 0)
        return b[S / 8];
    else
        return _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(0xff, _mm512_castpd_si512(b[S / 8 + 1]),
                                                              _mm512_castpd_si512(b[S / 8]), S % 8));
}

template <int K>
VMATH_INLINE void halfBandTap(const __m512d* b, const double* taps, __m512d& lo, __m512d& hi)
{
    const __m512d t = _mm512_set1_pd(taps[K]);
    lo = _mm512_fmadd_pd(t, _mm512_add_pd(windowAt<23 - K>(b), windowAt<24 + K>(b)), lo);
    hi = _mm512_fmadd_pd(t, _mm512_add_pd(windowAt<31 - K>(b), windowAt<32 + K>(b)), hi);
}

template <int... K>
VMATH_INLINE void halfBandSixteen(const double* taps, const double* w, double* out, std::integer_sequence<int, K...>)
{
    __m512d b[8];
    for (int q = 0; q < 7; ++q)
        b[q] = _mm512_loadu_pd(w + 8 * q);
    b[7] = _mm512_maskz_loadu_pd(0x7f, w + 56);   // w[63] lies past the window: never read
    __m512d lo = _mm512_setzero_pd(), hi = _mm512_setzero_pd();
    (halfBandTap<K>(b, taps, lo, hi), ...);
    _mm512_storeu_pd(out, lo);
    _mm512_storeu_pd(out + 8, hi);
}
#endif

void halfBandBatch(const double* taps, const double* w, int m, double* out) noexcept
{
    int i = 0;
#if VMATH_LANES == 8 && defined(VMATH_FMA)
    for (; i + 16 <= m; i += 16)
        halfBandSixteen(taps, w + i, out + i, std::make_integer_sequence<int, 24> {});
#elif VMATH_LANES == 2
    // Two-lane vectors: four of them share each tap's broadcast, so that four independent
    // chains of fused steps hide each other's latency (the same steps per output as below).
    for (; i + 4 * kLanes <= m; i += 4 * kLanes)
    {
        V acc[4] = { splat(0.0), splat(0.0), splat(0.0), splat(0.0) };
#pragma GCC unroll 24
        for (int k = 0; k < 24; ++k)
        {
            const V t = splat(taps[k]);
            for (int v = 0; v < 4; ++v)
                acc[v] = mulAdd(t, load(w + i + v * kLanes + 23 - k) + load(w + i + v * kLanes + 24 + k), acc[v]);
        }
        for (int v = 0; v < 4; ++v)
            store(out + i + v * kLanes, acc[v]);
    }
#endif
    for (; i + 2 * kLanes <= m; i += 2 * kLanes)   // two vectors of outputs share each tap's broadcast
    {
        V lo = splat(0.0), hi = splat(0.0);
#pragma GCC unroll 24
        for (int k = 0; k < 24; ++k)
        {
            const V t = splat(taps[k]);
            lo = mulAdd(t, load(w + i + 23 - k) + load(w + i + 24 + k), lo);
            hi = mulAdd(t, load(w + i + kLanes + 23 - k) + load(w + i + kLanes + 24 + k), hi);
        }
        store(out + i, lo);
        store(out + i + kLanes, hi);
    }
    for (; i + kLanes <= m; i += kLanes)
    {
        V acc = splat(0.0);
        for (int k = 0; k < 24; ++k)
            acc = mulAdd(splat(taps[k]), load(w + i + 23 - k) + load(w + i + 24 + k), acc);
        store(out + i, acc);
    }
    for (; i < m; ++i)
    {
        double acc = 0.0;
        for (int k = 0; k < 24; ++k)
            acc = scalarMulAdd(taps[k], w[i + 23 - k] + w[i + 24 + k], acc);
        out[i] = acc;
    }
}

// The oversampler's two phases, split and merged a vector at a time (lane shuffles; the
// values themselves are only moved, or doubled, which is exact).
#if VMATH_LANES == 8
#define VMATH_EVEN 0, 2, 4, 6, 8, 10, 12, 14
#define VMATH_ODD 1, 3, 5, 7, 9, 11, 13, 15
#define VMATH_ZIP_LOW 0, 8, 1, 9, 2, 10, 3, 11
#define VMATH_ZIP_HIGH 4, 12, 5, 13, 6, 14, 7, 15
#elif VMATH_LANES == 2
#define VMATH_EVEN 0, 2
#define VMATH_ODD 1, 3
#define VMATH_ZIP_LOW 0, 2
#define VMATH_ZIP_HIGH 1, 3
#else
#define VMATH_EVEN 0, 2, 4, 6
#define VMATH_ODD 1, 3, 5, 7
#define VMATH_ZIP_LOW 0, 4, 1, 5
#define VMATH_ZIP_HIGH 2, 6, 3, 7
#endif

void splitPhasesBatch(const double* interleaved, int m, double* phase0, double* phase1) noexcept
{
    int i = 0;
    for (; i + kLanes <= m; i += kLanes)
    {
        const V a = load(interleaved + 2 * i), b = load(interleaved + 2 * i + kLanes);
        store(phase0 + i, __builtin_shufflevector(a, b, VMATH_EVEN));
        store(phase1 + i, __builtin_shufflevector(a, b, VMATH_ODD));
    }
    for (; i < m; ++i)
    {
        phase0[i] = interleaved[2 * i];
        phase1[i] = interleaved[2 * i + 1];
    }
}

void mergePhasesBatch(const double* halfPhase0, const double* phase1, int m, double* interleaved) noexcept
{
    int i = 0;
    for (; i + kLanes <= m; i += kLanes)
    {
        const V a = splat(2.0) * load(halfPhase0 + i), b = load(phase1 + i);
        // Lanes 0, n, 1, n + 1, ... of (a, b), then the same from the upper halves.
        store(interleaved + 2 * i, __builtin_shufflevector(a, b, VMATH_ZIP_LOW));
        store(interleaved + 2 * i + kLanes, __builtin_shufflevector(a, b, VMATH_ZIP_HIGH));
    }
    for (; i < m; ++i)
    {
        interleaved[2 * i] = 2.0 * halfPhase0[i];
        interleaved[2 * i + 1] = phase1[i];
    }
}

// Lane access for the fused kernels: whole vectors, and a padded partial one at the end.
VMATH_INLINE V lanes(const double* p, int i, int n, double pad)
{
    if (i + kLanes <= n)
        return load(p + i);
    double tmp[kLanes];
    for (int j = 0; j < kLanes; ++j)
        tmp[j] = i + j < n ? p[i + j] : pad;
    return load(tmp);
}

VMATH_INLINE void put(double* p, int i, int n, V v)
{
    if (i + kLanes <= n)
        return store(p + i, v);
    double tmp[kLanes];
    store(tmp, v);
    for (int j = 0; i + j < n; ++j)
        p[i + j] = tmp[j];
}

// Runs body(i, in, out) over n lanes: whole vectors straight from memory in a tight loop,
// then a last partial vector through padded copies. in(p, i, pad) reads lanes, out(p, i, v)
// writes them.
template <class Body>
VMATH_INLINE void overLanes(int n, Body body)
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes)
        body(i, [](const double* p, int at, double) { return load(p + at); },
             [](double* p, int at, V v) { store(p + at, v); });
    if (i < n)
        body(i, [n](const double* p, int at, double pad) { return lanes(p, at, n, pad); },
             [n](double* p, int at, V v) { put(p, at, n, v); });
}

void valveBlendBatch(const double* x, const double* base, const Kernels::Valve& v, int n, double* out) noexcept
{
    overLanes(n, [&](int i, auto in, auto write) {
        const V k = in(v.k, i, 1.0), b = in(base, i, 0.0), amount = in(v.amount, i, 0.0);
        const V th = tanhV(mulAdd(k, in(x, i, 0.0), in(v.bias, i, 0.0)));
        // Times the reciprocal, as the settled kernel below: the two agree to the bit, so
        // where the settings settle leaves no trace in the output.
        const V shaped = (th - in(v.tanhBias, i, 0.0)) * (splat(1.0) / (in(v.slopeAtBias, i, 1.0) * k));
        write(out, i, select(amount > splat(0.0), mulAdd(amount, shaped - b, b), b));
    });
}

void valveBlendConstantBatch(const double* x, const double* base, const Kernels::ValveConstants& v, int n,
                             double* out) noexcept
{
    const V k = splat(v.k), bias = splat(v.bias), tanhBias = splat(v.tanhBias);
    const V inverseSlope = splat(v.inverseSlope), amount = splat(v.amount);
    overLanes(n, [&](int i, auto in, auto write) {
        const V b = in(base, i, 0.0);
        const V shaped = (tanhV(mulAdd(k, in(x, i, 0.0), bias)) - tanhBias) * inverseSlope;
        write(out, i, mulAdd(amount, shaped - b, b));
    });
}

void compressionValveBatch(const double* a, const double* gain, const double* oneMinusGain, const double* drive,
                           const double* biasScale, int n, double* out) noexcept
{
    overLanes(n, [&](int i, auto in, auto write) {
        const V x = in(a, i, 0.0);
        const V vm = in(oneMinusGain, i, 0.0) * in(drive, i, 0.0);
        const V bias = vm * in(biasScale, i, 0.0);
        const V tb = tanhV(bias);   // |bias| stays below 0.4: the cheap branch
        const V shaped = (tanhV(mulAdd(vm, x, bias)) - tb) / (mulAdd(-tb, tb, splat(1.0)) * vm);
        write(out, i, select(vm > splat(1e-4), shaped, x) * in(gain, i, 1.0));
    });
}

void transformerBatch(const double* a, const double* lp, const double* drive, const double* amount, int n,
                      double* out) noexcept
{
    overLanes(n, [&](int i, auto in, auto write) {
        const V x = in(a, i, 0.0), low = in(lp, i, 0.0), td = in(drive, i, 1.0);
        const V saturated = tanhV(low * td) * (splat(1.0) / td) + (x - low);   // as the settled kernel
        const VI on = (in(amount, i, 0.0) > splat(0.0)) & (td > splat(1e-4));
        write(out, i, select(on, saturated, x));
    });
}

void transformerConstantBatch(const double* a, const double* lp, double drive, int n, double* out) noexcept
{
    const V td = splat(drive), inverse = splat(1.0 / drive);
    overLanes(n, [&](int i, auto in, auto write) {
        const V low = in(lp, i, 0.0);
        write(out, i, tanhV(low * td) * inverse + (in(a, i, 0.0) - low));
    });
}

// The vari-mu curve starts a quarter of its knee below the threshold, grows quadratically
// and straightens out at variSlope; the soft knee is the textbook quadratic blend. Lanes
// whose envelope is silent, or whose level lies below the start of both curves, come out
// as exactly 0 without the logarithm or the exponential being needed; whole vectors of
// them skip those. The two divisions by the law's settings are products with their
// reciprocals (-1 / variKnee, slope / (2 knee)), formed per lane while the law moves and once
// when it has settled, in the same way, so both kernels give the same bits.
struct LawLanes
{
    V threshold, slope, knee, variWeight, variSlope, variKnee;
    V negativeInverseVariKnee, kneeScale;
};

VMATH_INLINE void completeLaw(LawLanes& l)
{
    l.negativeInverseVariKnee = -(splat(1.0) / l.variKnee);
    l.kneeScale = l.slope / (splat(2.0) * l.knee);
}

// N vectors at a time, step by step side by side: each vector is one long chain (a logarithm,
// then an exponential), and interleaving two keeps the pipeline busy where one would wait.
template <int N>
VMATH_INLINE void gainCurve(const V* env, const LawLanes& l, V* out)
{
    constexpr double kZeroVu = 0.28284271247461906;   // detector units of 0 VU
    VI audible[N], anyAudible = {};
    for (int v = 0; v < N; ++v)
        anyAudible |= audible[v] = env[v] > splat(1e-12);
    if (! any(anyAudible))
    {
        for (int v = 0; v < N; ++v)
            out[v] = splat(0.0);
        return;
    }
    V over[N], h[N], g[N];
    VI vari[N], anyVari = {};
    for (int v = 0; v < N; ++v)
    {
        over[v] = splat(20.0) * log10V(select(audible[v], env[v] / splat(kZeroVu), splat(1.0))) - l.threshold;
        h[v] = over[v] + l.variKnee * splat(0.25);
        anyVari |= vari[v] = (l.variWeight > splat(1e-6)) & (h[v] > splat(0.0));
        g[v] = splat(0.0);
    }
    if (any(anyVari))
        for (int v = 0; v < N; ++v)
        {
            const V expTerm = expV(h[v] * l.negativeInverseVariKnee);
            g[v] = select(vari[v], l.variWeight * l.variSlope * (h[v] - l.variKnee * (splat(1.0) - expTerm)), g[v]);
        }
    const VI knee = l.variWeight < splat(0.999999);
    for (int v = 0; v < N; ++v)
    {
        if (any(knee))
        {
            const V twice = splat(2.0) * over[v];
            const V rising = over[v] + l.knee * splat(0.5);
            V q = select(twice >= l.knee, over[v] * l.slope, rising * rising * l.kneeScale);
            q = select(twice <= -l.knee, splat(0.0), q);
            g[v] = select(knee, g[v] + (splat(1.0) - l.variWeight) * q, g[v]);
        }
        out[v] = select(audible[v], minV(g[v], splat(40.0)), splat(0.0));
    }
}

void gainReductionBatch(const double* envelope, const Kernels::GainLaw& law, int n, double* reduction) noexcept
{
    overLanes(n, [&](int i, auto in, auto write) {
        LawLanes l { in(law.threshold, i, 0.0), in(law.slope, i, 0.0), in(law.knee, i, 1.0),
                     in(law.variWeight, i, 0.0), in(law.variSlope, i, 0.0), in(law.variKnee, i, 1.0), {}, {} };
        completeLaw(l);
        const V env = in(envelope, i, 0.0);
        V r;
        gainCurve<1>(&env, l, &r);
        write(reduction, i, r);
    });
}

void gainReductionConstantBatch(const double* envelope, const Kernels::GainLawConstants& law, int n,
                                double* reduction) noexcept
{
    LawLanes l { splat(law.threshold), splat(law.slope), splat(law.knee),
                 splat(law.variWeight), splat(law.variSlope), splat(law.variKnee), {}, {} };
    completeLaw(l);
    int i = 0;
    constexpr int N = 4;
    for (; i + N * kLanes <= n; i += N * kLanes)
    {
        V env[N], r[N];
        for (int v = 0; v < N; ++v)
            env[v] = load(envelope + i + v * kLanes);
        gainCurve<N>(env, l, r);
        for (int v = 0; v < N; ++v)
            store(reduction + i + v * kLanes, r[v]);
    }
    for (; i < n; i += kLanes)
    {
        const V env = lanes(envelope, i, n, 0.0);
        V r;
        gainCurve<1>(&env, l, &r);
        put(reduction, i, n, r);
    }
}

void gainFromReductionBatch(const double* reduction, int n, double* gain, double* oneMinusGain) noexcept
{
    constexpr double kDbToNeper = 0.11512925464970229;   // ln(10) / 20
    overLanes(n, [&](int i, auto in, auto write) {
        const V g = expV(-in(reduction, i, 0.0) * splat(kDbToNeper));
        write(gain, i, g);
        write(oneMinusGain, i, splat(1.0) - g);
    });
}

// The square root is correctly rounded in every instruction set: the same bits as std::sqrt.
VMATH_INLINE V sqrtV(V x)
{
#if defined(VMATH_PORTABLE)
    for (int j = 0; j < kLanes; ++j)
        x[j] = __builtin_sqrt(x[j]);   // one instruction each: the engine builds without errno
#elif defined(__aarch64__)
    x = vsqrtq_f64(x);
#elif VMATH_LANES == 8
    __m512d m;
    std::memcpy(&m, &x, sizeof m);
    m = _mm512_maskz_sqrt_pd(0xff, m);   // (the unmasked form trips a false warning in GCC 12)
    std::memcpy(&x, &m, sizeof m);
#elif defined(__AVX__)
    __m256d m;
    std::memcpy(&m, &x, sizeof m);
    m = _mm256_sqrt_pd(m);
    std::memcpy(&x, &m, sizeof m);
#else
    __m128d halves[2];
    std::memcpy(halves, &x, sizeof halves);
    halves[0] = _mm_sqrt_pd(halves[0]);
    halves[1] = _mm_sqrt_pd(halves[1]);
    std::memcpy(&x, halves, sizeof halves);
#endif
    return x;
}

void punchLevelBatch(const double* sc, const double* meanSquare, double punch, int n, double* level) noexcept
{
    const V peakWeight = splat(1.0 - punch), rmsWeight = splat(punch);
    overLanes(n, [&](int i, auto in, auto write) {
        const V magnitude = asDouble(asInt(in(sc, i, 0.0)) & ~asInt(splat(-0.0)));
        write(level, i, magnitude * peakWeight + rmsWeight * sqrtV(splat(2.0) * in(meanSquare, i, 0.0)));
    });
}

// The PUNCH smoothing at PUNCH 0 (rises taken whole): see Kernels::risesAtOnce.
bool risesAtOnceBatch(const double* raw, double start, int n, double* smoothed) noexcept
{
    const V tiny = splat(1e-12);
    VI differs = {};
    double previous = start;   // the smoothed value before lane i, assumed to be the flushed raw one
    int i = 0;
    for (; i + kLanes <= n; i += kLanes)
    {
        const V r = load(raw + i);
        const V flushed = select(r < tiny, splat(0.0), r);
        V before;
        before[0] = previous;
        for (int j = 1; j < kLanes; ++j)
            before[j] = flushed[j - 1];
        V next = select(r > before, before + (r - before), r);
        next = select(next < tiny, splat(0.0), next);
        differs |= asInt(next) ^ asInt(flushed);   // bit for bit (a NaN never passes: r > before is false, next = r)
        differs |= (r != r);
        store(smoothed + i, flushed);
        previous = flushed[kLanes - 1];
    }
    bool same = ! any(differs);
    for (; i < n; ++i)
    {
        const double r = raw[i];
        const double flushed = r < 1e-12 ? 0.0 : r;
        double next = r > previous ? previous + (r - previous) : r;
        next = next < 1e-12 ? 0.0 : next;
        same = same && next == flushed && r == r;
        smoothed[i] = flushed;
        previous = flushed;
    }
    return same;
}

VMATH_INLINE V finiteOrZero(V v)
{
    const V magnitude = asDouble(asInt(v) & ~asInt(splat(-0.0)));
    return select(magnitude <= splat(1.7976931348623157e308), v, splat(0.0));   // false for NaN
}

// Pairwise: (v0 + v1) + (v2 + v3), and with eight lanes that plus (v4 + v5) + (v6 + v7);
// with two lanes just v0 + v1.
VMATH_INLINE double sumLanes(V v)
{
#if VMATH_LANES == 2
    return v[0] + v[1];
#else
    double sum = (v[0] + v[1]) + (v[2] + v[3]);
#if VMATH_LANES == 8
    sum += (v[4] + v[5]) + (v[6] + v[7]);
#endif
    return sum;
#endif
}

double readInputBatch(const float* in, int m, double* out) noexcept
{
    V energy = splat(0.0);
    int i = 0;
    for (; i + kLanes <= m; i += kLanes)
    {
        VF f;
        std::memcpy(&f, in + i, sizeof f);
        const V x = finiteOrZero(__builtin_convertvector(f, V));
        store(out + i, x);
        energy += x * x;
    }
    double total = sumLanes(energy);
    for (; i < m; ++i)
    {
        const double x = static_cast<double>(in[i]);
        out[i] = x - x == 0.0 ? x : 0.0;   // x - x is NaN for infinities and NaN
        total += out[i] * out[i];
    }
    return total;
}

void mixOutputBatch(const double* x, const double* dry, const Kernels::Mix& mix, int m, float* out,
                    double* energies) noexcept
{
    V wetEnergy = splat(0.0), outEnergy = splat(0.0);
    overLanes(m, [&](int i, auto in, auto) {
        const V wet = in(x, i, 0.0) / in(mix.calScale, i, 1.0);
        const V drySignal = in(dry, i, 0.0);
        const V inner = drySignal + (wet * in(mix.gain, i, 0.0) - drySignal) * in(mix.mix, i, 0.0);
        const V o = finiteOrZero(drySignal + (inner - drySignal) * in(mix.engage, i, 0.0));
        wetEnergy += wet * wet;   // padded lanes are 0
        outEnergy += o * o;
        const VF f = __builtin_convertvector(o, VF);
        if (i + kLanes <= m)
            std::memcpy(out + i, &f, sizeof f);
        else
            for (int j = 0; i + j < m; ++j)
                out[i + j] = f[j];
    });
    energies[0] += sumLanes(wetEnergy);
    energies[1] += sumLanes(outEnergy);
}
} // namespace

extern const Kernels kernels;
const Kernels kernels { expBatch,
                        log10Batch,
                        tanhBatch,
                        halfBandBatch,
                        splitPhasesBatch,
                        mergePhasesBatch,
                        valveBlendBatch,
                        valveBlendConstantBatch,
                        compressionValveBatch,
                        transformerBatch,
                        transformerConstantBatch,
                        gainReductionBatch,
                        gainReductionConstantBatch,
                        gainFromReductionBatch,
                        punchLevelBatch,
                        risesAtOnceBatch,
                        readInputBatch,
                        mixOutputBatch };
} // namespace vmath::VMATH_NAMESPACE
