#include "FileRender.h"
#include "ReadableFormats.h"
#include "AtomicOutputFile.h"
#include "InputIntegrity.h"
#include "ProcessorSetup.h"
#include "NumberText.h"
#include "VeskProcessor.h"
#include <cmath>
#include <stdexcept>

namespace vesk::render
{
namespace
{
struct Interrupted {};

// Sum of squares and sample peak over all channels.
struct LevelMeter
{
    double sumSquares = 0, peak = 0;
    juce::int64 samples = 0;

    void add (const juce::AudioBuffer<float>& b, int start, int count)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = start; i < start + count; ++i)
            {
                const double v = b.getSample (c, i);
                sumSquares += v * v;
                peak = std::max (peak, std::abs (v));
            }
        samples += static_cast<juce::int64> (count) * b.getNumChannels();
    }

    Levels levels() const
    {
        const double rms = samples > 0 ? std::sqrt (sumSquares / static_cast<double> (samples)) : 0.0;
        return { juce::Decibels::gainToDecibels (rms, -120.0), juce::Decibels::gainToDecibels (peak, -120.0) };
    }
};

// NaN and infinite samples become silence, as the engine hears them, so that the input's
// meters measure what is processed; returns how many there were.
juce::int64 silenceNonFinite (juce::AudioBuffer<float>& b, int count)
{
    juce::int64 found = 0;
    for (int c = 0; c < b.getNumChannels(); ++c)
    {
        auto* x = b.getWritePointer (c);
        for (int i = 0; i < count; ++i)
            if (! std::isfinite (x[i]))
            {
                x[i] = 0.0f;
                ++found;
            }
    }
    return found;
}

