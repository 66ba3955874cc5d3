#include "GlueDecision.h"
#include "TestMusic.h"
#include <benchmark/benchmark.h>

using namespace corvale::autoreglage;

// A full capture (six seconds, stereo, 48 kHz) of music that needs a bisected COMPRESS:
// GR(0), GR(10), eleven bisection steps and the final probe, fourteen engine passes.
static void glueAnalysisSixSecondsStereo (benchmark::State& state)
{
    const auto music = testmusic::riff (-16.0, 6.0, 2);
    const ParameterSnapshot snapshot;

    float compress = 0.0f;
    for (auto _ : state)
    {
        const Resultat r = analyseCapture (music, testmusic::kRate, snapshot);
        benchmark::DoNotOptimize (r.settings.data());
        compress = r.settings.size() == 9 ? r.settings[1].second : -1.0f;
    }
    // Between 0 and 10 exclusive: the bisection ran, so each analysis put fourteen passes of
    // the six seconds through the engine.
    state.counters["compress"] = compress;
    // Seconds of stereo audio through the engine per second of wall time (GR(0) and GR(10)
    // run side by side, so this is the analysis's rate, not one core's).
    constexpr double kAudioSecondsPerAnalysis = 14 * 6.0;
    state.counters["engine_realtime_x"] = benchmark::Counter (
        static_cast<double> (state.iterations()) * kAudioSecondsPerAnalysis, benchmark::Counter::kIsRate);
}

BENCHMARK (glueAnalysisSixSecondsStereo)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

BENCHMARK_MAIN();
