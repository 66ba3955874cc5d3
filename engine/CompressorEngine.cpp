#include "CompressorEngine.h"
#include "VectorMath.h"
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
// The per-sample smoothed fields are the leading doubles of SmoothedSettings, up to punch.
constexpr size_t kPerSampleBytes = offsetof(SmoothedSettings, punch);

bool sameBits(float a, float b) noexcept
{
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// Field by field (the padding between them is never compared), floats bit for bit.
bool sameSnapshot(const ParameterSnapshot& a, const ParameterSnapshot& b) noexcept
{
    return a.model == b.model && sameBits(a.compress, b.compress) && sameBits(a.makeup, b.makeup)
        && a.timing == b.timing && sameBits(a.attack, b.attack) && sameBits(a.recovery, b.recovery)
        && a.ratio == b.ratio && a.density == b.density && a.xfmr == b.xfmr && sameBits(a.punch, b.punch)
        && sameBits(a.drive, b.drive) && sameBits(a.tone, b.tone) && a.schpf == b.schpf && sameBits(a.mix, b.mix)
        && a.dual == b.dual && sameBits(a.cal, b.cal) && a.agc == b.agc && a.active == b.active;
}

bool samePerSampleValues(const SmoothedSettings& a, const SmoothedSettings& b) noexcept
{
    return std::memcmp(&a, &b, kPerSampleBytes) == 0;
}

bool samePerSampleTargets(const EngineSettings& a, const EngineSettings& b) noexcept
{
    return a.threshold == b.threshold && a.slope == b.slope && a.knee == b.knee && a.variWeight == b.variWeight
        && a.variSlope == b.variSlope && a.variKnee == b.variKnee && a.driveGain == b.driveGain
        && a.driveAmount == b.driveAmount && a.makeupGain == b.makeupGain && a.mix == b.mix
        && a.calScale == b.calScale && a.valveBias == b.valveBias && a.compressionDrive == b.compressionDrive
        && a.compressionBias == b.compressionBias && a.transformerDrive == b.transformerDrive;
}
} // namespace

CompressorEngine::CompressorEngine() noexcept = default;

void CompressorEngine::prepare(double rate) noexcept
{
    if (! std::isfinite(rate) || rate <= 1000.0)
        rate = 48000.0;
    sampleRate = rate;
    oversampledRate = 2.0 * rate;

    oversampler.design();
    colour.prepare(oversampledRate);
    detector.prepare(oversampledRate);
    gainComputer.prepare(oversampledRate);
    tone.prepare(sampleRate);
    autoGain.setSampleRate(sampleRate);
    c5 = 1.0 - std::exp(-1.0 / (0.005 * sampleRate));
    smoothingSettled = tracksSettled = false;

    prepared = true;
    reset();
}

void CompressorEngine::reset() noexcept
{
    oversampler.reset();
    colour.reset();
    detector.reset();
    gainComputer.reset();
    tone.reset();
    inputMeanSquare = outputMeanSquare = 0.0;
    silentRun = 0;
    atRest = restIdle = false;
    loadUnsmoothed = true;
    grDb.store(0.0f);
}

void CompressorEngine::requestAutoGainRestore(float db) noexcept
{
    restoreDb.store(db);
    restorePending.store(true);
}

