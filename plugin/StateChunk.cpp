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

// The tree the parameters are restored from: exactly one PARAM per parameter. A parameter
// missing from the chunk, or with an unreadable value, takes its default, so a partial
// chunk never leaves a parameter where the previous song had it. Unknown elements and
// attributes are dropped, and of repeated elements the last one counts (as it would when
// read in order): carried along, a stale duplicate would override the user's next change
// at the following reload.
juce::ValueTree cleanParameterTree (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& loaded)
{
    // In ID order, as the parameter state first writes them, so that saving, restoring
    // and saving again gives the same bytes.
    juce::StringArray sortedIds;
    for (const char* id : params::ids)
        sortedIds.add (id);
    sortedIds.sort (false);

    juce::ValueTree tree (parameters.state.getType());
    for (const auto& id : sortedIds)
    {
        auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr)
            continue;
        juce::var value;
        for (const auto& child : loaded)
            if (child.getProperty (idKey).toString() == id && child.hasProperty (valueKey))
                value = child.getProperty (valueKey);

        const double number = value.isVoid() ? std::nan ("") : static_cast<double> (value);
        juce::ValueTree element (paramType);
        element.setProperty (idKey, id, nullptr);
        element.setProperty (valueKey, std::isfinite (number) ? number
                                                             : parameter->convertFrom0to1 (parameter->getDefaultValue()),
                             nullptr);
        tree.appendChild (element, nullptr);
    }
    return tree;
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

bool restore (juce::AudioProcessorValueTreeState& parameters, CompressorEngine& engine, const void* data, int sizeInBytes)
{
    const auto text = unwrapText (data, sizeInBytes);
    if (! text.has_value())
        return false;
    const auto xml = juce::parseXML (*text);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString())
        || ! rootIsClosed (*text, xml->getTagName()))
        return false;

    // Rebuilt under our own type name, so that a chunk written in other case saves back as ours.
    const auto loaded = juce::ValueTree::fromXml (*xml);
    const auto tree = cleanParameterTree (parameters, loaded);

    // A damaged project must neither blast nor silence the mix: only a finite correction
    // within the auto gain's own reach is taken over.
    if (loaded.hasProperty (autoGainKey))
    {
        const double db = loaded.getProperty (autoGainKey);
        if (std::isfinite (db))
            engine.requestAutoGainRestore (static_cast<float> (juce::jlimit (-kAutoGainLimitDb, kAutoGainLimitDb, db)));
    }

    parameters.replaceState (tree);
    return true;
}
} // namespace vesk::state
