#pragma once
#include "FirstOrderRecursion.h"
#include "StateVariableHighPass.h"
#include <cstdint>

// The level that drives the gain reduction, at the double rate: an optional
// state-variable high-pass (SC HPF), a peak/RMS blend (PUNCH), and per detector an
// envelope whose attack speeds up on large jumps and whose release, in the dual-release
// timings, stops at a slowly moving hold level.
class SidechainDetector
{
public:
    // Detector units: a sine whose RMS equals the CAL level peaks here (0 VU).
    static constexpr double kZeroVu = 0.28284271247461906;
    static constexpr int kMaxLength = 64;   // double-rate samples in one sub-block

    void prepare(double oversampledRate) noexcept;   // also invalidates the caches
    void reset() noexcept;                           // clears filter, RMS, envelope and hold

    void updateSidechainFilter(int32_t index) noexcept;
    void updateTiming(double attackTime, double releaseTime, double slowReleaseTime) noexcept;
    void setAttackProgramFactor(double factor) noexcept { attackProgramFactor = factor; }

    // Per channel and phase: the channel's detector reading of audio value a.
    double detectorValue(int channel, double a, double punch) noexcept;
    // Per detector and phase: advances the envelope and the hold; returns the envelope.
    double updateEnvelope(int detector, double x, double thresholdLinear) noexcept;

    // The same over n double-rate samples of a sub-block (n <= kMaxLength) of d channels
    // (a[c] in, level[c] out). The filter and the mean square step sample by sample, both
    // channels in one loop; the mean square four samples per step.
    void detectorBlock(int d, const double* const* a, int n, double punch, double* const* level) noexcept;
    // thresholdLinear holds one value per double-rate sample.
    void envelopeBlock(int detector, const double* x, int n, const double* thresholdLinear, double* envelope) noexcept;

    // At rest (silence in): what the filters of d channels still hold (the mean square as
    // its square root, a level), emptying them, and n double-rate samples of silence
    // through them once empty.
    double heldMagnitude(int d) const noexcept;
    void clearHeld(int d) noexcept;
    void passSilence(int d, int n) noexcept;
    // n double-rate steps of a detector's envelope and hold with silence in, in closed form
    // (silence never rises above them, so only the release and the hold's slow fall act);
    // `first` is the envelope after the first step, the largest of the run.
    void releaseInSilence(int detector, int n, double& first) noexcept;

    double envelope(int detector) const noexcept { return detectors[detector].envelope; }
    double hold(int detector) const noexcept { return detectors[detector].hold; }
    int32_t cachedScHpfIndex() const noexcept { return scHpfIndex; }

private:
    struct Channel { StateVariableHighPass::Stream hp; RecursionStream ms; };
    double sidechainStep(Channel& c, double a) noexcept;
    void highPass(int d, const double* const* a, int n, double (*sc)[kMaxLength]) noexcept;
    void meanSquare(int d, const double* const* sc, int n, double (*ms)[kMaxLength]) noexcept;

    double oversampledRate = 96000.0;
    double c8 = 0.0;                  // 8 ms mean-square coefficient

    StateVariableHighPass highPassFilter;
    int32_t scHpfIndex = -1;          // the setting the coefficients were made for
    bool filterOn = false;

    Channel channels[2];

    struct Detector { double envelope = 0, hold = 0; };
    Detector detectors[2];

    double cachedAttack = -1, cachedRelease = -1, cachedSlow = -1;
    double attackCoef = 0, releaseCoef = 0, slowCoef = 0, holdCoef = 0;
    double attackRetainLog = 0;       // ln(1 - attackCoef), for the program-dependent attack
    double attackProgramFactor = 0;
};