void CompressorEngine::process(float* const* channels, int numChannels, int numSamples,
                               const ParameterSnapshot& snapshot) noexcept
{
    if (! prepared)
        prepare(sampleRate);

    const int d = std::clamp(numChannels, 0, 2);
    if (d == 0 || numSamples < 1 || channels == nullptr)
        return;
    for (int c = 0; c < d; ++c)
        if (channels[c] == nullptr)
            return;

    // At rest with nothing moving, a silent block with the same settings changes nothing
    // (each of its sub-blocks would be the identity the last one was), and publishes the
    // values already published (levels and auto gain as they stood at the end of the last
    // block; no reduction, the envelopes being empty): only its input and the settings are
    // looked at.
    if (restIdle && atRest && derived && d == restChannels && numSamples % kSubBlock == 0
        && ! restorePending.load(std::memory_order_relaxed) && sameSnapshot(snapshot, derivedFrom)
        && silentInputs(channels, 0, numSamples, d))
    {
        restedSubBlocks += numSamples / kSubBlock;
        grDb.store(0.0f, std::memory_order_relaxed);
        return;
    }

    const EngineSettings previousTarget = target;
    // Hosts send the same values block after block: the settings (half a dozen powers of
    // ten) are derived again only when a control has moved.
    if (! derived || ! sameSnapshot(snapshot, derivedFrom))
    {
        target = deriveSettings(snapshot);
        derivedFrom = snapshot;
        derived = true;
    }
    const bool linked = d == 2 && ! target.dual;
    if (atRest && d != restChannels)
        atRest = false;   // a channel that was not in use holds whatever it held
    if (! samePerSampleTargets(target, previousTarget))
        smoothingSettled = tracksSettled = false;

    if (loadUnsmoothed)
    {
        smoothingSettled = tracksSettled = false;
        smoothed.loadFrom(target);
        engage = target.active ? 1.0 : 0.0;
        loadUnsmoothed = false;
    }

    detector.updateSidechainFilter(target.scHpfIndex);
    detector.updateTiming(target.attackTime, target.releaseTime, target.slowReleaseTime);
    detector.setAttackProgramFactor(target.attackProgramFactor);

    const bool restore = restorePending.exchange(false);
    autoGain.beginBlock(snapshot, restore, restore ? restoreDb.load() : 0.0f);

    engageStep = 1.0 / (0.02 * sampleRate);
    engageTarget = target.active ? 1.0 : 0.0;
    blockMaxGr = 0.0f;

    restIdle = false;   // the settings may have moved: the block's first sub-block goes the whole way
    for (int offset = 0; offset < numSamples; offset += kSubBlock)
    {
        const int m = std::min(kSubBlock, numSamples - offset);
        // At rest with nothing moving, a silent sub-block of the length just taken is an
        // identity for every state: only the input needs looking at.
        if (restIdle && m == kSubBlock && silentInputs(channels, offset, m, d))
        {
            ++restedSubBlocks;
            continue;
        }
        processSubBlock(channels, offset, m, d, linked);
    }

    grDb.store(blockMaxGr, std::memory_order_relaxed);
    // The level in dB changes only with the mean square (at rest, never).
    const auto db = [](double meanSquare) { return 10.0 * std::log10(meanSquare + 1e-30); };
    inputDb.store(static_cast<float>(std::max(inputLevelDb.of(inputMeanSquare, db) - target.cal, -60.0)),
                  std::memory_order_relaxed);
    outputDb.store(static_cast<float>(std::max(outputLevelDb.of(outputMeanSquare, db) - target.cal, -60.0)),
                   std::memory_order_relaxed);
    autoGainDb.store(static_cast<float>(autoGain.currentDb()), std::memory_order_relaxed);
    autoGainListening.store(autoGain.listening(), std::memory_order_relaxed);
}

void CompressorEngine::processSubBlock(float* const* channels, int offset, int m, int d, bool linked) noexcept
{
    if (atRest)
    {
        if (restSubBlock(channels, offset, m, d, linked))
            return;
        atRest = false;
    }
    restIdle = false;

    double agcStart = 1.0, agcEnd = 1.0;
    advancePerSubBlock(m, agcStart, agcEnd);

    smoothSettings(m);
    const double inputEnergy = readInput(channels, offset, m, d);
    runWetPath(m, d, linked);

    // Back at the host rate: tone, calibration undone, auto gain, MAKE-UP, MIX, IN/OUT.
    Scratch& s = scratch;
    double* decimated[2] = { s.decimated[0], s.decimated[1] };
    tone.processBlock(d, decimated, m);
    double energies[2] = { 0.0, 0.0 };   // wet, output
    fillOutputTracks(m, agcStart, agcEnd);
    const vmath::Kernels::Mix mix { s.calScale, s.outputGain, s.mix, s.engage };
    for (int c = 0; c < d; ++c)
        vmath::kernels().mixOutput(s.decimated[c], s.dry[c], mix, m, channels[c] + offset, energies);
    const double wetEnergy = energies[0], outputEnergy = energies[1];

    autoGain.measure(inputEnergy, wetEnergy, d, m);
    updateMeters(inputEnergy, outputEnergy, d, m);

    // Every input read as 0 (non-finite ones too) adds to the silent run.
    silentRun = inputEnergy == 0.0 ? std::min(silentRun + m, kLatency) : 0;
    if (silentRun >= kLatency)
        checkForRest(d, linked);
}

void CompressorEngine::updateMeters(double inputEnergy, double outputEnergy, int d, int m) noexcept
{
    const double dur = static_cast<double>(m) / sampleRate;
    const double k = meterGlide.of(-dur / 0.05, [](double a) { return 1.0 - std::exp(a); });
    inputMeanSquare += k * (inputEnergy / (d * m) - inputMeanSquare);
    outputMeanSquare += k * (outputEnergy / (d * m) - outputMeanSquare);
    if (inputMeanSquare < 1e-30)
        inputMeanSquare = 0.0;
    if (outputMeanSquare < 1e-30)
        outputMeanSquare = 0.0;
}

