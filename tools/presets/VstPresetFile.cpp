#include "VstPresetFile.h"

namespace vesk::presets
{
namespace
{
constexpr size_t headerSize = 4 + 4 + 32 + 8;   // "VST3", version, class ID, chunk list offset
constexpr size_t entrySize = 4 + 8 + 8;         // chunk ID, offset, size

juce::int64 readInt64 (const char* p) { return static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (p)); }
juce::int32 readInt32 (const char* p) { return static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (p)); }
} // namespace

VstPresetContents readVstPreset (const juce::MemoryBlock& file)
{
    VstPresetContents result;
    const auto* bytes = static_cast<const char*> (file.getData());
    const auto size = file.getSize();

    if (size < headerSize || std::memcmp (bytes, "VST3", 4) != 0)
    {
        result.error = "not a VST3 preset file";
        return result;
    }
    result.classId = juce::String (bytes + 8, 32);

    const auto listOffset = readInt64 (bytes + 40);
    if (listOffset < static_cast<juce::int64> (headerSize) || static_cast<juce::uint64> (listOffset) + 8 > size
        || std::memcmp (bytes + listOffset, "List", 4) != 0)
    {
        result.error = "the preset file is damaged: its chunk list is missing";
        return result;
    }
    const auto count = readInt32 (bytes + listOffset + 4);
    if (count < 0 || static_cast<juce::uint64> (count) > (size - static_cast<size_t> (listOffset) - 8) / entrySize)
    {
        result.error = "the preset file is damaged: its chunk list runs past the end";
        return result;
    }

    for (juce::int32 i = 0; i < count; ++i)
    {
        const char* entry = bytes + listOffset + 8 + static_cast<size_t> (i) * entrySize;
        if (std::memcmp (entry, "Comp", 4) != 0)
            continue;
        const auto offset = readInt64 (entry + 4), length = readInt64 (entry + 12);
        if (offset < 0 || length <= 0 || static_cast<juce::uint64> (offset) > size
            || static_cast<juce::uint64> (length) > size - static_cast<size_t> (offset))
        {
            result.error = "the preset file is damaged: its plug-in state lies outside the file";
            return result;
        }
        result.componentState.replaceAll (bytes + offset, static_cast<size_t> (length));
        return result;
    }
    result.error = "the preset file holds no plug-in state";
    return result;
}
} // namespace vesk::presets
