#pragma once
#include <juce_core/juce_core.h>

// Reading a VST3 preset file (.vstpreset): the "VST3" header with the class ID of the plug-in
// it belongs to, the data, and the chunk list that says where the component's state ("Comp")
// and the controller's ("Cont") are.
namespace vesk::presets
{
// The class ID of Vesk's audio component as VST3 preset files spell it.
inline constexpr const char* veskClassId = "ABCDEF019182FAEB4372766C56736B31";

struct VstPresetContents
{
    juce::String classId;
    juce::MemoryBlock componentState;
    juce::String error;   // empty when the file could be read and holds a component state
};

// Reads the file's bytes; never trusts a size or an offset it has not checked.
VstPresetContents readVstPreset (const juce::MemoryBlock& file);
}