namespace
{
// What the filters may still hold, summed over all of them, for the engine to come to rest.
// From any of those states to the output the gain is below 10^5: the DC blockers 2, the
// transformer 3, the valves' slopes at most 1/(1 - tanh^2 0.4), the decimator 1.5, the tone
// sections 3, the auto gain and MAKE-UP 24 dB each, the calibration undone at most 2.5. So
// 10^-14 held cannot reach the output above 10^-9, -180 dBFS. After a full-scale sound that
// takes about two seconds of silence (the 3 Hz DC blockers are the slowest to empty).
constexpr double kRestLevel = 1e-14;
// An envelope or hold at or below this is 180 dB under the lowest threshold: no law gives it
// any reduction, so it need not be read through the gain law.
constexpr double kQuietEnvelope = 1e-9;

bool silentInput(const float* x, int m) noexcept
{
    uint32_t bits = 0;
    for (int i = 0; i < m; ++i)
    {
        uint32_t b;
        std::memcpy(&b, x + i, sizeof b);
        bits |= b;
    }
    return (bits & 0x7fffffffu) == 0;   // -0 is silence too; a NaN or infinity is not
}

double reductionFor(double envelope, const SmoothedSettings& s) noexcept
{
    const vmath::Kernels::GainLawConstants law { s.threshold, s.slope, s.knee, s.variWeight, s.variSlope, s.variKnee };
    double reduction = 0.0;
    vmath::kernels().gainReductionConstant(&envelope, law, 1, &reduction);
    return reduction < 1e-12 ? 0.0 : reduction;   // flushed as the smoothing flushes it
}
} // namespace

// After a processed sub-block that ends a silent run at least as long as the upsampler's
// window: the input line and the dry delay hold zeros, and if the filters hold next to
// nothing, the engine comes to rest. What they held is dropped (the filters' fixed point under
// silence is empty); the envelopes stay, as they shape the next onset, and fall in closed form.
void CompressorEngine::checkForRest(int d, bool linked) noexcept
{
    double held = colour.heldMagnitude(d) + detector.heldMagnitude(d) + tone.heldMagnitude(d);
    for (int c = 0; c < d; ++c)
        held += oversampler.heldMagnitude(c);
    if (! (held <= kRestLevel))
        return;
    for (int det = 0; det < (linked ? 1 : d); ++det)
        if (detector.envelope(det) > kQuietEnvelope || detector.hold(det) > kQuietEnvelope)
        {
            // The envelope's reduction is read at rest through the law as it stands: only a law
            // that no longer moves, and a reduction already falling with the envelope (not
            // still rising under PUNCH).
            if (! smoothingSettled
                || gainComputer.smoothedReduction(det) < reductionFor(detector.envelope(det), smoothed))
                return;
        }
    colour.clearHeld(d);
    detector.clearHeld(d);
    tone.clearHeld(d);
    for (int c = 0; c < d; ++c)
        oversampler.clearProcessedHistory(c);
    atRest = true;
    restChannels = d;
}

// A silent sub-block at rest: the signal path is skipped (its output would lie below
// -180 dBFS, and the silent input already fills the buffer), while everything that moves with
// time still moves as it would have: the smoothing, the IN/OUT crossfade, the auto gain's
// glide and clock, the envelopes and their reduction, the meters. Returns false, having
// changed nothing, when the sub-block must be processed: sound in it (a NaN counts), or an
// envelope whose reduction would have to be read through a moving law.
bool CompressorEngine::silentInputs(float* const* channels, int offset, int m, int d) noexcept
{
    for (int c = 0; c < d; ++c)
        if (! silentInput(channels[c] + offset, m))
            return false;
    return true;
}

