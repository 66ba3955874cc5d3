// The busiest kernels one at a time, on sub-block-sized runs as the engine calls them: a
// change to one kernel shows here well above the noise that hides it in the whole engine.
#include "VectorMath.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int kRun = 64;   // double-rate samples of one sub-block

std::vector<double> noise(int n, double lo, double hi, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    std::vector<double> v(static_cast<size_t>(n));
    for (double& x : v)
        x = u(rng);
    return v;
}

void halfBand(benchmark::State& state)
{
    const auto taps = noise(24, -0.3, 0.3, 1);
    const auto window = noise(32 + 48, -1.0, 1.0, 2);
    double out[32];
    for (auto _ : state)
    {
        vmath::kernels().halfBand(taps.data(), window.data() + 1, 32, out);   // not 64-byte aligned, as in the engine
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

void gainReduction(benchmark::State& state)
{
    const auto envelope = noise(kRun, 0.05, 0.6, 3);
    std::vector<double> threshold(kRun, -18.0), slope(kRun, 0.5), knee(kRun, 15.0), weight(kRun, 0.6),
        variSlope(kRun, 0.6), variKnee(kRun, 12.0);
    const vmath::Kernels::GainLaw law { threshold.data(), slope.data(), knee.data(),
                                        weight.data(), variSlope.data(), variKnee.data() };
    double out[kRun];
    for (auto _ : state)
    {
        vmath::kernels().gainReduction(envelope.data(), law, kRun, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

void gainReductionSettled(benchmark::State& state)
{
    const auto envelope = noise(kRun, 0.05, 0.6, 3);
    const vmath::Kernels::GainLawConstants law { -18.0, 0.5, 15.0, 0.6, 0.6, 12.0 };
    double out[kRun];
    for (auto _ : state)
    {
        vmath::kernels().gainReductionConstant(envelope.data(), law, kRun, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

void gainFromReduction(benchmark::State& state)
{
    const auto reduction = noise(kRun, 0.0, 12.0, 4);
    double gain[kRun], oneMinus[kRun];
    for (auto _ : state)
    {
        vmath::kernels().gainFromReduction(reduction.data(), kRun, gain, oneMinus);
        benchmark::DoNotOptimize(gain);
        benchmark::ClobberMemory();
    }
}

void valve(benchmark::State& state)
{
    const double drive = static_cast<double>(state.range(0));   // arguments beyond 0.625 need the exponential
    const auto x = noise(kRun, -0.5 * drive, 0.5 * drive, 5);
    const auto base = noise(kRun, -0.5, 0.5, 6);
    const vmath::Kernels::ValveConstants v { 1.0, 0.1, std::tanh(0.1), 1.0 / (1.0 - std::tanh(0.1) * std::tanh(0.1)), 0.5 };
    double out[kRun];
    for (auto _ : state)
    {
        vmath::kernels().valveBlendConstant(x.data(), base.data(), v, kRun, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(halfBand)->Name("kernel/half_band_32")->Unit(benchmark::kNanosecond);
BENCHMARK(gainReduction)->Name("kernel/gain_reduction_64")->Unit(benchmark::kNanosecond);
BENCHMARK(gainReductionSettled)->Name("kernel/gain_reduction_settled_64")->Unit(benchmark::kNanosecond);
BENCHMARK(gainFromReduction)->Name("kernel/gain_from_reduction_64")->Unit(benchmark::kNanosecond);
BENCHMARK(valve)->Name("kernel/valve_64/drive")->Arg(1)->Arg(4)->Unit(benchmark::kNanosecond);
