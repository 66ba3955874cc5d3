#include "ChunkTools.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace chunk
{
juce::MemoryBlock wrapRaw (juce::uint32 magic, juce::int32 length, const juce::String& text, bool closingZero)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);   // little-endian
    out.writeInt (length);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (closingZero)
        out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock wrap (const juce::String& text)
{
    return wrapRaw (0x21324356, (juce::int32) text.getNumBytesAsUTF8(), text);
}

juce::String stateXml (const std::map<juce::String, juce::String>& values, std::optional<juce::String> agcDb,
                       const juce::String& root)
{
    juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " version=\"1\"";
    if (agcDb)
        xml << " agcDb=\"" << *agcDb << "\"";
    xml << ">";
    for (const auto& [id, value] : values)
        xml << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>";
    return xml + "</" + root + ">";
}

juce::MemoryBlock withRootAttribute (const juce::MemoryBlock& saved, const juce::String& name,
                                     std::optional<juce::String> value)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    if (xml == nullptr)
        return {};
    if (value)
        xml->setAttribute (name, *value);
    else
        xml->removeAttribute (name);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}
} // namespace chunk
