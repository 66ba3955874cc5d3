/*
 * Turns a raw parameter snapshot into the numbers the signal stages use, then glides the running
 * values towards them. deriveSettings first passes the snapshot through clampControls, so table
 * indexes are in range and no NaN enters the smoothers, where it would stick. The result is a
 * plain target without memory; the running state lives in SmoothedSettings, which loadFrom sets at
 * once and the two step methods move gradually. Attack and release times, switches and the SC HPF
 * index have no smoothed copy.
 */
#include "EngineSettings.h"
#include <algorithm>
#include <cmath>

namespace
{
// The finite test must come first: std::max and std::min compare false against NaN and would let
// it through. Infinities also take the fallback, not the nearer limit.
double clampOr(float value, double lo, double hi, double fallback) noexcept
{
    if (! std::isfinite(value))
        return fallback;
    return std::min(std::max(static_cast<double>(value), lo), hi);
}

int32_t clampIndex(int32_t value, int32_t lo, int32_t hi) noexcept
{
    return std::min(std::max(value, lo), hi);
}

// The three circuits. A valve bias, B drive scale, C compression drive, D compression
// bias, E knee scale, F attack program factor.
struct CircuitModel { double valveBias, driveScale, compressionDrive, compressionBias, kneeScale, attackProgramFactor; };
constexpr CircuitModel kModels[3] = {
    { 0.1,  1.0, 0.8,  0.25, 1.5, 0.8 },   // I: widest knee, largest biases
    { 0.07, 1.4, 1.1,  0.18, 1.0, 1.5 },   // II: hottest drive, strongest program attack
    { 0.02, 0.6, 0.45, 0.02, 0.8, 1.0 },   // III: cleanest, tightest knee
};

// Fixed ratios (index 1..4): R and the knee before the circuit's knee scale.
struct FixedRatio { double ratio, kneeDb; };
// Entry 0 only fills the slot: index 0 takes its own branch in deriveSettings, since 1 / ratio
// would divide by zero here.
constexpr FixedRatio kRatios[5] = { { 0, 0 }, { 2, 10 }, { 4, 8 }, { 8, 6 }, { 20, 4 } };

// Timing presets 1..6: attack (ms), release (s), slow release (s).
struct TimingPreset { double attackMs, releaseS, slowReleaseS; };
constexpr TimingPreset kPresets[6] = {
    { 0.5, 0.12, 0 }, { 8, 0.4, 0 }, { 15, 0.9, 0 }, { 25, 2.0, 0 }, { 15, 0.15, 1.5 }, { 1.0, 0.4, 5.0 },
};
constexpr int32_t kTimingVar = 6;
} // namespace

ClampedControls clampControls(const ParameterSnapshot& s) noexcept
{
    ClampedControls c {};
    c.model = clampIndex(s.model, 0, 2);
    c.timing = clampIndex(s.timing, 0, 6);
    c.ratio = clampIndex(s.ratio, 0, 4);
    c.schpf = clampIndex(s.schpf, 0, 6);
    c.compress = clampOr(s.compress, 0, 10, 3);
    c.makeup = clampOr(s.makeup, -12, 24, 0);
    c.attack = clampOr(s.attack, 0.4, 35, 10);
    c.recovery = clampOr(s.recovery, 0.02, 3.6, 0.4);
    c.punch = clampOr(s.punch, 0, 100, 0);
    c.drive = clampOr(s.drive, 0, 10, 3);
    c.tone = clampOr(s.tone, -5, 5, 0);
    c.mix = clampOr(s.mix, 0, 100, 100);
    c.cal = clampOr(s.cal, -24, -6, -18);
    return c;
}

