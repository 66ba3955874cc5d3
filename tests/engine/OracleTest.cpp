// The optimised engine against the frozen straightforward one: same signals, same
// settings, same block splits, and every output sample and published value must agree.
#include "CompressorEngine.h"
#include "VectorMath.h"
#include "ReferenceEngine.h"
#include "Workload.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using workload::everyStageOn;

namespace
{
// Largest allowed difference per sample, in linear units where full scale is 1.0, so 1e-6 lies 120
// dB below full scale. The meter limit next to it is in dB instead.
constexpr double kSampleTolerance = 1e-6;
constexpr double kMeterTolerance = 1e-5;

using Signal = std::vector<float>;
using Generator = std::function<Signal(int channel, int length, double rate)>;
using Automation = std::function<void(double progress, ParameterSnapshot&)>;

// Seeding the noise from the channel number makes the signal repeatable: two calls with the same
// arguments return the same samples, which the bit-exact comparison of two builds relies on. The
// channels still differ in noise, in swell phase and in one tone (440 Hz against 443 Hz).
Signal musicLike(int channel, int length, double rate, double scale = 1.0)
{
    std::mt19937 rng(static_cast<unsigned>(7 + channel));
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    Signal s(static_cast<size_t>(length));
    for (int n = 0; n < length; ++n)
    {
        const double t = n / rate;
        // The swell runs from 0.2 to 1.0 and the tones add up to 0.8 at most, so with the noise a
        // sample stays within 0.85 at scale 1. A scale of 1.6 raises that bound to 1.36, above
        // full scale.
        const double swell = 0.6 + 0.4 * std::sin(2 * M_PI * 1.3 * t + channel);
        const double tones = 0.45 * std::sin(2 * M_PI * 55 * t) + 0.25 * std::sin(2 * M_PI * (440 + 3 * channel) * t)
                           + 0.1 * std::sin(2 * M_PI * 3100 * t);
        s[static_cast<size_t>(n)] = static_cast<float>(scale * (swell * tones + noise(rng)));
    }
    return s;
}

// `make` is called once per channel with a length in samples. The concatenated signals built
// further down ignore that length and return their own.
struct SignalCase { const char* name; Generator make; };

// The list is a function-local static, so references into it stay valid until the program ends.
// signalNamed returns such a reference.
const std::vector<SignalCase>& signalCases()
{
    static const std::vector<SignalCase> cases {
        { "music", [](int c, int n, double r) { return musicLike(c, n, r); } },
        { "impulses", [](int c, int n, double r) {
              Signal s(static_cast<size_t>(n), 0.0f);
              // Ten impulses per second with alternating sign: at 48 kHz they fall on samples 0
              // (+1), 4800 (-1), 9600 (+1). Channel 1 starts 17 samples later, which is less than
              // the spacing at the rates used here, so `i / every` still gives the impulse number.
              const int every = static_cast<int>(r / 10);
              for (int i = c * 17; i < n; i += every)
                  s[static_cast<size_t>(i)] = (i / every) % 2 ? -1.0f : 1.0f;
              return s; } },
        { "silence", [](int, int n, double) { return Signal(static_cast<size_t>(n), 0.0f); } },
        { "nonFiniteBursts", [](int c, int n, double r) {
              Signal s = musicLike(c, n, r);
              const float bad[3] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity() };
              // Bursts of 40 bad samples start every 3001 samples. Adding k rotates the order, so
              // the first burst opens with NaN, the second with +infinity and the third with
              // -infinity.
              for (int i = 1000, k = 0; i < n; i += 3001, ++k)
                  for (int j = 0; j < 40 && i + j < n; ++j)
                      s[static_cast<size_t>(i + j)] = bad[(k + j) % 3];
              return s; } },
        { "fullScaleSquare", [](int c, int n, double r) {
              Signal s(static_cast<size_t>(n));
              // The period is 480 samples at 48 kHz for channel 0 but 475.2 for channel 1, so the
              // edges of the two channels drift apart.
              const double period = r / (100.0 + c);
              for (int i = 0; i < n; ++i)
                  s[static_cast<size_t>(i)] = std::fmod(i, period) < period / 2 ? 1.0f : -1.0f;
              return s; } },
        { "veryQuiet", [](int c, int n, double r) { return musicLike(c, n, r, 1e-5); } },
    };
    return cases;
}

