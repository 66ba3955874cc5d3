// vesk-snapshot: draws the faceplate and the editor headless and writes PNG files for people to look at.
//
//   vesk-snapshot --widgets <folder> [--scale <factor>]
//   vesk-snapshot --editor <folder>
//
// Each mode lives in its own source file and is listed once in the table below.
#include "Snapshot.h"
#include <iostream>
#include <map>

namespace snapshot
{
bool renderWidgets (const Options&);
bool renderEditor (const Options&);
}

namespace
{
const std::map<juce::String, std::pair<snapshot::Mode, const char*>>& modes()
{
    static const std::map<juce::String, std::pair<snapshot::Mode, const char*>> table {
        { "--widgets", { snapshot::renderWidgets, "every widget in its states, and the plate" } },
        { "--editor", { snapshot::renderEditor, "the whole editor, light and dark, at 1x and 2x (--scale does not apply)" } },
    };
    return table;
}

int usage()
{
    std::cerr << "usage: vesk-snapshot <mode> <output folder> [--scale <factor>]\nmodes:\n";
    for (const auto& [name, mode] : modes())
        std::cerr << "  " << name << "  " << mode.second << "\n";
    return 2;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    snapshot::Options options;
    const int scaleAt = args.indexOf ("--scale");
    if (scaleAt >= 0)
    {
        options.scale = juce::jlimit (0.25f, 8.0f, args[scaleAt + 1].getFloatValue());
        args.removeRange (scaleAt, 2);
    }

    if (args.size() != 2 || modes().count (args[0]) == 0)
        return usage();

    options.outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
    if (! options.outputFolder.createDirectory())
    {
        std::cerr << "cannot create " << options.outputFolder.getFullPathName() << "\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    return modes().at (args[0]).first (options) ? 0 : 1;
}
