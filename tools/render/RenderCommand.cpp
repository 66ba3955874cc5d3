#include "RenderCommand.h"
#include "DemoClip.h"
#include "GlueDecision.h"
#include "FiniteSample.h"
#include "SettingsWriter.h"
#include "StateChunk.h"
#include "NumberText.h"
#include "FactoryPresets.h"
#include "TypedValues.h"
#include "VstPresetFile.h"
#include "VeskProcessor.h"
#include <filesystem>
#include <optional>

// The formats this build reads: the Windows build has no FLAC or Ogg Vorbis library, and says so.
#if JUCE_USE_FLAC && JUCE_USE_OGGVORBIS
 #define VESK_RENDER_READS "WAV, AIFF, FLAC, Ogg"
static const std::string readableFormats;
#else
 #define VESK_RENDER_READS "WAV, AIFF"
static const std::string readableFormats = " (this vesk-render reads " VESK_RENDER_READS " files)";
#endif

namespace vesk::render
{
namespace
{
struct Options
{
    juce::File input, output, demo;
    // --preset and --set in the order given, so that a --set after a preset overrides it:
    // a preset (name or .vstpreset file) has an empty value, a --set its ID and value.
    std::vector<std::pair<juce::String, juce::String>> settings;
    int blockSize = 512;
    int bits = 32;
    bool list = false, listPresets = false, quiet = false, glue = false;
};

struct Failure { std::string message; };

juce::File fileArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

Options parseArguments (const std::vector<std::string>& args)
{
    Options o;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        auto value = [&] () -> std::string {
            if (i + 1 >= args.size())
                throw Failure { a + " needs a value" };
            return args[++i];
        };
        if (a == "--set")
        {
            const juce::String assignment (juce::CharPointer_UTF8 (value().c_str()));
            if (! assignment.containsChar ('='))
                throw Failure { "--set wants ID=VALUE, got \"" + assignment.toStdString() + "\"" };
            o.settings.emplace_back (assignment.upToFirstOccurrenceOf ("=", false, false).trim(),
                                     assignment.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (a == "--preset")
        {
            const juce::String preset (juce::CharPointer_UTF8 (value().c_str()));
            if (preset.trim().isEmpty())
                throw Failure { "--preset wants a preset name (see --list-presets) or a .vstpreset file" };
            o.settings.emplace_back (preset, juce::String());
        }
        else if (a == "--block")
        {
            o.blockSize = juce::String (value()).getIntValue();
            if (o.blockSize < 1 || o.blockSize > 65536)
                throw Failure { "--block wants a size from 1 to 65536" };
        }
        else if (a == "--bits")
        {
            o.bits = juce::String (value()).getIntValue();
            if (o.bits != 16 && o.bits != 24 && o.bits != 32)
                throw Failure { "--bits wants 16, 24 or 32" };
        }
        else if (a == "--demo")  o.demo = fileArgument (value());
        else if (a == "--list")  o.list = true;
        else if (a == "--list-presets") o.listPresets = true;
        else if (a == "--glue")  o.glue = true;
        else if (a == "--quiet") o.quiet = true;
        else if (a == "--help" || a == "-h") throw Failure { "" };
        else if (! a.empty() && a[0] == '-' && a.size() > 1) throw Failure { "unknown option " + a };
        else files.push_back (a);
    }
    if (o.list || o.listPresets || o.demo != juce::File())
        return o;
    if (files.size() != 2)
        throw Failure { "give an input file and an output file (see --help)" };
    o.input = fileArgument (files[0]);
    o.output = fileArgument (files[1]);
    return o;
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    std::error_code ec;
    if (std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), ec))
        return true;
    return a == b;
}

// A preset file saved by a VST3 host: only Vesk's own, undamaged state is taken.
void applyPresetFile (VeskProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        throw Failure { "cannot read " + file.getFullPathName().toStdString() };
    const auto contents = presets::readVstPreset (bytes);
    const auto why = contents.error.isNotEmpty() ? contents.error
                   : contents.classId != presets::veskClassId ? "the preset belongs to another plug-in (class " + contents.classId + ")"
                   : state::restore (processor.valueTree, processor.engine, contents.componentState.getData(),
                                    static_cast<int> (contents.componentState.getSize()))
                       ? juce::String()
                       : juce::String ("the preset file is damaged: its Vesk state cannot be read");
    if (why.isNotEmpty())
        throw Failure { file.getFileName().toStdString() + ": " + why.toStdString() + "; nothing was changed" };
}

void applyPreset (VeskProcessor& processor, const juce::String& nameOrFile)
{
    if (const auto* preset = presets::find (presets::factory(), nameOrFile.toStdString()))
    {
        const auto error = presets::apply (*preset, processor.valueTree);
        if (error.isNotEmpty())
            throw Failure { error.toStdString() };
        return;
    }
    if (nameOrFile.endsWithIgnoreCase (".vstpreset"))
        return applyPresetFile (processor, fileArgument (nameOrFile.toStdString()));
    throw Failure { "no preset named \"" + nameOrFile.toStdString() + "\" (see --list-presets)" };
}

void applySettings (VeskProcessor& processor, const Options& o)
{
    for (const auto& [id, text] : o.settings)
    {
        if (text.isEmpty())
        {
            applyPreset (processor, id);
            continue;
        }
        auto* parameter = processor.valueTree.getParameter (id);
        if (parameter == nullptr)
            throw Failure { "unknown parameter \"" + id.toStdString() + "\" (see --list)" };
        if (! tools::setFromText (*parameter, text))
            throw Failure { "\"" + text.toStdString() + "\" is not a value for " + id.toStdString() };
    }
}

juce::String presetList()
{
    int width = 0;
    for (const auto& preset : presets::factory())
        width = juce::jmax (width, juce::String::fromUTF8 (preset.name.c_str()).length());
    juce::String text;
    for (const auto& preset : presets::factory())
        text << juce::String::fromUTF8 (preset.name.c_str()).paddedRight (' ', width + 2)
             << juce::String::fromUTF8 (preset.about.c_str()) << "\n";
    return text;
}

std::unique_ptr<juce::AudioFormatWriter> openWriter (const juce::File& file, double rate, int channels, int bits)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        throw Failure { "cannot write " + file.getFullPathName().toStdString() };
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, static_cast<unsigned int> (channels), bits, {}, 0));
    if (writer == nullptr)
        throw Failure { "cannot write a WAV file with these settings" };
    stream.release();   // the writer owns it now
    return writer;
}