// An empty `automate` leaves the snapshot fixed for the whole render. Otherwise it is called
// before each block and edits the snapshot left by the previous one.
struct SettingCase { std::string name; ParameterSnapshot snapshot; Automation automate; };

// The base snapshot is taken by value, so a change never reaches the caller's object. Without a
// second argument the change applies to a default snapshot.
ParameterSnapshot with(const std::function<void(ParameterSnapshot&)>& change, ParameterSnapshot s = {})
{
    change(s);
    return s;
}

// Sweeps go up and back down once over the render; choices step through every index.
double triangle(double p) { return p < 0.5 ? 2 * p : 2 - 2 * p; }
// Reaches `hi` halfway and returns to `lo`: with limits 0 and 10, progress 0.25 gives 5, 0.5 gives
// 10 and 0.75 gives 5 again.
float sweep(double p, double lo, double hi) { return static_cast<float>(lo + (hi - lo) * triangle(p)); }
// Rounds to the nearest index, so `last` is reached around the middle even when no block starts
// exactly there. With last = 6, progress 0.25 gives 3, and a block starting at 0.507 still gives
// 6.
int32_t step(double p, int last) { return static_cast<int32_t>(std::lround(triangle(p) * last)); }

// Tests below pick cases out of this list by comparing names, so a case renamed here must be
// renamed there too.
std::vector<SettingCase> settingCases()
{
    std::vector<SettingCase> cases {
        { "defaults", {}, {} },
        { "everyStageOn", everyStageOn(), {} },
        { "clean", with([](auto& s) { s.drive = 0; s.compress = 0; }), {} },
        { "hardAndDriven", with([](auto& s) { s.compress = 10; s.drive = 10; s.punch = 40; }), {} },
        { "dual", with([](auto& s) { s.dual = true; s.compress = 7; }), {} },
        { "dualEveryStage", with([](auto& s) { s.dual = true; }, everyStageOn()), {} },
        { "toneDark", with([](auto& s) { s.tone = -5; s.compress = 6; }), {} },
        { "xfmrOnly", with([](auto& s) { s.xfmr = true; s.compress = 6; }), {} },
    };
    // These three loops hold each model, ratio and timing index still for a whole render. The
    // sweeps below cover the changes between indices while sound is running.
    for (int m = 0; m < 3; ++m)
        cases.push_back({ "model" + std::to_string(m), with([m](auto& s) { s.model = m; s.compress = 7; }), {} });
    for (int r = 0; r < 5; ++r)
        cases.push_back({ "ratio" + std::to_string(r), with([r](auto& s) { s.ratio = r; s.compress = 7; }), {} });
    for (int t = 0; t < 7; ++t)
        cases.push_back({ "timing" + std::to_string(t), with([t](auto& s) { s.timing = t; s.compress = 7; }), {} });

    // Each entry moves one control over the render, and the attack and recovery entries also set
    // timing to 6. The switches flip at a threshold on the triangle: density is on while progress
    // lies between 0.25 and 0.75, so one render covers both switching on and switching off.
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
    // Sweeps start from compress = 6 with everything else at its default. The compress sweep
    // overwrites that value before the first block.
    for (const auto& [name, automate] : sweeps)
        cases.push_back({ std::string("sweep_") + name, with([](auto& s) { s.compress = 6; }), automate });
    return cases;
}

// Initialised by position in the tests, so the order of the members matters. The defaults give
// 19200 samples, which is 37 full blocks of 512 and a last one of 256, so a short final block is
// covered too.
struct RenderSetup { double rate = 48000; int blockSize = 512; int channels = 2; double seconds = 0.4; };

