#pragma once
#include "AutoGain.h"
#include "ColourStages.h"
#include "EngineSettings.h"
#include "GainComputer.h"
#include "Oversampler.h"
#include "ParameterSnapshot.h"
#include "SidechainDetector.h"
#include "ToneFilter.h"
#include <atomic>
#include <limits>

// The whole real-time signal path: one or two channels processed in place, delayed by
// exactly 47 samples, with the meter values the editor shows. No allocation, no locks:
// every buffer is a fixed member.
class CompressorEngine
{
public:
    static constexpr int kLatency = Oversampler::kLatency;
    static constexpr int kSubBlock = 32;

    CompressorEngine() noexcept;

    // Rates not above 1000 Hz or not finite fall back to 48000. Ends in reset().
    void prepare(double sampleRate) noexcept;
    // Clears the signal state; keeps settings, coefficients, IN/OUT and the auto gain.
    void reset() noexcept;
    // Processes numSamples of numChannels (at most two are used) in place.
    void process(float* const* channels, int numChannels, int numSamples, const ParameterSnapshot& snapshot) noexcept;
    // Hands a saved auto gain correction to the audio thread (any thread may call this).
    void requestAutoGainRestore(float db) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }

    // At rest: the input has been silent long enough that nothing the engine holds could
    // reach the output above -180 dBFS, so silent sub-blocks skip the signal path.
    bool isAtRest() const noexcept { return atRest; }
    // Sub-blocks skipped that way since construction (for tests and measurements).
    long long restingSubBlocks() const noexcept { return restedSubBlocks; }

    // Published once per block by the audio thread.
    std::atomic<float> grDb { 0.0f };          // largest smoothed gain reduction, dB
    std::atomic<float> inputDb { -60.0f };     // input level relative to CAL (0 = 0 VU)
    std::atomic<float> outputDb { -60.0f };
    std::atomic<float> autoGainDb { 0.0f };
    std::atomic<bool> autoGainListening { false };

private:
    // A sub-block runs stage by stage rather than sample by sample: the signal path is
    // feed-forward (nothing flows back from the output to the detector), so each stage can
    // take the whole sub-block at once while every filter, envelope and smoother still
    // steps through its samples in order. The memoryless curves then fill SIMD lanes.
    static constexpr int kOversampledBlock = 2 * kSubBlock;

    struct Scratch
    {
        ColourStages::Track colour;
        GainComputer::LawTrack law;
        double thresholdLinear[kOversampledBlock];
        double makeupGain[kSubBlock], mix[kSubBlock], calScale[kSubBlock];
        double outputGain[kSubBlock], engage[kSubBlock];   // auto gain x MAKE-UP; IN/OUT crossfade
        const double* dry[2] = { nullptr, nullptr };   // the inputs 47 samples back, in the oversampler's line
        double decimated[2][kSubBlock];
        double oversampled[2][kOversampledBlock], audio[2][kOversampledBlock], level[2][kOversampledBlock];
        double detectorInput[kOversampledBlock], envelope[2][kOversampledBlock];
        double gain[2][kOversampledBlock], oneMinusGain[2][kOversampledBlock], processed[2][kOversampledBlock];
    };

    void processSubBlock(float* const* channels, int offset, int m, int d, bool linked) noexcept;
    void advancePerSubBlock(int m, double& agcStart, double& agcEnd) noexcept;
    void smoothSettings(int m) noexcept;
    void recordSettings(int i) noexcept;
    double readInput(float* const* channels, int offset, int m, int d) noexcept;
    void runWetPath(int m, int d, bool linked) noexcept;
    void fillOutputTracks(int m, double agcStart, double agcEnd) noexcept;
    bool restSubBlock(float* const* channels, int offset, int m, int d, bool linked) noexcept;
    static bool silentInputs(float* const* channels, int offset, int m, int d) noexcept;
    void checkForRest(int d, bool linked) noexcept;
    void stepSmoothing(int m) noexcept;
    void advanceEngage(int m) noexcept;
    void updateMeters(double inputEnergy, double outputEnergy, int d, int m) noexcept;

    double sampleRate = 48000.0;
    double oversampledRate = 96000.0;
    bool prepared = false;
    bool loadUnsmoothed = true;

    Oversampler oversampler;
    SidechainDetector detector;
    GainComputer gainComputer;
    ColourStages colour;
    ToneEqualiser tone;
    AutoGain autoGain;

    // What a silent block at rest reads, side by side (a few cache lines, as other plug-ins
    // running in between leave the rest of the engine out of the cache).
    ParameterSnapshot derivedFrom {};   // the snapshot `target` was derived from
    bool derived = false;               // whether `target` has been derived at all
    bool atRest = false;
    bool restIdle = false;    // the last sub-block at rest changed nothing: the next ones will not either
    int restChannels = 0;     // channels in use when the engine came to rest
    long long restedSubBlocks = 0;
    std::atomic<bool> restorePending { false };
    std::atomic<float> restoreDb { 0.0f };

    EngineSettings target {};
    SmoothedSettings smoothed {};
    double c5 = 0.0;            // 5 ms per-sample smoothing coefficient
    bool smoothingSettled = false;   // a per-sample step changes nothing until the targets move
    bool tracksSettled = false;      // the scratch tracks hold the settled values in every entry
    double engage = 1.0;        // IN/OUT crossfade: 1 = compressor in
    double engageStep = 0.0, engageTarget = 1.0;
    float blockMaxGr = 0.0f;
    Remembered meterGlide;   // the meters' 50 ms coefficient for the sub-block length
    Remembered inputLevelDb, outputLevelDb;   // the published levels before CAL

    double inputMeanSquare = 0.0, outputMeanSquare = 0.0;

    int silentRun = 0;        // host samples read as silence in a row, every channel (capped)

    // Settled settings make these constant: recomputed only when their input moves.
    double cachedValveBias = std::numeric_limits<double>::quiet_NaN(), cachedTanhBias = 0.0;
    double cachedThreshold = std::numeric_limits<double>::quiet_NaN(), cachedThresholdLinear = 0.0;

    Scratch scratch;

};
