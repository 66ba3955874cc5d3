// vesk-host-values: the values Vesk hands a host for each parameter after it has taken a VST3
// preset file's state, for the real-DAW suite to compare with what Ardour's controls read.
//
//   vesk-host-values FILE.vstpreset...
//
// prints, for each file, one line per parameter in the host's order:
//   file name without ".vstpreset" <TAB> parameter id <TAB> normalised value <TAB> plain value
// The normalised value is what the VST3 edit controller reports (the parameter's own 0..1
// value); the plain value is the same in the parameter's units.
#include "StateChunk.h"
#include "VeskProcessor.h"
#include "VstPresetFile.h"
#include <cstdio>
#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int failures = 0;
    for (int i = 1; i < argc; ++i)
    {
        const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]);
        juce::MemoryBlock bytes;
        const auto contents = file.loadFileAsData (bytes) ? vesk::presets::readVstPreset (bytes) : vesk::presets::VstPresetContents {};
        VeskProcessor processor;
        if (contents.componentState.isEmpty()
            || ! vesk::state::restore (processor.valueTree, processor.engine, contents.componentState.getData(),
                                       static_cast<int> (contents.componentState.getSize())))
        {
            std::cerr << "vesk-host-values: " << argv[i] << ": no Vesk state to read" << std::endl;
            ++failures;
            continue;
        }
        for (const char* id : vesk::params::ids)
        {
            auto* parameter = processor.valueTree.getParameter (id);
            const auto normalised = parameter->getValue();
            std::printf ("%s\t%s\t%.9g\t%.9g\n", file.getFileNameWithoutExtension().toRawUTF8(), id,
                         (double) normalised, (double) parameter->convertFrom0to1 (normalised));
        }
    }
    return failures == 0 ? 0 : 1;
}
