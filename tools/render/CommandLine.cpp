#include "CommandLine.h"
#include "ReadableFormats.h"
#include <thread>

namespace vesk::render
{
juce::File fileArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (path.c_str())));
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
        else if (a == "-j" || a == "--jobs" || (a.rfind ("-j", 0) == 0 && a.size() > 2))
        {
            const std::string n = a.size() > 2 && a[1] == 'j' ? a.substr (2) : value();
            o.jobs = juce::String (n).getIntValue();
            if (o.jobs < 1 || o.jobs > 256 || ! juce::String (n).containsOnly ("0123456789"))
                throw Failure { "-j wants a number of files to render at once, from 1 to 256" };
        }
        else if (a == "--dither")
        {
            const auto kind = value();
            if (kind != "tpdf" && kind != "none")
                throw Failure { "--dither wants tpdf or none" };
            o.dither = kind == "tpdf";
        }
        else if (a == "--partial") o.partial = true;
        else if (a == "--settings-from") o.settingsFrom = fileArgument (value());
        else if (a == "--out-dir") o.outDir = fileArgument (value());
        else if (a == "--json")  o.json = value();
        else if (a == "--demo")  o.demo = fileArgument (value());
        else if (a == "--list")  o.list = true;
        else if (a == "--list-presets") o.listPresets = true;
        else if (a == "--glue")  o.glue = true;
        else if (a == "--quiet") o.quiet = true;
        else if (a == "--help" || a == "-h") throw Failure { "" };
        else if (a == "-") throw Failure { "give files by name: audio cannot be read from standard input" };
        else if (! a.empty() && a[0] == '-' && a.size() > 1) throw Failure { "unknown option " + a };
        else files.push_back (a);
    }
    if (o.glue && o.settingsFrom != juce::File())
        throw Failure { "--glue and --settings-from both decide the settings: give one of them" };
    if (o.jobs == 0)
        o.jobs = static_cast<int> (std::max (1u, std::thread::hardware_concurrency()));
    if (o.list || o.listPresets || o.demo != juce::File())
        return o;
    if (o.batch())
    {
        if (files.empty())
            throw Failure { "give the input files to render into " + o.outDir.getFullPathName().toStdString() };
        for (const auto& f : files)
            o.inputs.push_back (fileArgument (f));
        return o;
    }
    if (files.size() != 2)
        throw Failure { "give an input file and an output file, or --out-dir DIR and the input files (see --help)" };
    o.inputs.push_back (fileArgument (files[0]));
    o.output = fileArgument (files[1]);
    return o;
}

const char* usage()
{
    return "usage: vesk-render [options] INPUT OUTPUT.wav\n"
           "       vesk-render [options] --out-dir DIR INPUT...\n"
           "  Runs audio files (" VESK_RENDER_READS ") through Vesk and writes WAV files,\n"
           "  with the plug-in's 47-sample latency compensated.\n"
           "  --set ID=VALUE   set a parameter as typed in a host, e.g. --set recovery=\"250 ms\"\n"
           "                   --set drive=clean --set cal=−16 --set ratio=4:1 --set agc=on\n"
           "  --preset NAME    start from a factory preset (a later --set changes single values);\n"
           "                   NAME may also be a .vstpreset file saved by a VST3 host\n"
           "  --list-presets   the factory presets, one line each\n"
           "  --glue           let AUTO listen to the first six seconds of sound and set the\n"
           "                   compressor (CAL, COMPRESS, TIMING, RATIO, SC HPF, MAKE-UP, ...) first;\n"
           "                   with several files, one decision for the whole album\n"
           "  --settings-from REPORT  start from the parameters of an earlier run, read from its\n"
           "                   --json report (the album's glue decision, for one track or a\n"
           "                   share of an album on another machine); --preset and --set apply after\n"
           "  --out-dir DIR    render every INPUT to DIR/<its name>.wav\n"
           "  -j N             render N files at once (default: one per core)\n"
           "  --json FILE      write a report for scripts (- for standard output; the summary\n"
           "                   then goes to standard error)\n"
           "  --list           list the parameters with their ranges and current values\n"
           "  --block N        host block size (default 512)\n"
           "  --bits 16|24|32  output sample format (default 32: floating point)\n"
           "  --dither tpdf|none  16- and 24-bit outputs: TPDF dither of the output's step\n"
           "                   before rounding (default tpdf); none only rounds, for a file that\n"
           "                   will be processed further\n"
           "  --partial        render the readable part of a damaged input (truncated, or with\n"
           "                   frames that fail to decode) instead of refusing it\n"
           "  --demo FILE      write a 12 s music-like demo clip to try Vesk on\n"
           "  --quiet          no progress display\n";
}
} // namespace vesk::render
