#pragma once
#include "Remembered.h"
#include "ParameterSnapshot.h"

// AUTO GAIN: after every change of a setting that affects the compression, listen to
// 1.5 s of non-silent music (after a 0.4 s wait), set the correction that makes the wet
// signal as loud as the input, refine it once over 3 s more, then stop.
class AutoGain
{
public:
    // The controls whose change restarts a measurement (not MAKE-UP, MIX, AUTO GAIN, IN/OUT).
    struct SettingsVector
    {
        double v[14];
        static SettingsVector from(const ParameterSnapshot& snapshot) noexcept;
        bool differsFrom(const SettingsVector& other) const noexcept;
    };

    void setSampleRate(double rate) noexcept { sampleRate = rate; }

    // Block start. A pending restore (already taken from the engine's flag) wins over a
    // change and is adopted without measuring.
    void beginBlock(const ParameterSnapshot& snapshot, bool restorePending, float restoreDb) noexcept;
    // Sub-block start: glides the correction (200 ms) and gives the linear gains at both ends.
    void advance(int m, double& gainAtStart, double& gainAtEnd) noexcept;
    // Sub-block end: accumulates the energies of d x m input and wet samples.
    void measure(double inputEnergy, double wetEnergy, int d, int m) noexcept;

    double currentDb() const noexcept { return current; }
    double targetDb() const noexcept { return target; }
    bool listening() const noexcept { return measuring && ! measuredOnce; }
    bool isMeasuring() const noexcept { return measuring; }
    // With silence in, a sub-block changes nothing: no glide under way, no wait running down.
    bool idleInSilence() const noexcept { return current == target && (! measuring || wait <= 0.0); }

private:
    double sampleRate = 48000.0;
    double current = 0, target = 0;
    double inputSum = 0, wetSum = 0, timeSum = 0;
    double wait = 0;
    bool measuring = false, measuredOnce = false, lastAgc = false;
    SettingsVector last {};
    bool lastValid = false;
    Remembered gainOfDb, glide;   // 10^(dB / 20) and the 200 ms glide coefficient
};