juce::String levelText (double sumSquares, double peak, juce::int64 samples)
{
    const double rms = samples > 0 ? std::sqrt (sumSquares / static_cast<double> (samples)) : 0.0;
    return "RMS " + numtext::fixed (juce::Decibels::gainToDecibels (rms, -120.0), 1) + " dBFS, peak "
           + numtext::fixed (juce::Decibels::gainToDecibels (peak, -120.0), 1) + " dBFS";
}

struct Meter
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
};

void writeDemo (const Options& o, std::ostream& out)
{
    const auto clip = makeDemoClip (48000.0, 12.0);
    auto writer = openWriter (o.demo, 48000.0, 2, 24);
    writer->writeFromAudioSampleBuffer (clip, 0, clip.getNumSamples());
    out << "Demo clip: " << o.demo.getFullPathName() << " (12 s, stereo, 48 kHz)\n";
}

// What the glue would hear if the file played through the plug-in: the first six seconds
// of sound, host block by host block, skipping blocks quieter than −60 dBFS.
juce::AudioBuffer<float> captureLikeTheGlue (juce::AudioFormatReader& reader, int blockSize)
{
    const int channels = static_cast<int> (reader.numChannels);
    const int capacity = static_cast<int> (std::ceil (6.0 * reader.sampleRate));
    juce::AudioBuffer<float> captured (channels, capacity), block (channels, blockSize);
    int filled = 0;
    for (juce::int64 position = 0; position < reader.lengthInSamples && filled < capacity; position += blockSize)
    {
        const int n = static_cast<int> (std::min<juce::int64> (blockSize, reader.lengthInSamples - position));
        reader.read (&block, 0, n, position, true, channels > 1);
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                peak = std::max (peak, std::abs (corvale::autoreglage::finiteOrZero (block.getSample (c, i))));
        if (peak < 0.001f)
            continue;
        const int k = std::min (n, capacity - filled);
        for (int c = 0; c < channels; ++c)
            captured.copyFrom (c, filled, block, c, 0, k);
        filled += k;
    }
    captured.setSize (channels, filled, true);
    return captured;
}

void runGlue (VeskProcessor& processor, juce::AudioFormatReader& reader, const Options& o, std::ostream& out)
{
    const auto heard = captureLikeTheGlue (reader, o.blockSize);
    const auto result = corvale::autoreglage::analyseCapture (heard, reader.sampleRate, processor.readSnapshot());
    if (result.error.isNotEmpty())
        throw Failure { "AUTO: " + result.error.toStdString() };
    corvale::autoreglage::applySettings (processor.valueTree, result.settings);
    out << "AUTO: " << result.summary << "\n";
}