// Largest difference seen over all runs, for the report.
double& worstSampleDifference()
{
    // Shared by all tests in the process and only ever raised, so its value depends on which tests
    // have already run.
    static double worst = 0;
    return worst;
}

// rested, if given, receives how many sub-blocks the engine spent at rest (signal path skipped).
void compare(const SignalCase& signal, const SettingCase& setting, const RenderSetup& run, long long* rested = nullptr)
{
    const std::string where = std::string(signal.name) + " / " + setting.name + " @" + std::to_string(run.rate)
                            + " Hz, block " + std::to_string(run.blockSize) + ", " + std::to_string(run.channels) + " ch";
    const int length = static_cast<int>(run.seconds * run.rate);
    std::vector<Signal> fast, reference;
    for (int c = 0; c < run.channels; ++c)
        fast.push_back(signal.make(c, length, run.rate));
    // Both engines work in place and overwrite their input, so each needs its own copy of the same
    // signal.
    reference = fast;

    // Fresh engines for each comparison: no state carries over from an earlier signal or setting,
    // and a failure can be reproduced from the one combination named in `where`.
    auto engine = std::make_unique<CompressorEngine>();
    auto oracleEngine = ReferenceEngine::make();
    engine->prepare(run.rate);
    oracleEngine->prepare(run.rate);

    double worst = 0;
    ParameterSnapshot snapshot = setting.snapshot;
    for (int offset = 0; offset < length; offset += run.blockSize)
    {
        // Automation runs once per block, before either engine sees it, so both get the same
        // snapshot. Progress is taken at the block's start: with 512 of 19200 samples it moves in
        // steps of about 0.027 and never reaches 1.
        if (setting.automate)
            setting.automate(static_cast<double>(offset) / length, snapshot);
        const int n = std::min(run.blockSize, length - offset);
        // For mono the second pointer is null and the channel count passed along is 1.
        float* a[2] = { fast[0].data() + offset, run.channels > 1 ? fast[1].data() + offset : nullptr };
        float* b[2] = { reference[0].data() + offset, run.channels > 1 ? reference[1].data() + offset : nullptr };
        engine->process(a, run.channels, n, snapshot);
        oracleEngine->process(b, run.channels, n, snapshot);

        // `worst` is kept over the whole render, and the subtraction is done in double so that the
        // difference itself is not rounded to float.
        for (int c = 0; c < run.channels; ++c)
            for (int i = 0; i < n; ++i)
                worst = std::max(worst, std::abs(static_cast<double>(a[c][i]) - b[c][i]));
        // Checking after each block makes the message name the block where the limit was first
        // exceeded. A failed ASSERT returns from this function only: the calling test goes on, and
        // the two results stored at the end are left untouched.
        ASSERT_LE(worst, kSampleTolerance) << where << ", block at " << offset;
        // Refers to the meters inside the reference engine, which its process call has just
        // refilled. Both sides therefore describe the block that has just been rendered.
        const ReferenceEngine::Meters& expected = oracleEngine->meters;
        ASSERT_NEAR(engine->grDb.load(), expected.grDb, kMeterTolerance) << where << ", block at " << offset;
        ASSERT_NEAR(engine->inputDb.load(), expected.inputDb, kMeterTolerance) << where;
        ASSERT_NEAR(engine->outputDb.load(), expected.outputDb, kMeterTolerance) << where;
        ASSERT_NEAR(engine->autoGainDb.load(), expected.autoGainDb, kMeterTolerance) << where;
        ASSERT_EQ(engine->autoGainListening.load(), expected.autoGainListening) << where;
    }
    worstSampleDifference() = std::max(worstSampleDifference(), worst);
    if (rested)
        *rested = engine->restingSubBlocks();
}

// An unknown name throws, so a misspelt signal stops the test instead of being passed over.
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
    // Runs 41 settings on 6 signals, 246 renders in all, each with the default setup of 48 kHz,
    // stereo and blocks of 512.
    for (const SettingCase& setting : settingCases())
        for (const SignalCase& signal : signalCases())
            compare(signal, setting, RenderSetup {});
    // Stores the figure in the test report. It covers the comparisons made so far in this process,
    // not just those of this test.
    RecordProperty("worstSampleDifference", std::to_string(worstSampleDifference()));
}

