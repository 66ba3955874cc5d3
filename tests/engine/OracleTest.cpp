// The optimised engine against the frozen straightforward one: same signals, same
// settings, same block splits, and every output sample and published value must agree.
#include "CompressorEngine.h"
#include "VectorMath.h"
#include "oracle/CompressorEngine.h"
#include "Workload.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using workload::everyStageOn;

namespace
{
constexpr double kSampleTolerance = 1e-6;
constexpr double kMeterTolerance = 1e-5;

using Signal = std::vector<float>;
using Generator = std::function<Signal(int channel, int length, double rate)>;
using Automation = std::function<void(double progress, ParameterSnapshot&)>;

Signal musicLike(int channel, int length, double rate, double scale = 1.0)
{
    std::mt19937 rng(static_cast<unsigned>(7 + channel));
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    Signal s(static_cast<size_t>(length));
    for (int n = 0; n < length; ++n)
    {
        const double t = n / rate;
        const double swell = 0.6 + 0.4 * std::sin(2 * M_PI * 1.3 * t + channel);
        const double tones = 0.45 * std::sin(2 * M_PI * 55 * t) + 0.25 * std::sin(2 * M_PI * (440 + 3 * channel) * t)
                           + 0.1 * std::sin(2 * M_PI * 3100 * t);
        s[static_cast<size_t>(n)] = static_cast<float>(scale * (swell * tones + noise(rng)));
    }
    return s;
}

struct SignalCase { const char* name; Generator make; };

const std::vector<SignalCase>& signalCases()
{
    static const std::vector<SignalCase> cases {
        { "music", [](int c, int n, double r) { return musicLike(c, n, r); } },
        { "impulses", [](int c, int n, double r) {
              Signal s(static_cast<size_t>(n), 0.0f);
              const int every = static_cast<int>(r / 10);
              for (int i = c * 17; i < n; i += every)
                  s[static_cast<size_t>(i)] = (i / every) % 2 ? -1.0f : 1.0f;
              return s; } },
        { "silence", [](int, int n, double) { return Signal(static_cast<size_t>(n), 0.0f); } },
        { "nonFiniteBursts", [](int c, int n, double r) {
              Signal s = musicLike(c, n, r);
              const float bad[3] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity() };
              for (int i = 1000, k = 0; i < n; i += 3001, ++k)
                  for (int j = 0; j < 40 && i + j < n; ++j)
                      s[static_cast<size_t>(i + j)] = bad[(k + j) % 3];
              return s; } },
        { "fullScaleSquare", [](int c, int n, double r) {
              Signal s(static_cast<size_t>(n));
              const double period = r / (100.0 + c);
              for (int i = 0; i < n; ++i)
                  s[static_cast<size_t>(i)] = std::fmod(i, period) < period / 2 ? 1.0f : -1.0f;
              return s; } },
        { "veryQuiet", [](int c, int n, double r) { return musicLike(c, n, r, 1e-5); } },
    };
    return cases;
}

struct SettingCase { std::string name; ParameterSnapshot snapshot; Automation automate; };

ParameterSnapshot with(const std::function<void(ParameterSnapshot&)>& change, ParameterSnapshot s = {})
{
    change(s);
    return s;
}

// Sweeps go up and back down once over the render; choices step through every index.
double triangle(double p) { return p < 0.5 ? 2 * p : 2 - 2 * p; }
float sweep(double p, double lo, double hi) { return static_cast<float>(lo + (hi - lo) * triangle(p)); }
int32_t step(double p, int last) { return static_cast<int32_t>(std::lround(triangle(p) * last)); }

