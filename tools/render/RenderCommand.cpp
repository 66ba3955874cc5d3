#include "RenderCommand.h"
#include "AlbumGlue.h"
#include "AtomicOutputFile.h"
#include "Batch.h"
#include "CommandLine.h"
#include "DemoClip.h"
#include "GlueTexts.h"
#include "Interrupt.h"
#include "JsonReport.h"
#include "ProcessorSetup.h"
#include "SettingsWriter.h"
#include "Progress.h"
#include "Summary.h"
#include "TypedValues.h"
#include "VeskProcessor.h"
#include <filesystem>
#include <map>

namespace vesk::render
{
namespace
{
bool sameFile (const juce::File& a, const juce::File& b)
{
    std::error_code ec;
    if (std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), ec))
        return true;
    return a == b;
}

void writeDemo (const Options& o, std::ostream& out)
{
    const auto clip = makeDemoClip (48000.0, 12.0);
    AtomicOutputFile file (o.demo, 48000.0, 2, 24);
    file.write (clip, 0, clip.getNumSamples());
    file.commit();
    out << "Demo clip: " << o.demo.getFullPathName() << " (12 s, stereo, 48 kHz)\n";
}

// Where each input goes; refuses, before anything is written, an output that would land
// on one of the inputs or on another input's output.
std::vector<FileReport> plannedFiles (const Options& o)
{
    std::vector<FileReport> files;
    for (const auto& input : o.inputs)
    {
        FileReport f;
        f.input = input;
        f.output = o.batch() ? o.outDir.getChildFile (input.getFileNameWithoutExtension() + ".wav") : o.output;
        files.push_back (f);
    }
    std::map<juce::String, juce::File> taken;
    for (const auto& f : files)
    {
        for (const auto& input : o.inputs)
            if (sameFile (input, f.output))
                throw Failure { o.batch() ? f.output.getFullPathName().toStdString() + " would overwrite the input "
                                                + input.getFileName().toStdString() + ": choose another --out-dir; nothing was written"
                                          : std::string ("the output would overwrite the input: choose another output file") };
        const auto [where, fresh] = taken.emplace (f.output.getFullPathName(), f.input);
        if (! fresh)
            throw Failure { where->second.getFileName().toStdString() + " and " + f.input.getFileName().toStdString()
                            + " would both be written to " + f.output.getFullPathName().toStdString() + "; nothing was written" };
    }
    return files;
}

std::vector<ParameterValue> parametersOf (VeskProcessor& processor)
{
    std::vector<ParameterValue> values;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const double interval = ranged->getNormalisableRange().interval;
            values.push_back ({ ranged->getParameterID(), ranged->getName (64), ranged->getCurrentValueAsText(),
                                static_cast<double> (ranged->convertFrom0to1 (ranged->getValue())), interval > 0.0 ? interval : 1.0,
                                ranged->getValue() });
        }
    return values;
}

long long totalSamples (const std::vector<FileReport>& files)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    long long total = 0;
    for (const auto& f : files)
        if (std::unique_ptr<juce::AudioFormatReader> reader { formats.createReaderFor (f.input) })
            total += reader->lengthInSamples;
    return total;
}

AlbumDecision decideGlue (const Options& o, VeskProcessor& reference)
{
    AlbumDecision glue;
    try
    {
        glue = decideForAlbum (o.inputs, o.blockSize, reference.readSnapshot());
    }
    catch (const std::exception&)
    {
        glue.result = {};
        glue.result.error = corvale::autoreglage::texts::computationFailed();
    }
    if (glue.result.error.isNotEmpty())
        throw Failure { "AUTO: " + glue.result.error.toStdString() };
    corvale::autoreglage::applySettings (reference.valueTree, glue.result.settings);
    return glue;
}

