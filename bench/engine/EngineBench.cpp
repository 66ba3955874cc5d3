// The engine's cost per 512-sample stereo block at 48 kHz, reported also as a real-time
// factor (seconds of audio processed per second of CPU).
#include "CompressorEngine.h"
#ifdef VESK_HAVE_ORACLE
#include "oracle/CompressorEngine.h"
#endif
#include "Workload.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace workload;

enum class Material { music, noise, silence };

template <class Engine>
void runEngine(benchmark::State& state, const ParameterSnapshot& snapshot, Material material = Material::music)
{
    auto engine = std::make_unique<Engine>();
    engine->prepare(kRate);
    // Ten seconds of music-like material, looped.
    const int length = static_cast<int>(10 * kRate);
    std::vector<float> source[2];
    if (material == Material::noise)
        hostNoise(length, source);
    else if (material == Material::music)
        musicLike(length, source);
    else   // digital silence: after the first sub-blocks the engine is at rest
        for (auto& c : source)
            c.assign(static_cast<size_t>(length), 0.0f);
    std::vector<float> block[2] = { std::vector<float>(kBlock), std::vector<float>(kBlock) };
    int position = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            std::copy_n(source[c].begin() + position, kBlock, block[c].begin());
        float* p[2] = { block[0].data(), block[1].data() };
        engine->process(p, 2, kBlock, snapshot);
        benchmark::DoNotOptimize(block[0].data());
        position = (position + kBlock) % (length - kBlock);
    }
    state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate,
                                                      benchmark::Counter::kIsRate);
}

void defaults(benchmark::State& state) { runEngine<CompressorEngine>(state, ParameterSnapshot {}); }
void everyStage(benchmark::State& state) { runEngine<CompressorEngine>(state, everyStageOn()); }
void noiseDefaults(benchmark::State& state) { runEngine<CompressorEngine>(state, ParameterSnapshot {}, Material::noise); }
void noiseEveryStage(benchmark::State& state) { runEngine<CompressorEngine>(state, everyStageOn(), Material::noise); }
void silentDefaults(benchmark::State& state) { runEngine<CompressorEngine>(state, ParameterSnapshot {}, Material::silence); }
void silentEveryStage(benchmark::State& state) { runEngine<CompressorEngine>(state, everyStageOn(), Material::silence); }
#ifdef VESK_HAVE_ORACLE
// The straightforward reference engine, for the before/after comparison.
void oracleDefaults(benchmark::State& state) { runEngine<oracle::CompressorEngine>(state, ParameterSnapshot {}); }
void oracleEveryStage(benchmark::State& state) { runEngine<oracle::CompressorEngine>(state, everyStageOn()); }
#endif
} // namespace

BENCHMARK(defaults)->Name("engine/stereo48k_block512/defaults")->Unit(benchmark::kMicrosecond);
BENCHMARK(everyStage)->Name("engine/stereo48k_block512/every_stage_on")->Unit(benchmark::kMicrosecond);
BENCHMARK(noiseDefaults)->Name("engine/stereo48k_block512_noise/defaults")->Unit(benchmark::kMicrosecond);
BENCHMARK(noiseEveryStage)->Name("engine/stereo48k_block512_noise/every_stage_on")->Unit(benchmark::kMicrosecond);
BENCHMARK(silentDefaults)->Name("engine/stereo48k_block512_silence/defaults")->Unit(benchmark::kMicrosecond);
BENCHMARK(silentEveryStage)->Name("engine/stereo48k_block512_silence/every_stage_on")->Unit(benchmark::kMicrosecond);
#ifdef VESK_HAVE_ORACLE
BENCHMARK(oracleDefaults)->Name("reference/stereo48k_block512/defaults")->Unit(benchmark::kMicrosecond);
BENCHMARK(oracleEveryStage)->Name("reference/stereo48k_block512/every_stage_on")->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK_MAIN();
