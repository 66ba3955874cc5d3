#pragma once
#include <juce_core/juce_core.h>
#include <utility>
#include <vector>

namespace corvale::autoreglage
{
// Parameter ID and value in the parameter's own unit (the index for a choice).
using Setting = std::pair<juce::String, float>;
using SettingsList = std::vector<Setting>;

// What one analysis decided: either settings with their summary, or the reason it could not.
struct Resultat
{
    SettingsList settings;
    juce::String summary;   // empty on failure
    juce::String error;     // empty on success
};
} // namespace corvale::autoreglage
