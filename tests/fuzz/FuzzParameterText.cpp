// libFuzzer target: arbitrary text typed into every parameter, and arbitrary values shown
// as text. Parsing must give a legal value; showing must give a readable, bounded text.
#include "Parameters.h"
#include "VeskProcessor.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Created once and left for the process's end: JUCE's shutdown must not race the
    // C++ exit handlers in a fuzzing run.
    static auto* juceRuntime = new juce::ScopedJuceInitialiser_GUI();
    static auto& processor = *new VeskProcessor();
    juce::ignoreUnused (juceRuntime);
    if (size < 5)
        return 0;

    float raw;
    std::memcpy (&raw, data + 1, sizeof (raw));
    // Hosts hand over well-formed text (JUCE strings are valid UTF-8 by contract), so
    // malformed byte sequences are not a case to feed in.
    const auto* bytes = reinterpret_cast<const char*> (data + 5);
    if (! juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (size - 5)))
        return 0;
    const auto text = juce::String::fromUTF8 (bytes, static_cast<int> (size - 5));
    auto& parameters = processor.getParameters();
    auto* p = parameters[data[0] % parameters.size()];

    const float parsed = p->getValueForText (text);
    if (! std::isfinite (parsed) || parsed < 0.0f || parsed > 1.0f)
        std::abort();

    // Shown texts for any normalised value, and the engine-level conversions for any raw one.
    const auto shown = p->getText (std::isfinite (raw) ? std::abs (std::fmod (raw, 1.0f)) : 0.0f, 1024);
    if (shown.length() > 64)
        std::abort();
    if (auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (p))
    {
        const auto direct = vesk::params::valueToText (ranged->paramID, raw);
        if (direct.length() > 64)
            std::abort();
        const float back = vesk::params::textToValue (ranged->paramID, text);
        if (! std::isfinite (back))
            std::abort();
    }
    return 0;
}