bool CompressorEngine::restSubBlock(float* const* channels, int offset, int m, int d, bool linked) noexcept
{
    if (! silentInputs(channels, offset, m, d))
        return false;
    const int detectors = linked ? 1 : d;
    const double toneBefore = smoothed.tone, punchBefore = smoothed.punch;
    if (! smoothingSettled)
        for (int det = 0; det < detectors; ++det)
            if (detector.envelope(det) > kQuietEnvelope || detector.hold(det) > kQuietEnvelope)
                return false;

    double agcStart = 1.0, agcEnd = 1.0;
    advancePerSubBlock(m, agcStart, agcEnd);
    stepSmoothing(m);
    advanceEngage(m);

    const int n = 2 * m;
    colour.passSilence(d, n);
    detector.passSilence(d, n);
    for (int det = 0; det < detectors; ++det)
    {
        double first = 0.0;
        detector.releaseInSilence(det, n, first);
        double largest = 0.0, last = 0.0;
        if (first > kQuietEnvelope)   // the envelope only falls: its first value gives the most
        {
            largest = reductionFor(first, smoothed);
            last = reductionFor(detector.envelope(det), smoothed);
        }
        gainComputer.setSmoothedReduction(det, last);
        blockMaxGr = std::max(blockMaxGr, static_cast<float>(largest));
    }

    // Silence in: the input energy is 0, so the auto gain neither reads the wet energy nor
    // counts the time (its wait still runs down).
    autoGain.measure(0.0, 0.0, d, m);
    updateMeters(0.0, 0.0, d, m);
    ++restedSubBlocks;

    // Nothing moved: every step above is a function of states that this step left as they
    // were (the filters' groupings move on by 2m, a multiple of four for a whole sub-block).
    bool idle = smoothingSettled && engage == engageTarget && smoothed.tone == toneBefore
             && smoothed.punch == punchBefore && inputMeanSquare == 0.0 && outputMeanSquare == 0.0
             && autoGain.idleInSilence() && m == kSubBlock;
    for (int det = 0; det < detectors; ++det)
        idle = idle && detector.envelope(det) == 0.0 && detector.hold(det) == 0.0;
    restIdle = idle;
    return true;
}

// The per-sample smoothing over m samples without recording the tracks (they are filled
// again by the next processed sub-block).
void CompressorEngine::stepSmoothing(int m) noexcept
{
    if (smoothingSettled)
        return;
    tracksSettled = false;
    for (int i = 0; i < m && ! smoothingSettled; ++i)
    {
        const SmoothedSettings before = smoothed;
        smoothed.stepPerSample(target, c5);
        smoothingSettled = samePerSampleValues(before, smoothed);
    }
}

void CompressorEngine::advanceEngage(int m) noexcept
{
    for (int i = 0; i < m && engage != engageTarget; ++i)
        engage = engageTarget > engage ? std::min(engage + engageStep, engageTarget)
                                       : std::max(engage - engageStep, engageTarget);
}

// The auto gain's ramp times MAKE-UP, and the IN/OUT crossfade, per host sample.
// Once per sub-block, whether the signal path runs or rests: tone, punch and the auto
// gain's ramp over the sub-block (from agcStart to agcEnd).
void CompressorEngine::advancePerSubBlock(int m, double& agcStart, double& agcEnd) noexcept
{
    smoothed.stepPerSubBlock(target, m, sampleRate);
    tone.update(smoothed.tone, target.tone);
    gainComputer.updatePunchCoefficient(smoothed.punch);
    autoGain.advance(m, agcStart, agcEnd);
}

void CompressorEngine::fillOutputTracks(int m, double agcStart, double agcEnd) noexcept
{
    Scratch& s = scratch;
    for (int i = 0; i < m; ++i)
    {
        const double agcGain = agcStart + (static_cast<double>(i) / m) * (agcEnd - agcStart);
        s.outputGain[i] = agcGain * s.makeupGain[i];
    }
    if (engage == engageTarget)   // the usual case: no crossfade under way
    {
        for (int i = 0; i < m; ++i)
            s.engage[i] = engage;
        return;
    }
    for (int i = 0; i < m; ++i)
    {
        s.engage[i] = engage;
        engage = engageTarget > engage ? std::min(engage + engageStep, engageTarget)
                                       : std::max(engage - engageStep, engageTarget);
    }
}

// Steps the per-sample smoothers through the sub-block and records what each stage reads,
// once per double-rate sample (both phases of a host sample see the same settings).
//
// A smoother whose step leaves its value unchanged has settled for good: the step is a
// pure function of the value and the target, so it stays an identity until the target
// moves. Once every smoother has settled, the per-sample tracks are filled once with the
// final values and then left alone, sub-block after sub-block.
void CompressorEngine::smoothSettings(int m) noexcept
{
    if (smoothingSettled)
    {
        if (! tracksSettled)
        {
            for (int i = 0; i < kSubBlock; ++i)
                recordSettings(i);
            tracksSettled = true;
        }
        scratch.colour.settled = scratch.law.settled = true;
        return;
    }
    tracksSettled = false;
    scratch.colour.settled = scratch.law.settled = false;
    for (int i = 0; i < m; ++i)
    {
        if (! smoothingSettled)
        {
            const SmoothedSettings before = smoothed;
            smoothed.stepPerSample(target, c5);
            smoothingSettled = samePerSampleValues(before, smoothed);
        }
        recordSettings(i);
    }
}

