#pragma once
#include <juce_core/juce_core.h>
#include <map>
#include <optional>

// Hand-made state chunks: the bytes a host stores, built here without the framework so
// that the tests also pin the format down.
namespace chunk
{
// "VC2!", the length, the text and the closing zero byte.
juce::MemoryBlock wrap (const juce::String& text);
// Any header, for damaged chunks.
juce::MemoryBlock wrapRaw (juce::uint32 magic, juce::int32 length, const juce::String& text, bool closingZero = true);

// A state document: root element, optional "agcDb" text, and the given PARAM values.
juce::String stateXml (const std::map<juce::String, juce::String>& values,
                       std::optional<juce::String> agcDb = std::nullopt,
                       const juce::String& root = "CORVALEVESK");

// The XML of a saved chunk with one attribute of the root changed or removed.
juce::MemoryBlock withRootAttribute (const juce::MemoryBlock& saved, const juce::String& name,
                                     std::optional<juce::String> value);
}
