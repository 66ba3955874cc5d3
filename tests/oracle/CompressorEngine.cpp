#include "CompressorEngine.h"
#include <algorithm>
#include <cmath>

// Reference copy of the straightforward engine, kept to check the fast one against.
namespace oracle
{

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

    prepared = true;
    reset();
}

void CompressorEngine::reset() noexcept
{
    oversampler.reset();
    dry.reset();
    colour.reset();
    detector.reset();
    gainComputer.reset();
    tone.reset();
    inputMeanSquare = outputMeanSquare = 0.0;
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

    target = deriveSettings(snapshot);
    const bool linked = d == 2 && ! target.dual;

    if (loadUnsmoothed)
    {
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

    for (int offset = 0; offset < numSamples; offset += kSubBlock)
        processSubBlock(channels, offset, std::min(kSubBlock, numSamples - offset), d, linked);

    grDb.store(blockMaxGr, std::memory_order_relaxed);
    inputDb.store(static_cast<float>(std::max(10.0 * std::log10(inputMeanSquare + 1e-30) - target.cal, -60.0)),
                  std::memory_order_relaxed);
    outputDb.store(static_cast<float>(std::max(10.0 * std::log10(outputMeanSquare + 1e-30) - target.cal, -60.0)),
                   std::memory_order_relaxed);
    autoGainDb.store(static_cast<float>(autoGain.currentDb()), std::memory_order_relaxed);
    autoGainListening.store(autoGain.listening(), std::memory_order_relaxed);
}

void CompressorEngine::processSubBlock(float* const* channels, int offset, int m, int d, bool linked) noexcept
{
    // Once per sub-block: tone, punch and the auto gain's ramp.
    smoothed.stepPerSubBlock(target, m, sampleRate);
    tone.update(smoothed.tone, target.tone);
    gainComputer.updatePunchCoefficient(smoothed.punch);
    double agcStart = 1.0, agcEnd = 1.0;
    autoGain.advance(m, agcStart, agcEnd);

    double inputEnergy = 0.0, wetEnergy = 0.0, outputEnergy = 0.0;
    const int detectors = linked ? 1 : d;

    for (int i = 0; i < m; ++i)
    {
        smoothed.stepPerSample(target, c5);

        ColourStages::Frame frame;
        frame.calScale = smoothed.calScale;
        frame.driveAmount = smoothed.driveAmount;
        frame.driveGain = smoothed.driveGain;
        frame.valveBias = smoothed.valveBias;
        frame.compressionDrive = smoothed.compressionDrive;
        frame.compressionBias = smoothed.compressionBias;
        frame.transformerDrive = smoothed.transformerDrive;
        frame.tanhBias = std::tanh(smoothed.valveBias);
        frame.slopeAtBias = 1.0 - frame.tanhBias * frame.tanhBias;
        frame.inputValveGain = smoothed.driveGain / 6.0;
        frame.outputValveGain = 0.7 * smoothed.driveGain / 6.0;
        const double thresholdLinear = std::pow(10.0, smoothed.threshold / 20.0) * SidechainDetector::kZeroVu;
        const GainComputer::Law law { smoothed.threshold, smoothed.slope, smoothed.knee,
                                      smoothed.variWeight, smoothed.variSlope, smoothed.variKnee };

        double drySample[2] = { 0, 0 };
        double phases[2][2] = { { 0, 0 }, { 0, 0 } };   // [channel][phase]
        for (int c = 0; c < d; ++c)
        {
            double x = static_cast<double>(channels[c][offset + i]);
            if (! std::isfinite(x))
                x = 0.0;
            drySample[c] = dry.push(c, x);
            oversampler.upsample(c, x, phases[c][0], phases[c][1]);
            inputEnergy += x * x;
        }

        for (int phase = 0; phase < 2; ++phase)
        {
            double audio[2] = { 0, 0 };
            double level[2] = { 0, 0 };
            for (int c = 0; c < d; ++c)
            {
                audio[c] = colour.inputStage(c, phases[c][phase], frame);
                level[c] = detector.detectorValue(c, audio[c], smoothed.punch);
            }

            double gain[2] = { 1, 1 };
            double reduction[2] = { 0, 0 };
            for (int det = 0; det < detectors; ++det)
            {
                const double x = linked ? (level[1] > level[0] ? level[1] : level[0]) : level[det];
                const double env = detector.updateEnvelope(det, x, thresholdLinear);
                gain[det] = gainComputer.updateGain(det, env, law);
                reduction[det] = 1.0 - gain[det];
                blockMaxGr = std::max(blockMaxGr, static_cast<float>(gainComputer.smoothedReduction(det)));
            }
            if (linked)
            {
                gain[1] = gain[0];
                reduction[1] = reduction[0];
            }

            for (int c = 0; c < d; ++c)
                oversampler.storeProcessed(c, phase, colour.outputStage(c, audio[c], gain[c], reduction[c], frame));
        }

        const double agcGain = agcStart + (static_cast<double>(i) / m) * (agcEnd - agcStart);
        const double g = agcGain * smoothed.makeupGain;
        for (int c = 0; c < d; ++c)
        {
            const double wet = tone.process(c, oversampler.decimate(c)) / smoothed.calScale;
            wetEnergy += wet * wet;
            const double drySig = drySample[c];
            const double inner = drySig + (wet * g - drySig) * smoothed.mix;
            double out = drySig + (inner - drySig) * engage;
            if (! std::isfinite(out))
                out = 0.0;
            channels[c][offset + i] = static_cast<float>(out);
            outputEnergy += out * out;
        }

        dry.advance();
        engage = engageTarget > engage ? std::min(engage + engageStep, engageTarget)
                                       : std::max(engage - engageStep, engageTarget);
    }

    const double dur = static_cast<double>(m) / sampleRate;
    autoGain.measure(inputEnergy, wetEnergy, d, m);
    const double k = 1.0 - std::exp(-dur / 0.05);
    inputMeanSquare += k * (inputEnergy / (d * m) - inputMeanSquare);
    outputMeanSquare += k * (outputEnergy / (d * m) - outputMeanSquare);
    if (inputMeanSquare < 1e-30)
        inputMeanSquare = 0.0;
    if (outputMeanSquare < 1e-30)
        outputMeanSquare = 0.0;
}
} // namespace oracle