void albumLoudness (RunRecord& run, const std::vector<FileMeters>& meters)
{
    std::vector<const LoudnessMeter*> in, out;
    for (const auto& m : meters)
        if (m.input && m.output)
        {
            in.push_back (&*m.input);
            out.push_back (&*m.output);
        }
    run.albumInput = { LoudnessMeter::integratedLufs (in), LoudnessMeter::rangeLu (in), std::nullopt };
    run.albumOutput = { LoudnessMeter::integratedLufs (out), LoudnessMeter::rangeLu (out), std::nullopt };
    for (const auto& f : run.files)
        if (f.status == FileReport::Status::rendered)
        {
            const auto higher = [] (std::optional<double> a, std::optional<double> b) { return ! a ? b : ! b ? a : std::max (*a, *b); };
            run.albumInput.truePeakDbtp = higher (run.albumInput.truePeakDbtp, f.inputLoudness.truePeakDbtp);
            run.albumOutput.truePeakDbtp = higher (run.albumOutput.truePeakDbtp, f.outputLoudness.truePeakDbtp);
        }
}

void writeJson (const Options& o, const RunRecord& run, std::ostream& out)
{
    const auto text = jsonReport (run);
    if (o.json == "-")
    {
        out << text << std::flush;
        return;
    }
    // Like the audio: complete under its name, or not there at all.
    const auto file = fileArgument (o.json);
    const auto temporary = file.getSiblingFile ("." + file.getFileName() + ".vesk-" + juce::Uuid().toString().substring (0, 12) + ".part");
    std::string why;
    if (! temporary.replaceWithText (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())), false, false, "\n")
        || ! replaceFile (temporary, file, why))
    {
        temporary.deleteFile();
        throw Failure { "cannot write the report " + file.getFullPathName().toStdString() + (why.empty() ? "" : ": " + why) };
    }
}

int render (const Options& o, std::ostream& out, std::ostream& err, bool progressOnErr)
{
    RunRecord run;
    run.batch = o.batch();
    run.blockSize = o.blockSize;
    run.bits = o.bits;
    run.dither = o.dither;
    run.files = plannedFiles (o);
    if (! run.batch)
        openReader (o.inputs.front());   // says why the one file cannot be read, before anything else
    else if (! o.outDir.isDirectory() && ! o.outDir.createDirectory())
        throw Failure { "cannot make the folder " + o.outDir.getFullPathName().toStdString() };

    // The settings are checked once, on a reference processor, before any file is touched.
    auto reference = makeProcessor (2, o, {});
    std::ostream& summary = o.json == "-" ? err : out;
    if (o.glue)
    {
        run.glue = decideGlue (o, *reference);
        printGlue (summary, *run.glue, run.batch);
    }
    run.parameters = parametersOf (*reference);
    reference.reset();

    const auto& stop = interrupt::requested();
    std::vector<FileMeters> meters;
    {
        const bool showProgress = progressOnErr && ! o.quiet;
        Progress progress (err, showProgress, showProgress ? totalSamples (run.files) : 0, static_cast<int> (run.files.size()));
        renderAll (o, run.glue ? run.glue->result.settings : corvale::autoreglage::SettingsList(), run.files, meters, progress, stop);
    }
    run.interrupted = stop.load();
    albumLoudness (run, meters);

    int failed = 0;
    for (const auto& f : run.files)
        if (f.status == FileReport::Status::rendered)
            printFile (summary, f, outputFormatText (run.bits, run.dither));
        else
        {
            ++failed;
            if (run.batch && f.status == FileReport::Status::failed)
                err << "vesk-render: " << f.input.getFileName() << ": " << f.error << "\n";
        }
    if (run.batch)
    {
        printLoudnessTable (summary, run);
        summary << (run.files.size() - static_cast<size_t> (failed)) << " of " << run.files.size() << " files rendered into "
                << o.outDir.getFullPathName() << "\n";
    }
    if (! o.json.empty())
        writeJson (o, run, out);

    if (run.interrupted)
    {
        err << "vesk-render: interrupted; the unfinished files were not written\n";
        return 130;
    }
    if (! run.batch && failed > 0)
    {
        const auto& f = run.files.front();
        throw Failure { f.damage.empty() ? f.error : f.input.getFileName().toStdString() + ": " + f.error };
    }
    return failed > 0 ? 1 : 0;
}
} // namespace

int run (const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool progressOnErr)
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
        return render (o, out, err, progressOnErr);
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
    catch (const std::exception& e)
    {
        err << "vesk-render: " << e.what() << "\n";
        return 2;
    }
}
} // namespace vesk::render
