#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

// Shared plumbing of the snapshot modes: headless rendering, PNG output, contact sheets.
namespace snapshot
{
struct Options
{
    juce::File outputFolder;
    float scale = 1.0f;     // pixels per design pixel
};

// A mode renders its pictures into options.outputFolder; returns false on failure.
using Mode = std::function<bool (const Options&)>;

juce::Image render (juce::Component& component, float scale);
bool savePng (const juce::Image& image, const juce::File& file);

// Writes each picture under its name into the folder and says so; false if any failed.
bool saveAll (const juce::File& folder, const std::vector<std::pair<juce::String, juce::Image>>& pictures);

// Moves a parameter to a value in its own units, as a host would.
void setPlainValue (juce::RangedAudioParameter& parameter, float value);

// A synthetic mouse event at a local position of the component, as the desktop would send.
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                               juce::ModifierKeys modifiers = {});

// A contact sheet: rows of rendered components, each with a caption under it.
struct Cell
{
    juce::Component* component;
    juce::String caption;
};

juce::Image sheet (const std::vector<std::vector<Cell>>& rows, float scale);
}
