#include "FactoryPresets.h"
#include "TypedValues.h"
#include "Parameters.h"

namespace vesk::presets
{
extern const char* const factorySourceText;   // generated from presets/factory.presets

const std::vector<Preset>& factory()
{
    static const std::vector<Preset> presets = [] {
        auto parsed = parse (factorySourceText);
        jassert (parsed.error.empty());   // the build has already read the same text
        return parsed.presets;
    }();
    return presets;
}

juce::String apply (const Preset& preset, juce::AudioProcessorValueTreeState& parameters)
{
    // Check everything first: a preset that cannot be read whole changes nothing.
    const auto name = juce::String::fromUTF8 (preset.name.c_str());
    for (const auto& [id, text] : preset.values)
    {
        auto* parameter = parameters.getParameter (juce::String (id));
        if (parameter == nullptr)
            return "\"" + name + "\": unknown parameter \"" + juce::String (id) + "\"";
        if (! tools::readTypedValue (*parameter, juce::String::fromUTF8 (text.c_str())).has_value())
            return "\"" + name + "\": \"" + juce::String::fromUTF8 (text.c_str()) + "\" is not a value for " + juce::String (id);
    }

    for (const char* id : params::ids)
        if (auto* parameter = parameters.getParameter (id))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            parameter->endChangeGesture();
        }
    for (const auto& [id, text] : preset.values)
        tools::setFromText (*parameters.getParameter (juce::String (id)), juce::String::fromUTF8 (text.c_str()));
    return {};
}
} // namespace vesk::presets
