#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

// The built Vesk.vst3 as a host sees it, loaded through JUCE's own VST3 hosting.
namespace hosted
{
juce::File bundle();
// Every plug-in type the module publishes.
juce::OwnedArray<juce::PluginDescription> describe();
// A fresh instance; fails the current test (and returns null) when loading fails.
std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512);

// The names in the module's VST3 program lists, as a VST3 host reads them (through the
// component's IUnitInfo, the way Steinberg's validator does). JUCE's own host lists
// programs only when there is a program-change parameter, which Vesk does not have.
juce::StringArray vst3ProgramNames (juce::AudioPluginInstance& instance);

// The plug-in's own state chunk, taken out of the host's VST3 state wrapping.
juce::MemoryBlock pluginChunk (juce::AudioPluginInstance& instance);
// Hands exactly these bytes to the plug-in's setState, as a host restoring a project does.
void restorePluginChunk (juce::AudioPluginInstance& instance, const juce::MemoryBlock& chunk);
}