EngineSettings deriveSettings(const ParameterSnapshot& s) noexcept
{
    const ClampedControls c = clampControls(s);
    const CircuitModel& m = kModels[c.model];
    // The factors multiply: circuit II with XFMR and DENSITY gives 0.7 * 1.0 * 1.2 = 0.84, so the
    // 8 dB knee of ratio 4 becomes 6.72 dB.
    const double kneeScale = (s.xfmr ? 0.7 : 1.0) * m.kneeScale * (s.density ? 1.2 : 1.0);

    EngineSettings e;
    // COMPRESS 0 gives +12 dB, 3 gives 1.2 dB and 10 gives -24 dB; DENSITY lowers each by 3 dB.
    e.threshold = 12.0 - 3.6 * c.compress - (s.density ? 3.0 : 0.0);

    if (c.ratio == 0)
    {
        e.slope = 0.5;
        e.knee = 10.0 * kneeScale;
        e.variWeight = 1.0;
    }
    else
    {
        e.slope = 1.0 - 1.0 / kRatios[c.ratio].ratio;
        e.knee = kRatios[c.ratio].kneeDb * kneeScale;
        e.variWeight = 0.0;
    }
    // As 1 - slope is 1/R, the power raises the ratio itself to 1.6: 4:1 becomes about 9.2:1,
    // slope 0.75 becoming about 0.891.
    if (s.density)
        e.slope = 1.0 - std::pow(1.0 - e.slope, 1.6);

    e.variSlope = s.density ? 1.0 - std::pow(1.0 - 0.85, 1.6) : 0.85;
    e.variKnee = 10.0 * kneeScale;

    e.driveGain = std::pow(10.0, 2.4 * c.drive / 20.0) * m.driveScale;
    // A smoothstep over DRIVE 0 to 0.5: 0.25 gives u = 0.5 and an amount of 0.5, and from 0.5
    // upwards the amount stays at 1.
    const double u = std::min(std::max(2.0 * c.drive, 0.0), 1.0);
    e.driveAmount = (3.0 - 2.0 * u) * u * u;
    e.makeupGain = std::pow(10.0, c.makeup / 20.0);
    e.mix = c.mix / 100.0;
    // With CAL at -18 dBFS the scale is 0.2 / 0.1259, about 1.59.
    e.calScale = 0.2 / std::pow(10.0, c.cal / 20.0);
    e.cal = c.cal;
    e.valveBias = m.valveBias;
    e.compressionDrive = (s.xfmr ? 0.4 : 1.0) * m.compressionDrive * (s.density ? 1.4 : 1.0);
    e.compressionBias = m.compressionBias;
    e.transformerDrive = 0.12 * c.drive;
    e.punch = c.punch / 100.0;
    e.tone = c.tone;

    if (c.timing == kTimingVar)
    {
        e.attackTime = c.attack * 0.001;
        e.releaseTime = c.recovery;
        // The cap takes hold above a recovery of 2.5 s: 3.6 s would give 21.6 s and is held at 15
        // s.
        e.slowReleaseTime = std::min(6.0 * e.releaseTime, 15.0);
        e.attackProgramFactor = m.attackProgramFactor;
    }
    else
    {
        // The index is 0 to 5 here, because clamping and the branch above have ruled out
        // everything else.
        const TimingPreset& p = kPresets[c.timing];
        e.attackTime = p.attackMs * 0.001;
        e.releaseTime = p.releaseS;
        e.slowReleaseTime = p.slowReleaseS;
        e.attackProgramFactor = 0.0;
    }
    if (s.density)
    {
        // Zero means a single release, so it must stay zero; otherwise halving the distance would
        // turn 0.4 s and 0 into a slow release of 0.2 s. A pair of 0.15 s and 1.5 s becomes 0.15 s
        // and 0.825 s.
        if (e.slowReleaseTime > 0.0)
            e.slowReleaseTime = e.releaseTime + (e.slowReleaseTime - e.releaseTime) * 0.5;
        e.attackProgramFactor *= 0.5;
    }

    e.scHpfIndex = c.schpf;
    e.dual = s.dual;
    e.agc = s.agc;
    e.active = s.active;
    return e;
}

// Jumps without a glide. The remembered sub-block coefficient is left alone, as it depends on
// length and rate, not on the targets.
void SmoothedSettings::loadFrom(const EngineSettings& t) noexcept
{
    threshold = t.threshold; slope = t.slope; knee = t.knee;
    variWeight = t.variWeight; variSlope = t.variSlope; variKnee = t.variKnee;
    driveGain = t.driveGain; driveAmount = t.driveAmount; makeupGain = t.makeupGain;
    mix = t.mix; calScale = t.calScale; valveBias = t.valveBias;
    compressionDrive = t.compressionDrive; compressionBias = t.compressionBias;
    transformerDrive = t.transformerDrive; punch = t.punch; tone = t.tone;
}

void SmoothedSettings::stepPerSample(const EngineSettings& t, double c5) noexcept
{
    threshold += (t.threshold - threshold) * c5;
    slope += (t.slope - slope) * c5;
    knee += (t.knee - knee) * c5;
    variWeight += (t.variWeight - variWeight) * c5;
    variSlope += (t.variSlope - variSlope) * c5;
    variKnee += (t.variKnee - variKnee) * c5;
    driveGain += (t.driveGain - driveGain) * c5;
    driveAmount += (t.driveAmount - driveAmount) * c5;
    makeupGain += (t.makeupGain - makeupGain) * c5;
    mix += (t.mix - mix) * c5;
    calScale += (t.calScale - calScale) * c5;
    valveBias += (t.valveBias - valveBias) * c5;
    compressionDrive += (t.compressionDrive - compressionDrive) * c5;
    compressionBias += (t.compressionBias - compressionBias) * c5;
    transformerDrive += (t.transformerDrive - transformerDrive) * c5;

    // MIX and the valve fade must land exactly: MIX 0 is a true dry path, DRIVE 0 a true CLEAN.
    if (std::abs(t.mix - mix) <= 1e-7)
        mix = t.mix;
    if (std::abs(t.driveAmount - driveAmount) <= 1e-7)
        driveAmount = t.driveAmount;
}

void SmoothedSettings::stepPerSubBlock(const EngineSettings& t, int m, double sampleRate) noexcept
{
    // The coefficient follows the sub-block length, so two steps of 16 samples glide as far as one
    // of 32. At 48000 Hz, 32 samples give 1 - exp(-32 / 1440), about 0.022.
    const double k = subBlockGlide.of(-static_cast<double>(m) / (0.03 * sampleRate),
                                      [](double a) { return 1.0 - std::exp(a); });
    tone += (t.tone - tone) * k;
    // An exponential approach only creeps closer, so the last small distance is closed in one go
    // and tone rests exactly on its target.
    if (std::abs(t.tone - tone) <= 1e-4)
        tone = t.tone;
    punch += (t.punch - punch) * k;
}