std::vector<SettingCase> settingCases()
{
    std::vector<SettingCase> cases {
        { "defaults", {}, {} },
        { "everyStageOn", everyStageOn(), {} },
        { "clean", with([](auto& s) { s.drive = 0; s.compress = 0; }), {} },
        { "hardAndDriven", with([](auto& s) { s.compress = 10; s.drive = 10; s.punch = 40; }), {} },
        { "dual", with([](auto& s) { s.dual = true; s.compress = 7; }), {} },
        { "dualEveryStage", with([](auto& s) { s.dual = true; }, everyStageOn()), {} },
        { "bypassed", with([](auto& s) { s.active = false; }), {} },
        { "toneDark", with([](auto& s) { s.tone = -5; s.compress = 6; }), {} },
        { "xfmrOnly", with([](auto& s) { s.xfmr = true; s.compress = 6; }), {} },
    };
    for (int m = 0; m < 3; ++m)
        cases.push_back({ "model" + std::to_string(m), with([m](auto& s) { s.model = m; s.compress = 7; }), {} });
    for (int r = 0; r < 5; ++r)
        cases.push_back({ "ratio" + std::to_string(r), with([r](auto& s) { s.ratio = r; s.compress = 7; }), {} });
    for (int t = 0; t < 7; ++t)
        cases.push_back({ "timing" + std::to_string(t), with([t](auto& s) { s.timing = t; s.compress = 7; }), {} });

    const std::vector<std::pair<const char*, Automation>> sweeps {
        { "model", [](double p, auto& s) { s.model = step(p, 2); } },
        { "compress", [](double p, auto& s) { s.compress = sweep(p, 0, 10); } },
        { "makeup", [](double p, auto& s) { s.makeup = sweep(p, -12, 24); } },
        { "timing", [](double p, auto& s) { s.timing = step(p, 6); } },
        { "attack", [](double p, auto& s) { s.timing = 6; s.attack = sweep(p, 0.4, 35); } },
        { "recovery", [](double p, auto& s) { s.timing = 6; s.recovery = sweep(p, 0.02, 3.6); } },
        { "ratio", [](double p, auto& s) { s.ratio = step(p, 4); } },
        { "density", [](double p, auto& s) { s.density = triangle(p) > 0.5; } },
        { "xfmr", [](double p, auto& s) { s.xfmr = triangle(p) > 0.5; } },
        { "punch", [](double p, auto& s) { s.punch = sweep(p, 0, 100); } },
        { "drive", [](double p, auto& s) { s.drive = sweep(p, 0, 10); } },
        { "tone", [](double p, auto& s) { s.tone = sweep(p, -5, 5); } },
        { "schpf", [](double p, auto& s) { s.schpf = step(p, 6); } },
        { "mix", [](double p, auto& s) { s.mix = sweep(p, 0, 100); } },
        { "dual", [](double p, auto& s) { s.dual = triangle(p) > 0.5; } },
        { "cal", [](double p, auto& s) { s.cal = sweep(p, -24, -6); } },
        { "agc", [](double p, auto& s) { s.agc = triangle(p) > 0.3; } },
        { "active", [](double p, auto& s) { s.active = triangle(p) < 0.5; } },
    };
    for (const auto& [name, automate] : sweeps)
        cases.push_back({ std::string("sweep_") + name, with([](auto& s) { s.compress = 6; }), automate });
    return cases;
}

struct RenderSetup { double rate = 48000; int blockSize = 512; int channels = 2; double seconds = 0.4; };

// Largest difference seen over all runs, for the report.
double& worstSampleDifference()
{
    static double worst = 0;
    return worst;
}

void compare(const SignalCase& signal, const SettingCase& setting, const RenderSetup& run)
{
    const std::string where = std::string(signal.name) + " / " + setting.name + " @" + std::to_string(run.rate)
                            + " Hz, block " + std::to_string(run.blockSize) + ", " + std::to_string(run.channels) + " ch";
    const int length = static_cast<int>(run.seconds * run.rate);
    std::vector<Signal> fast, reference;
    for (int c = 0; c < run.channels; ++c)
        fast.push_back(signal.make(c, length, run.rate));
    reference = fast;

    auto engine = std::make_unique<CompressorEngine>();
    auto oracleEngine = std::make_unique<oracle::CompressorEngine>();
    engine->prepare(run.rate);
    oracleEngine->prepare(run.rate);

    double worst = 0;
    ParameterSnapshot snapshot = setting.snapshot;
    for (int offset = 0; offset < length; offset += run.blockSize)
    {
        if (setting.automate)
            setting.automate(static_cast<double>(offset) / length, snapshot);
        const int n = std::min(run.blockSize, length - offset);
        float* a[2] = { fast[0].data() + offset, run.channels > 1 ? fast[1].data() + offset : nullptr };
        float* b[2] = { reference[0].data() + offset, run.channels > 1 ? reference[1].data() + offset : nullptr };
        engine->process(a, run.channels, n, snapshot);
        oracleEngine->process(b, run.channels, n, snapshot);

        for (int c = 0; c < run.channels; ++c)
            for (int i = 0; i < n; ++i)
                worst = std::max(worst, std::abs(static_cast<double>(a[c][i]) - b[c][i]));
        ASSERT_LE(worst, kSampleTolerance) << where << ", block at " << offset;
        ASSERT_NEAR(engine->grDb.load(), oracleEngine->grDb.load(), kMeterTolerance) << where << ", block at " << offset;
        ASSERT_NEAR(engine->inputDb.load(), oracleEngine->inputDb.load(), kMeterTolerance) << where;
        ASSERT_NEAR(engine->outputDb.load(), oracleEngine->outputDb.load(), kMeterTolerance) << where;
        ASSERT_NEAR(engine->autoGainDb.load(), oracleEngine->autoGainDb.load(), kMeterTolerance) << where;
        ASSERT_EQ(engine->autoGainListening.load(), oracleEngine->autoGainListening.load()) << where;
    }
    worstSampleDifference() = std::max(worstSampleDifference(), worst);
}

