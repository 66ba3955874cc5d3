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
    // Read everything first: a preset that cannot be read whole changes nothing.
    const auto name = juce::String::fromUTF8 (preset.name.c_str());
    std::vector<std::pair<juce::RangedAudioParameter*, float>> values;
    for (const auto& [id, text] : preset.values)
    {
        auto* parameter = parameters.getParameter (juce::String (id));
        if (parameter == nullptr)
            return "\"" + name + "\": unknown parameter \"" + juce::String (id) + "\"";
        const auto typed = juce::String::fromUTF8 (text.c_str());
        const auto value = tools::readTypedValue (*parameter, typed);
        if (! value.has_value())
            return "\"" + name + "\": \"" + typed + "\" is not a value for " + juce::String (id);
        values.emplace_back (parameter, *value);
    }

    auto set = [] (juce::RangedAudioParameter& parameter, float normalised) {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    };
    for (const char* id : params::ids)
        if (auto* parameter = parameters.getParameter (id))
            set (*parameter, parameter->getDefaultValue());
    for (const auto& [parameter, normalised] : values)
        set (*parameter, normalised);
    return {};
}
} // namespace vesk::presets