TEST(Oracle, TheSse2BuildMatchesToo)
{
    // The CPU picks AVX2 when it has it; older machines run the SSE2 kernels.
    if (! vmath::runs(vmath::Isa::sse2))
        GTEST_SKIP() << "an x86-64 build";
    // The choice of kernels is not tied to an engine object, so it is made before the engines are
    // built and has to be put back at the end, or later tests would run on this build as well. A
    // failed comparison returns here, so the restore still happens.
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
    // Reached only where AVX-512 is the best build, so the switch really changes which kernels
    // run.
    vmath::useIsa(vmath::Isa::avx2);
    for (const char* name : { "everyStageOn", "dualEveryStage", "sweep_drive" })
        for (const SettingCase& setting : settingCases())
            if (setting.name == name)
                for (const char* signal : { "music", "impulses", "nonFiniteBursts" })
                    compare(signalNamed(signal), setting, RenderSetup { 48000, 512, 2, 0.4 });
    vmath::useIsa(vmath::bestIsa());
}

TEST(Oracle, ThePortableBuildMatchesToo)
{
    // What targets without a build of their own run; elsewhere it stands beside the native one.
    vmath::useIsa(vmath::Isa::portable);
    // No check of the processor comes first, unlike in the two tests above, because this build
    // names no instruction set.
    for (const char* name : { "everyStageOn", "dualEveryStage", "sweep_drive", "sweep_ratio", "sweep_tone" })
        for (const SettingCase& setting : settingCases())
            if (setting.name == name)
                for (const char* signal : { "music", "impulses", "fullScaleSquare", "nonFiniteBursts" })
                    compare(signalNamed(signal), setting, RenderSetup { 44100, 333, 2, 0.4 });
    vmath::useIsa(vmath::bestIsa());
}

// The portable build is the SSE2 build's operations written without naming an instruction
// set: on x86-64 the whole engine comes out the same to the bit with either.
TEST(Oracle, ThePortableBuildGivesTheSse2BuildsBits)
{
    if (! vmath::runs(vmath::Isa::sse2))
        GTEST_SKIP() << "an x86-64 build";
    // Renders one setting from scratch on the given build and returns the samples with the meter
    // readings. The build is selected before the engine exists and restored after the last block,
    // so the two calls below do not affect each other.
    const auto render = [](vmath::Isa isa, const SettingCase& setting) {
        vmath::useIsa(isa);
        // 24000 samples in blocks of 480 make exactly 50 blocks, which gives 200 meter values per
        // render.
        const RenderSetup run { 48000, 480, 2, 0.5 };
        const int length = static_cast<int>(run.seconds * run.rate);
        std::vector<Signal> out { signalNamed("music").make(0, length, run.rate), signalNamed("music").make(1, length, run.rate) };
        std::vector<double> meters;
        auto engine = std::make_unique<CompressorEngine>();
        engine->prepare(run.rate);
        ParameterSnapshot snapshot = setting.snapshot;
        for (int offset = 0; offset < length; offset += run.blockSize)
        {
            if (setting.automate)
                setting.automate(static_cast<double>(offset) / length, snapshot);
            float* channels[2] = { out[0].data() + offset, out[1].data() + offset };
            engine->process(channels, 2, std::min(run.blockSize, length - offset), snapshot);
            meters.insert(meters.end(), { engine->grDb.load(), engine->inputDb.load(), engine->outputDb.load(),
                                          engine->autoGainDb.load() });
        }
        vmath::useIsa(vmath::bestIsa());
        return std::make_pair(out, meters);
    };
    for (const char* name : { "everyStageOn", "dualEveryStage", "sweep_drive", "sweep_punch", "sweep_agc" })
        for (const SettingCase& setting : settingCases())
            if (setting.name == name)
            {
                const auto sse2 = render(vmath::Isa::sse2, setting), portable = render(vmath::Isa::portable, setting);
                // Comparing bytes is stricter than comparing values: 0.0 and -0.0 count as
                // different, while two NaNs with the same bits count as equal.
                for (int c = 0; c < 2; ++c)
                    ASSERT_EQ(std::memcmp(sse2.first[c].data(), portable.first[c].data(), sse2.first[c].size() * sizeof(float)), 0)
                        << name << ", channel " << c;
                ASSERT_EQ(std::memcmp(sse2.second.data(), portable.second.data(), sse2.second.size() * sizeof(double)), 0)
                    << name << ", meters";
            }
}