// Host sample i of the tracks (double-rate samples 2i and 2i + 1) from the smoothed values.
void CompressorEngine::recordSettings(int i) noexcept
{
    Scratch& s = scratch;
    if (smoothed.valveBias != cachedValveBias)
    {
        cachedValveBias = smoothed.valveBias;
        cachedTanhBias = std::tanh(smoothed.valveBias);
    }
    if (smoothed.threshold != cachedThreshold)
    {
        cachedThreshold = smoothed.threshold;
        cachedThresholdLinear = std::pow(10.0, smoothed.threshold / 20.0) * SidechainDetector::kZeroVu;
    }
    s.makeupGain[i] = smoothed.makeupGain;
    s.mix[i] = smoothed.mix;
    s.calScale[i] = smoothed.calScale;
    for (int j = 2 * i; j < 2 * i + 2; ++j)
    {
        ColourStages::Track& t = s.colour;
        t.calScale[j] = smoothed.calScale;
        t.driveAmount[j] = smoothed.driveAmount;
        t.valveBias[j] = smoothed.valveBias;
        t.compressionDrive[j] = smoothed.compressionDrive;
        t.compressionBias[j] = smoothed.compressionBias;
        t.transformerDrive[j] = smoothed.transformerDrive;
        t.tanhBias[j] = cachedTanhBias;
        t.slopeAtBias[j] = 1.0 - cachedTanhBias * cachedTanhBias;
        t.inputValveGain[j] = smoothed.driveGain / 6.0;
        t.outputValveGain[j] = 0.7 * smoothed.driveGain / 6.0;

        GainComputer::LawTrack& l = s.law;
        l.threshold[j] = smoothed.threshold;
        l.slope[j] = smoothed.slope;
        l.knee[j] = smoothed.knee;
        l.variWeight[j] = smoothed.variWeight;
        l.variSlope[j] = smoothed.variSlope;
        l.variKnee[j] = smoothed.variKnee;
        s.thresholdLinear[j] = cachedThresholdLinear;
    }
}

// Reads the host samples (non-finite ones become 0) straight into the oversampler's input
// line, which also serves as the dry delay, and returns the sub-block's input energy.
double CompressorEngine::readInput(float* const* channels, int offset, int m, int d) noexcept
{
    double energy = 0.0;
    for (int c = 0; c < d; ++c)
        energy += vmath::kernels().readInput(channels[c] + offset, m, oversampler.nextInput(c));
    return energy;
}

// Everything at the double rate, stage by stage over the sub-block.
void CompressorEngine::runWetPath(int m, int d, bool linked) noexcept
{
    Scratch& s = scratch;
    const int n = 2 * m;
    double* audio[2] = { s.audio[0], s.audio[1] };
    double* level[2] = { s.level[0], s.level[1] };
    double* oversampled[2] = { s.oversampled[0], s.oversampled[1] };
    for (int c = 0; c < d; ++c)
        s.dry[c] = oversampler.upsampleNext(c, m, s.oversampled[c]);
    colour.inputBlock(d, oversampled, n, s.colour, audio);
    detector.detectorBlock(d, audio, n, smoothed.punch, level);

    // Linked: one detector hears the louder channel (the right only when strictly louder).
    const int detectors = linked ? 1 : d;
    for (int det = 0; det < detectors; ++det)
    {
        const double* x = s.level[det];
        if (linked)
        {
            for (int j = 0; j < n; ++j)
                s.detectorInput[j] = s.level[1][j] > s.level[0][j] ? s.level[1][j] : s.level[0][j];
            x = s.detectorInput;
        }
        detector.envelopeBlock(det, x, n, s.thresholdLinear, s.envelope[det]);
        blockMaxGr = std::max(blockMaxGr, gainComputer.updateGainBlock(det, s.envelope[det], n, s.law, s.gain[det],
                                                                        s.oneMinusGain[det]));
    }

    const double* gain[2] = { s.gain[0], s.gain[linked ? 0 : 1] };
    const double* oneMinusGain[2] = { s.oneMinusGain[0], s.oneMinusGain[linked ? 0 : 1] };
    double* processed[2] = { s.processed[0], s.processed[1] };
    colour.outputBlock(d, audio, gain, oneMinusGain, n, s.colour, processed);
    for (int c = 0; c < d; ++c)
        oversampler.decimateBlock(c, s.processed[c], m, s.decimated[c]);
}
