#include "FactoryPresets.h"
#include "HostedVesk.h"
#include "PresetValues.h"
#include "VstPresetFile.h"
#include <gtest/gtest.h>

// The .vstpreset files the build made, loaded into the built Vesk.vst3 the way VST3 hosts
// load them (the SDK's preset reader behind JUCE's VST3 hosting).
namespace
{
using vesk::presets::factory;

bool loadPreset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& bytes)
{
    struct Load : juce::ExtensionsVisitor
    {
        explicit Load (const juce::MemoryBlock& b) : bytes (b) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (bytes); }
        const juce::MemoryBlock& bytes;
        bool loaded = false;
    } visitor (bytes);
    instance.getExtensions (visitor);
    return visitor.loaded;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

void expectSameValues (const presettest::Values& got, const presettest::Values& want, const std::string& what)
{
    ASSERT_EQ (got.size(), want.size()) << what;
    for (const auto& [id, value] : want)
        EXPECT_EQ (static_cast<float> (got.at (id)), static_cast<float> (value)) << what << ": " << id;
}
} // namespace

TEST (VstPresetFiles, EachPresetSetsExactlyTheValuesOfItsSource)
{
    auto instance = hosted::load();
    ASSERT_NE (instance, nullptr);
    for (const auto& preset : factory())
    {
        const auto bytes = bytesOf (presettest::vst3Preset (preset));
        const auto contents = vesk::presets::readVstPreset (bytes);
        EXPECT_EQ (contents.error, "") << preset.name;
        EXPECT_EQ (contents.classId, vesk::presets::veskClassId) << preset.name;

        ASSERT_TRUE (loadPreset (*instance, bytes)) << preset.name;
        expectSameValues (presettest::inChunk (hosted::pluginChunk (*instance)), presettest::expected (preset), preset.name);
    }
}

// A preset file that is damaged or belongs to another plug-in leaves the loaded sound as it
// was, and the reader says what is wrong with it.
TEST (VstPresetFiles, ADamagedOrForeignFileChangesNothingAndSaysWhy)
{
    const auto& glue = factory().front();
    const auto good = bytesOf (presettest::vst3Preset (glue));
    ASSERT_GT (good.getSize(), 100u);

    auto withClassId = [&good] (const char* id) {
        auto b = good;
        std::memcpy (static_cast<char*> (b.getData()) + 8, id, 32);
        return b;
    };
    auto truncated = [&good] (size_t size) { return juce::MemoryBlock (good.getData(), size); };
    auto withGarbageState = [&good] {
        // The component's state is the first chunk, right after the 48-byte header.
        auto b = good;
        std::memset (static_cast<char*> (b.getData()) + 48, 'x', 64);
        return b;
    };
    auto withChunkCount = [&good] (juce::int32 count) {
        auto b = good;
        const auto list = juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (good.getData()) + 40);
        std::memcpy (static_cast<char*> (b.getData()) + list + 4, &count, 4);
        return b;
    };
    // A chunk list that claims more entries than the file holds still leads the SDK's reader
    // to Vesk's intact state, which it may then load: the sound is the preset's, not damaged.
    const struct { const char* name; juce::MemoryBlock bytes; const char* says; bool stateIntact; } table[] = {
        { "another plug-in", withClassId ("0123456789ABCDEF0123456789ABCDEF"), "", false },
        { "cut after the header", truncated (60), "chunk list is missing", false },
        { "cut in half", truncated (good.getSize() / 2), "chunk list is missing", false },
        { "chunk list too long", withChunkCount (1 << 28), "runs past the end", true },
        { "garbage state", withGarbageState(), "", false },
        { "not a preset", juce::MemoryBlock ("<xml>hello</xml>", 16), "not a VST3 preset file", false },
    };

    auto instance = hosted::load();
    ASSERT_NE (instance, nullptr);
    const auto& other = factory().back();
    ASSERT_TRUE (loadPreset (*instance, bytesOf (presettest::vst3Preset (other))));
    const auto before = presettest::inChunk (hosted::pluginChunk (*instance));
    for (const auto& row : table)
    {
        const auto contents = vesk::presets::readVstPreset (row.bytes);
        // The reader finds what is wrong with the file itself; a foreign class or a state that
        // is not Vesk's is refused by whoever restores it (vesk-render says so too).
        if (*row.says != 0)
            EXPECT_TRUE (contents.error.contains (row.says)) << row.name << ": " << contents.error;
        else
            EXPECT_EQ (contents.error, "") << row.name;
        if (juce::String (row.name) == "another plug-in")
            EXPECT_NE (contents.classId, vesk::presets::veskClassId);

        if (row.stateIntact)
            continue;
        loadPreset (*instance, row.bytes);
        expectSameValues (presettest::inChunk (hosted::pluginChunk (*instance)), before, row.name);
    }
}