const SignalCase& signalNamed(const char* name)
{
    for (const SignalCase& s : signalCases())
        if (std::string(s.name) == name)
            return s;
    throw std::logic_error(name);
}
} // namespace

TEST(Oracle, EverySettingOnEverySignalMatches)
{
    for (const SettingCase& setting : settingCases())
        for (const SignalCase& signal : signalCases())
            compare(signal, setting, RenderSetup {});
    RecordProperty("worstSampleDifference", std::to_string(worstSampleDifference()));
}

TEST(Oracle, TheSse2BuildMatchesToo)
{
    // The CPU picks AVX2 when it has it; older machines run the SSE2 kernels.
    vmath::useIsa(vmath::Isa::sse2);
    for (const char* name : { "everyStageOn", "dualEveryStage", "sweep_drive", "sweep_ratio", "sweep_tone" })
        for (const SettingCase& setting : settingCases())
            if (setting.name == name)
                for (const char* signal : { "music", "impulses", "fullScaleSquare", "nonFiniteBursts" })
                    compare(signalNamed(signal), setting, RenderSetup { 44100, 333, 2, 0.4 });
    vmath::useIsa(vmath::bestIsa());
}

TEST(Oracle, TheAvx2BuildMatchesWhereAvx512IsPreferred)
{
    // On an AVX-512 CPU the four-lane FMA build still serves profiling and AVX2-only machines.
    if (vmath::bestIsa() != vmath::Isa::avx512)
        GTEST_SKIP() << "the AVX2 build is already the one every other test runs";
    vmath::useIsa(vmath::Isa::avx2);
    for (const char* name : { "everyStageOn", "dualEveryStage", "sweep_drive" })
        for (const SettingCase& setting : settingCases())
            if (setting.name == name)
                for (const char* signal : { "music", "impulses", "nonFiniteBursts" })
                    compare(signalNamed(signal), setting, RenderSetup { 48000, 512, 2, 0.4 });
    vmath::useIsa(vmath::bestIsa());
}

TEST(Oracle, SampleRatesBlockSizesAndMonoMatch)
{
    const std::vector<SettingCase> settings { { "defaults", {}, {} }, { "everyStageOn", everyStageOn(), {} },
                                              { "dualEveryStage", with([](auto& s) { s.dual = true; }, everyStageOn()), {} } };
    for (double rate : { 8000.0, 44100.0, 96000.0, 384000.0 })
        for (const SettingCase& setting : settings)
            for (const char* signal : { "music", "impulses", "fullScaleSquare" })
                compare(signalNamed(signal), setting, RenderSetup { rate, 512, 2, 0.25 });
    for (int blockSize : { 1, 33, 512, 4096 })
        for (int channels : { 1, 2 })
            for (const SettingCase& setting : settings)
                compare(signalNamed("music"), setting, RenderSetup { 48000, blockSize, channels, 0.3 });
}

TEST(Oracle, AutoGainMeasurementAndRefinementMatch)
{
    // Long enough for the 0.4 s wait, the 1.5 s first pass and part of the refinement.
    ParameterSnapshot s = everyStageOn();
    compare(signalNamed("music"), { "everyStageOnLong", s, {} }, RenderSetup { 48000, 480, 2, 3.5 });
    s.compress = 9;
    s.dual = true;
    compare(signalNamed("music"), { "dualAgcLong", s, {} }, RenderSetup { 44100, 256, 2, 3.5 });
}

TEST(Oracle, ReportsTheLargestDifference)
{
    std::printf("largest oracle difference so far: %.3g\n", worstSampleDifference());
}
