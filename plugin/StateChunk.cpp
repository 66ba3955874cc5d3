#include "StateChunk.h"
#include "CompressorEngine.h"
#include "Parameters.h"
#include <cmath>
#include <optional>

namespace vesk::state
{
namespace
{
const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");
const juce::Identifier versionKey ("version"), autoGainKey ("agcDb");

// A parameter missing from the chunk, or with an unreadable value, takes its default:
// an old or partial chunk never leaves a parameter where the previous song had it.
void fillMissingWithDefaults (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& tree)
{
    for (const char* id : params::ids)
    {
        auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr)
            continue;
        const float defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());

        auto child = tree.getChildWithProperty (idKey, juce::String (id));
        if (! child.isValid())
        {
            child = juce::ValueTree (paramType);
            child.setProperty (idKey, juce::String (id), nullptr);
            tree.appendChild (child, nullptr);
        }
        const auto value = child.getProperty (valueKey);
        if (value.isVoid() || ! std::isfinite (static_cast<double> (value)))
            child.setProperty (valueKey, defaultValue, nullptr);
    }
}

// The XML text of a chunk in the framework's binary wrapping ("VC2!", length, text), or
// nothing. The text must be valid UTF-8: JUCE's parser reads past the end of a string that
// ends inside a broken multi-byte sequence, so a damaged project could crash the host.
std::optional<juce::String> unwrapText (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;   // "VC2!"
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return std::nullopt;
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (length <= 0)
        return std::nullopt;
    const auto* text = static_cast<const char*> (data) + 8;
    const int bytes = juce::jmin (sizeInBytes - 8, length);
    if (! juce::CharPointer_UTF8::isValidString (text, bytes))
        return std::nullopt;
    return juce::String::fromUTF8 (text, bytes);
}

// JUCE's parser hands back a root element cut off inside its opening tag, without error
// and without children: restoring it would reset every parameter. A chunk whose text
// does not end by closing its root is damaged and must be ignored.
bool rootIsClosed (const juce::String& text, const juce::String& rootTag)
{
    const auto trimmed = text.trimEnd();
    return trimmed.endsWith ("/>") || trimmed.endsWithIgnoreCase ("</" + rootTag + ">");
}
} // namespace

void save (juce::AudioProcessorValueTreeState& parameters, const CompressorEngine& engine, juce::MemoryBlock& destination)
{
    auto copy = parameters.copyState();
    copy.setProperty (versionKey, kFormatVersion, nullptr);
    copy.setProperty (autoGainKey, static_cast<double> (engine.autoGainDb.load()), nullptr);
    destination.reset();
    if (auto xml = copy.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

void restore (juce::AudioProcessorValueTreeState& parameters, CompressorEngine& engine, const void* data, int sizeInBytes)
{
    const auto text = unwrapText (data, sizeInBytes);
    if (! text.has_value())
        return;
    const auto xml = juce::parseXML (*text);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString())
        || ! rootIsClosed (*text, xml->getTagName()))
        return;

    // Rebuild under our own type name so that a chunk written in other case saves back as ours.
    const auto loaded = juce::ValueTree::fromXml (*xml);
    juce::ValueTree tree (parameters.state.getType());
    tree.copyPropertiesAndChildrenFrom (loaded, nullptr);
    fillMissingWithDefaults (parameters, tree);

    // A damaged project must neither blast nor silence the mix: only a finite correction
    // within the auto gain's own reach is taken over.
    if (tree.hasProperty (autoGainKey))
    {
        const double db = tree.getProperty (autoGainKey);
        if (std::isfinite (db))
            engine.requestAutoGainRestore (static_cast<float> (juce::jlimit (-kAutoGainLimitDb, kAutoGainLimitDb, db)));
    }

    parameters.replaceState (tree);
}
} // namespace vesk::state