TEST(Oracle, SampleRatesBlockSizesAndMonoMatch)
{
    const std::vector<SettingCase> settings { { "defaults", {}, {} }, { "everyStageOn", everyStageOn(), {} },
                                              { "dualEveryStage", with([](auto& s) { s.dual = true; }, everyStageOn()), {} } };
    // At 8 kHz a quarter of a second is 2000 samples, still enough for impulses at 0, 800 and
    // 1600. At 384 kHz the same time takes 96000 samples.
    for (double rate : { 8000.0, 44100.0, 96000.0, 384000.0 })
        for (const SettingCase& setting : settings)
            for (const char* signal : { "music", "impulses", "fullScaleSquare" })
                compare(signalNamed(signal), setting, RenderSetup { rate, 512, 2, 0.25 });
    // A block size of 1 makes each sample its own process call, while 4096 splits the 14400
    // samples into three full blocks and one of 2112. Running these with one channel covers the
    // null second pointer too.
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
    // Builds on the snapshot of the first comparison, so the second run has every stage on as well
    // as the higher compress setting and dual.
    s.compress = 9;
    s.dual = true;
    compare(signalNamed("music"), { "dualAgcLong", s, {} }, RenderSetup { 44100, 256, 2, 3.5 });
}

// Silence long enough brings the engine to rest (the signal path skipped); everything that
// moves with time must still move as the straightforward engine moves it, and the first
// sound after the silence must come out as if nothing had been skipped.
TEST(Oracle, RestingInSilenceMatches)
{
    // Joins the parts end to end, where an empty generator stands for silence. The requested
    // length is ignored: the parts' seconds decide it, so asking for 0 samples still returns the
    // whole signal. Each part is generated from its own time zero, so music after a silence starts
    // again from its beginning.
    const auto pieces = [](std::vector<std::pair<double, Generator>> parts) {
        return [parts](int c, int, double r) {
            Signal s;
            for (const auto& [seconds, make] : parts)
            {
                const Signal piece = make ? make(c, static_cast<int>(seconds * r), r)
                                          : Signal(static_cast<size_t>(seconds * r), 0.0f);
                s.insert(s.end(), piece.begin(), piece.end());
            }
            return s;
        };
    };
    const Generator music = [](int c, int n, double r) { return musicLike(c, n, r); };
    const Generator loud = [](int c, int n, double r) { return musicLike(c, n, r, 1.6); };
    const Generator click = [](int c, int n, double) {
        Signal s(static_cast<size_t>(n), 0.0f);
        // Needs a piece longer than 114 samples. The 0.01 s used below gives 480 at 48 kHz and 441
        // at 44.1 kHz.
        s[static_cast<size_t>(101 + 13 * c)] = 0.9f;   // an onset in the middle of a sub-block
        return s;
    };
    // A single NaN amid zeros, halfway through the piece: sample 24000 of one second at 48 kHz.
    const Generator nanOnly = [](int, int n, double) {
        Signal s(static_cast<size_t>(n), 0.0f);
        s[static_cast<size_t>(n / 2)] = std::numeric_limits<float>::quiet_NaN();
        return s;
    };
    const std::vector<SignalCase> signals {
        // Sound, a long silence, sound again, a silence with a click, then silence.
        { "musicSilenceMusic", pieces({ { 0.3, music }, { 2.6, {} }, { 0.3, music }, { 2.4, {} }, { 0.01, click },
                                        { 1.0, {} } }) },
        // A hot passage, then silence through which long releases and holds keep falling.
        { "loudThenSilence", pieces({ { 0.5, loud }, { 4.0, {} }, { 0.2, loud }, { 0.3, {} } }) },
        // Silence from the start, a NaN in it, the first sound a second and a half in.
        { "silenceFirst", pieces({ { 1.0, nanOnly }, { 0.5, {} }, { 0.4, music }, { 0.2, {} } }) },
    };

    // Controls moved now and then, so that some changes land in the silences (with the
    // engine at rest) and the smoothing they start runs there.
    const auto steps = [](std::function<void(int, ParameterSnapshot&)> set) {
        // Cuts the render into nine equal stretches numbered 0 to 8, with constant settings inside
        // each. In the 6.61 s signal a change comes about every 0.73 s, so those near 0.73, 1.47
        // and 2.20 s fall in the first silence, which lasts from 0.3 to 2.9 s.
        return [set](double p, ParameterSnapshot& s) { set(static_cast<int>(p * 9), s); };
    };
    ParameterSnapshot longRelease = with([](auto& s) { s.timing = 6; s.recovery = 3.6f; s.compress = 10; s.punch = 60; });
    const std::vector<SettingCase> settings {
        { "defaults", {}, {} },
        { "everyStageOn", everyStageOn(), {} },
        { "dualEveryStage", with([](auto& s) { s.dual = true; }, everyStageOn()), {} },
        { "longReleaseAndHold", longRelease, {} },
        { "dualReleaseDensity", with([](auto& s) { s.timing = 4; s.density = true; s.compress = 9; s.dual = true; }), {} },
        { "steps_compress", with([](auto& s) { s.compress = 8; }), steps([](int k, auto& s) { s.compress = k % 2 ? 9.5f : 4.0f; }) },
        { "steps_makeupMixCal", {}, steps([](int k, auto& s) {
              // The different divisors make the controls move in changing combinations: k = 1
              // gives makeup 18, mix 40 and cal -12, while k = 2 gives -6, 100 and -24.
              s.makeup = k % 3 == 1 ? 18.0f : -6.0f; s.mix = k % 2 ? 40.0f : 100.0f; s.cal = k % 4 == 2 ? -24.0f : -12.0f; }) },
        { "steps_driveTone", {}, steps([](int k, auto& s) { s.drive = k % 2 ? 9.0f : 0.0f; s.tone = k % 3 - 1.0f; }) },
        { "steps_inOut", {}, steps([](int k, auto& s) { s.active = k % 2 == 0; }) },
        { "steps_agcAndSettings", with([](auto& s) { s.agc = true; }), steps([](int k, auto& s) {
              // agc is off only during the fifth stretch (k = 4), so it is switched off once and
              // on again once in the middle of the render.
              s.compress = k % 2 ? 6.0f : 7.5f; s.agc = k != 4; s.schpf = k % 7; s.punch = k * 10.0f; }) },
        // Among the fixed ratios: a law switched from VARI to a fixed ratio glides its vari-mu
        // weight towards 0 for seconds, and a falling reduction is not read at rest through a
        // moving law (those sub-blocks are processed).
        { "steps_lawWhileReleasing", with([](auto& s) { s.ratio = 1; }, longRelease),
          steps([](int k, auto& s) { s.ratio = 1 + k % 4; s.model = k % 3; s.dual = k % 2; }) },
    };
    long long rested = 0, total = 0;
    for (const SignalCase& signal : signals)
        for (const SettingCase& setting : settings)
            for (const RenderSetup& run : { RenderSetup { 48000, 512, 2, 0 }, RenderSetup { 44100, 333, 1, 0 } })
            {
                // Mono, another rate and an odd block size on a few settings only.
                if (run.channels == 1 && setting.name != "everyStageOn" && setting.name != "steps_lawWhileReleasing")
                    continue;
                RenderSetup whole = run;
                // The setups above carry 0 seconds because the length belongs to the signal. It is
                // measured here by generating one channel, and compare turns it back into samples.
                whole.seconds = static_cast<double>(signal.make(0, 0, run.rate).size()) / run.rate;
                long long restedHere = 0;
                compare(signal, setting, whole, &restedHere);
                // Ends the test at the first mismatch. compare leaves the count at 0 when it
                // fails, so going on would add a misleading report that the engine never rested.
                ASSERT_FALSE(::testing::Test::HasFailure());
                // Without this the comparison could pass with the engine never resting, and the
                // skipped path would go untested.
                EXPECT_GT(restedHere, 0) << signal.name << " / " << setting.name << " never came to rest";
                rested += restedHere;
                total += static_cast<long long>(whole.seconds * whole.rate) / CompressorEngine::kSubBlock;
            }
    std::printf("sub-blocks at rest: %lld of %lld\n", rested, total);

    // At rest with a long release still falling, the meter shows the reduction as it falls.
    auto engine = std::make_unique<CompressorEngine>();
    engine->prepare(48000);
    std::vector<Signal> loudPart { musicLike(0, 48000, 48000, 1.6), musicLike(1, 48000, 48000, 1.6) };
    // One second of loud sound followed by three of zeros. The total of 192000 samples is exactly
    // 375 blocks of 512, so the loop below can pass full blocks without running past the end.
    for (Signal& c : loudPart)
        c.resize(4 * 48000, 0.0f);
    bool sawReductionAtRest = false;
    for (int offset = 0; offset < 4 * 48000; offset += 512)
    {
        float* ptrs[2] = { loudPart[0].data() + offset, loudPart[1].data() + offset };
        engine->process(ptrs, 2, 512, longRelease);
        // Both conditions have to hold after the same block: the engine is at rest and its meter
        // still reads more than 1 dB.
        sawReductionAtRest = sawReductionAtRest || (engine->isAtRest() && engine->grDb.load() > 1.0f);
    }
    EXPECT_TRUE(sawReductionAtRest);

    // Where the host's blocks fall moves the moment of rest by up to a sub-block; the output
    // differs only by what was dropped then, below -180 dBFS (the active path gives the same
    // bits whatever the split).
    const auto render = [&](const std::function<int()>& nextBlock) {
        // Renders the first signal with every stage on, taking each block length from `nextBlock`.
        // That must return at least 1, or the loop would not advance.
        auto e = std::make_unique<CompressorEngine>();
        e->prepare(48000);
        std::vector<Signal> io { signals[0].make(0, 0, 48000), signals[0].make(1, 0, 48000) };
        const int length = static_cast<int>(io[0].size());
        for (int offset = 0; offset < length;)
        {
            const int n = std::min(nextBlock(), length - offset);
            float* ptrs[2] = { io[0].data() + offset, io[1].data() + offset };
            e->process(ptrs, 2, n, everyStageOn());
            offset += n;
        }
        // EXPECT rather than ASSERT, because this lambda returns a value and a fatal assertion can
        // only return void.
        EXPECT_GT(e->restingSubBlocks(), 0);
        return io;
    };
    const auto reference = render([] { return 512; });
    std::mt19937 rng(5);
    // One split uses small fixed blocks of 7, the other random lengths from 1 to 700, some longer
    // than the reference's 512. The fixed seed keeps the random split the same from run to run.
    for (const auto& split : std::vector<std::function<int()>> { [] { return 7; }, [&] { return 1 + static_cast<int>(rng() % 700); } })
    {
        const auto other = render(split);
        double largest = 0;
        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < other[c].size(); ++i)
                largest = std::max(largest, std::abs(static_cast<double>(other[c][i]) - reference[c][i]));
        EXPECT_LE(largest, 1e-9);
        std::printf("largest difference between block splits through rest: %.3g\n", largest);
    }
}

TEST(Oracle, ReportsTheLargestDifference)
{
    // Placed last because tests of a suite run in the order they are defined unless shuffled. Run
    // on its own it prints 0.
    std::printf("largest oracle difference so far: %.3g\n", worstSampleDifference());
}
