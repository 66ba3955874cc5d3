#pragma once
#include "Remembered.h"
#include "ParameterSnapshot.h"
#include <cstdint>

// The snapshot mapped onto the quantities the signal stages use: thresholds, slopes,
// knees, gains and times. This is where the three circuit models, the fixed ratios, the
// timing presets and the DENSITY and XFMR switches become numbers.
struct EngineSettings
{
    double threshold = 0;         // dB relative to 0 VU
    double slope = 0;             // soft-knee law: 1 - 1/R
    double knee = 0;              // dB
    double variWeight = 0;        // 1 = vari-mu curve, 0 = fixed ratio
    double variSlope = 0;
    double variKnee = 0;          // dB
    double driveGain = 0;         // linear
    double driveAmount = 0;       // 0..1, 0 = CLEAN
    double makeupGain = 0;        // linear
    double mix = 0;               // 0..1
    double calScale = 0;          // host level -> engine level (CAL sits at 0.2 RMS)
    double cal = 0;               // dBFS, for the meters
    double valveBias = 0;
    double compressionDrive = 0;
    double compressionBias = 0;
    double transformerDrive = 0;
    double punch = 0;             // 0..1
    double tone = 0;              // -5..+5
    double attackTime = 0;        // s
    double releaseTime = 0;       // s
    double slowReleaseTime = 0;   // s, 0 = single release
    double attackProgramFactor = 0;
    int32_t scHpfIndex = 0;       // 0..6
    bool dual = false;
    bool agc = false;
    bool active = true;
};

// Clamps every control to its range (non-finite floats take their defaults) and maps it.
EngineSettings deriveSettings(const ParameterSnapshot& snapshot) noexcept;

// Snapshot fields after clamping, shared by the settings and the auto gain's change test.
struct ClampedControls
{
    int32_t model, timing, ratio, schpf;
    double compress, makeup, attack, recovery, punch, drive, tone, mix, cal;
};
ClampedControls clampControls(const ParameterSnapshot& snapshot) noexcept;

// The settings that glide. The first fifteen advance once per host sample with a 5 ms
// time constant; tone and punch once per sub-block with 30 ms.
struct SmoothedSettings
{
    double threshold = 0, slope = 0, knee = 0, variWeight = 0, variSlope = 0, variKnee = 0;
    double driveGain = 0, driveAmount = 0, makeupGain = 0, mix = 0, calScale = 0;
    double valveBias = 0, compressionDrive = 0, compressionBias = 0, transformerDrive = 0;
    double punch = 0, tone = 0;
    Remembered subBlockGlide;   // the 30 ms coefficient for the sub-block length

    void loadFrom(const EngineSettings& target) noexcept;
    // One per-sample step with coefficient c5 = 1 - exp(-1 / (0.005 * rate)).
    void stepPerSample(const EngineSettings& target, double c5) noexcept;
    // One sub-block step for tone and punch, m samples long.
    void stepPerSubBlock(const EngineSettings& target, int m, double sampleRate) noexcept;
};

// SC HPF corner frequencies by index (0 = off).
inline constexpr double kScHpfFrequencies[7] = { 0, 40, 60, 90, 120, 150, 220 };