void render (const Options& o, const corvale::autoreglage::SettingsList& glueSettings, FileReport& report,
             FileMeters& meters, std::atomic<long long>& progress, const std::atomic<bool>& stop)
{
    const juce::FileInputStream* stream = nullptr;
    auto reader = openReader (report.input, &stream);
    const int channels = static_cast<int> (reader->numChannels);
    const double rate = reader->sampleRate;
    juce::int64 length = reader->lengthInSamples;
    report.channels = channels;
    report.sampleRate = rate;

    // A damaged input is refused, or with --partial only what can be read is rendered.
    const auto integrity = checkIntegrity (report.input, *reader);
    if (integrity.damaged())
    {
        report.damage = integrity.problem;
        report.nominalSeconds = static_cast<double> (integrity.nominalFrames) / rate;
        report.readableSeconds = static_cast<double> (integrity.readableFrames) / rate;
        if (! o.partial)
            throw Failure { damageText (integrity, rate) + "; nothing was written (--partial renders the readable part)" };
        report.partial = true;
        length = integrity.readableFrames;
    }
    report.seconds = static_cast<double> (length) / rate;

    auto processor = makeProcessor (channels, o, glueSettings);
    processor->prepareToPlay (rate, o.blockSize);

    AtomicOutputFile output (report.output, rate, channels, o.bits);
    if (o.bits != 32)
        output.setDither (std::make_unique<Dither> (o.bits, o.dither, report.input.getFileName().toStdString(), channels));
    juce::AudioBuffer<float> block (channels, o.blockSize);
    juce::MidiBuffer midi;
    LevelMeter inMeter, outMeter;
    meters.input.emplace (channels, rate);
    meters.output.emplace (channels, rate);
    double grSum = 0, grMax = 0;
    juce::int64 blocks = 0;

    // The host would compensate the plug-in's latency: run 47 samples of silence past the
    // end and drop the first 47 output samples so the result lines up with the input.
    const int latency = processor->getLatencySamples();
    const juce::int64 total = length + latency;
    for (juce::int64 position = 0; position < total; position += o.blockSize)
    {
        if (stop.load (std::memory_order_relaxed))
            throw Interrupted {};
        const int n = static_cast<int> (std::min<juce::int64> (o.blockSize, total - position));
        block.setSize (channels, n, false, false, true);
        block.clear();
        const juce::int64 fromFile = std::min<juce::int64> (n, std::max<juce::int64> (0, length - position));
        if (fromFile > 0)
        {
            reader->read (&block, 0, static_cast<int> (fromFile), position, true, channels > 1);
            if (stream->getStatus().failed())
                throw Failure { "cannot read the file past " + numtext::fixed (static_cast<double> (position) / rate, 1).toStdString()
                                + " s: " + stream->getStatus().getErrorMessage().toStdString() + "; nothing was written" };
            report.nonFiniteSamples += silenceNonFinite (block, static_cast<int> (fromFile));
            inMeter.add (block, 0, static_cast<int> (fromFile));
            meters.input->add (block, 0, static_cast<int> (fromFile));
            progress.fetch_add (fromFile, std::memory_order_relaxed);
        }
        processor->processBlock (block, midi);

        const double gr = processor->engine.grDb.load();
        grSum += gr;
        grMax = std::max (grMax, gr);
        ++blocks;

        const int skip = static_cast<int> (std::max<juce::int64> (0, latency - position));
        if (skip < n)
        {
            output.write (block, skip, n - skip);
            outMeter.add (block, skip, n - skip);
            meters.output->add (block, skip, n - skip);
        }
    }
    output.commit();

    report.inputLevels = inMeter.levels();
    report.outputLevels = outMeter.levels();
    report.inputLoudness = figuresOf (*meters.input);
    report.outputLoudness = figuresOf (*meters.output);
    report.meanGainReductionDb = blocks > 0 ? grSum / static_cast<double> (blocks) : 0.0;
    report.maxGainReductionDb = grMax;
    report.autoGainDb = processor->engine.autoGainDb.load();
    report.autoGainOn = processor->valueTree.getRawParameterValue ("agc")->load() > 0.5f;
    report.status = FileReport::Status::rendered;
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& input, const juce::FileInputStream** stream)
{
    if (! input.existsAsFile())
        throw Failure { "no such file: " + input.getFullPathName().toStdString() };
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto file = std::make_unique<juce::FileInputStream> (input);
    const auto* fileStream = file.get();
    if (file->failedToOpen())
        throw Failure { "cannot open " + input.getFullPathName().toStdString() + ": " + file->getStatus().getErrorMessage().toStdString() };
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (file)));
    if (reader == nullptr)
        throw Failure { "cannot read " + input.getFullPathName().toStdString() + " as audio" VESK_RENDER_UNREADABLE_NOTE };
    const int channels = static_cast<int> (reader->numChannels);
    if (channels < 1 || channels > 2)
        throw Failure { "Vesk takes mono or stereo files; this one has " + std::to_string (channels) + " channels" };
    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 768000.0))
        throw Failure { input.getFileName().toStdString() + ": unsupported sample rate" };
    if (stream != nullptr)
        *stream = fileStream;
    return reader;
}

const char* statusName (FileReport::Status status)
{
    switch (status)
    {
        case FileReport::Status::rendered:    return "rendered";
        case FileReport::Status::failed:      return "failed";
        case FileReport::Status::interrupted: return "interrupted";
        case FileReport::Status::waiting:     break;
    }
    return "not rendered";
}

void renderFile (const Options& options, const corvale::autoreglage::SettingsList& glueSettings, FileReport& report,
                 FileMeters& meters, std::atomic<long long>& progress, const std::atomic<bool>& stop)
{
    try
    {
        render (options, glueSettings, report, meters, progress, stop);
    }
    catch (const Interrupted&)
    {
        report.status = FileReport::Status::interrupted;
        report.error = "interrupted";
    }
    catch (const Failure& failure)
    {
        report.status = FileReport::Status::failed;
        report.error = failure.message;
    }
    catch (const std::exception& e)
    {
        report.status = FileReport::Status::failed;
        report.error = e.what();
    }
    if (report.status != FileReport::Status::rendered)
        meters = {};
}
} // namespace vesk::render