int render (const Options& o, std::ostream& out, std::ostream& err)
{
    if (sameFile (o.input, o.output))
        throw Failure { "the output would overwrite the input: choose another output file" };
    if (! o.input.existsAsFile())
        throw Failure { "no such file: " + o.input.getFullPathName().toStdString() };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (o.input));
    if (reader == nullptr)
        throw Failure { "cannot read " + o.input.getFullPathName().toStdString() + " as audio" + readableFormats };
    const int channels = static_cast<int> (reader->numChannels);
    if (channels < 1 || channels > 2)
        throw Failure { "Vesk takes mono or stereo files; this one has " + std::to_string (channels) + " channels" };
    const double rate = reader->sampleRate;
    const juce::int64 length = reader->lengthInSamples;

    VeskProcessor processor;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
    applySettings (processor, o);
    if (o.glue)
        runGlue (processor, *reader, o, out);
    processor.prepareToPlay (rate, o.blockSize);

    auto writer = openWriter (o.output, rate, channels, o.bits);
    juce::AudioBuffer<float> block (channels, o.blockSize);
    juce::MidiBuffer midi;
    Meter inMeter, outMeter;
    double grSum = 0, grMax = 0;
    juce::int64 blocks = 0;

    // The host would compensate the plug-in's latency: run 47 samples of silence past the
    // end and drop the first 47 output samples so the result lines up with the input.
    const int latency = processor.getLatencySamples();
    const juce::int64 total = length + latency;
    const bool showProgress = ! o.quiet && length > static_cast<juce::int64> (30 * rate);
    int lastPercent = -1;
    for (juce::int64 position = 0; position < total; position += o.blockSize)
    {
        const int n = static_cast<int> (std::min<juce::int64> (o.blockSize, total - position));
        block.setSize (channels, n, false, false, true);
        block.clear();
        const juce::int64 fromFile = std::min<juce::int64> (n, std::max<juce::int64> (0, length - position));
        if (fromFile > 0)
        {
            reader->read (&block, 0, static_cast<int> (fromFile), position, true, channels > 1);
            inMeter.add (block, 0, static_cast<int> (fromFile));
        }
        processor.processBlock (block, midi);

        const double gr = processor.engine.grDb.load();
        grSum += gr;
        grMax = std::max (grMax, gr);
        ++blocks;

        const juce::int64 skip = std::max<juce::int64> (0, latency - position);
        if (skip < n)
        {
            writer->writeFromAudioSampleBuffer (block, static_cast<int> (skip), n - static_cast<int> (skip));
            outMeter.add (block, static_cast<int> (skip), n - static_cast<int> (skip));
        }
        if (showProgress)
        {
            const int percent = static_cast<int> (100 * (position + n) / total);
            if (percent != lastPercent)
            {
                lastPercent = percent;
                err << "\r[" << std::string (static_cast<size_t> (percent / 4), '#')
                    << std::string (static_cast<size_t> (25 - percent / 4), '.') << "] " << percent << " %" << std::flush;
            }
        }
    }
    if (showProgress)
        err << "\n";
    writer.reset();

    const double seconds = static_cast<double> (length) / rate;
    out << "Vesk rendered " << o.input.getFileName() << " → " << o.output.getFileName() << " ("
        << numtext::fixed (seconds, 1) << " s, " << (channels == 1 ? "mono" : "stereo") << ", "
        << numtext::fixed (rate, 0) << " Hz)\n"
        << "  input:          " << levelText (inMeter.sumSquares, inMeter.peak, inMeter.samples) << "\n"
        << "  output:         " << levelText (outMeter.sumSquares, outMeter.peak, outMeter.samples) << "\n"
        << "  gain reduction: mean " << numtext::fixed (blocks > 0 ? grSum / static_cast<double> (blocks) : 0.0, 1)
        << " dB, max " << numtext::fixed (grMax, 1) << " dB\n"
        << "  auto gain:      " << numtext::withSign (processor.engine.autoGainDb.load()) << " dB"
        << (processor.valueTree.getRawParameterValue ("agc")->load() > 0.5f ? "" : " (off)") << "\n";
    return 0;
}
} // namespace

const char* usage()
{
    return "usage: vesk-render [options] INPUT OUTPUT.wav\n"
           "  Runs an audio file (" VESK_RENDER_READS ") through Vesk and writes a WAV file,\n"
           "  with the plug-in's 47-sample latency compensated.\n"
           "  --set ID=VALUE   set a parameter as typed in a host, e.g. --set recovery=\"250 ms\"\n"
           "                   --set drive=clean --set cal=−16 --set ratio=4:1 --set agc=on\n"
           "  --preset NAME    start from a factory preset (a later --set changes single values);\n"
           "                   NAME may also be a .vstpreset file saved by a VST3 host\n"
           "  --list-presets   the factory presets, one line each\n"
           "  --glue           let AUTO listen to the first six seconds of sound and set the\n"
           "                   compressor (CAL, COMPRESS, TIMING, RATIO, SC HPF, MAKE-UP, ...) first\n"
           "  --list           list the parameters with their ranges and current values\n"
           "  --block N        host block size (default 512)\n"
           "  --bits 16|24|32  output sample format (default 32: floating point)\n"
           "  --demo FILE      write a 12 s music-like demo clip to try Vesk on\n"
           "  --quiet          no progress bar\n";
}

int run (const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    try
    {
        const Options o = parseArguments (args);
        if (o.listPresets)
        {
            out << presetList();
            return 0;
        }
        if (o.list)
        {
            VeskProcessor processor;
            applySettings (processor, o);
            out << tools::describeParameters (processor.valueTree);
            return 0;
        }
        if (o.demo != juce::File())
        {
            writeDemo (o, out);
            return 0;
        }
        return render (o, out, err);
    }
    catch (const Failure& failure)
    {
        if (failure.message.empty())
        {
            out << usage();
            return 0;
        }
        err << "vesk-render: " << failure.message << "\n";
        return 2;
    }
}
} // namespace vesk::render
