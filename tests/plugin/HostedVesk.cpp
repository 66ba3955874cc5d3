#include "HostedVesk.h"
#include <gtest/gtest.h>
#include <cstring>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wunused-parameter", "-Wnon-virtual-dtor", "-Wextra-semi")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace hosted
{
namespace
{
juce::AudioPluginFormatManager& formats()
{
    static const auto manager = [] {
        auto m = std::make_unique<juce::AudioPluginFormatManager>();
        m->addFormat (new juce::VST3PluginFormat());
        return m;
    }();
    return *manager;
}

juce::VST3PluginFormat& vst3() { return *dynamic_cast<juce::VST3PluginFormat*> (formats().getFormat (0)); }

// What JUCE's VST3 client appends after the plug-in's chunk: 8 zero bytes, the size of
// its private data (0: the plug-in has its own bypass parameter) and this marker.
const juce::String privateMarker = "JUCEPrivateData";
}

juce::File bundle() { return juce::File (VESK_VST3_BUNDLE); }

namespace
{
// What JUCE's VST3 hosting loads: the bundle, or on Windows the module inside it (JUCE 7's
// scanner lists that there, and loads a .vst3 only when it is a file).
juce::String hostedPath()
{
   #if JUCE_WINDOWS
    return bundle().getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle().getFileName()).getFullPathName();
   #else
    return bundle().getFullPathName();
   #endif
}
}

juce::OwnedArray<juce::PluginDescription> describe()
{
    juce::OwnedArray<juce::PluginDescription> types;
    vst3().findAllTypesForFile (types, hostedPath());
    return types;
}

std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize)
{
    const auto types = describe();
    if (types.isEmpty())
    {
        ADD_FAILURE() << "no plug-in type found in " << hostedPath();
        return nullptr;
    }
    juce::String error;
    auto instance = formats().createPluginInstance (*types[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << "cannot instantiate: " << error;
    return instance;
}

juce::StringArray vst3ProgramNames (juce::AudioPluginInstance& instance)
{
    struct FindComponent : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        void* component = nullptr;
    } visitor;
    instance.getExtensions (visitor);
    if (visitor.component == nullptr)
    {
        ADD_FAILURE() << "not a VST3 instance";
        return {};
    }

    auto* component = static_cast<Steinberg::Vst::IComponent*> (visitor.component);
    Steinberg::Vst::IUnitInfo* units = nullptr;
    if (component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)) != Steinberg::kResultOk
        || units == nullptr)
    {
        ADD_FAILURE() << "the component has no unit information";
        return {};
    }

    juce::StringArray names;
    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info {};
        if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
            continue;
        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            Steinberg::Vst::String128 name {};
            if (units->getProgramName (info.id, program, name) == Steinberg::kResultOk)
                names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
            else
                names.add ("<no name>");
        }
    }
    units->release();
    return names;
}

juce::MemoryBlock pluginChunk (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
    {
        ADD_FAILURE() << "the host state has no component state";
        return {};
    }
    juce::MemoryBlock component;
    component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());

    const auto trailer = (size_t) privateMarker.length() + 2 * sizeof (juce::int64);
    const auto size = component.getSize();
    const auto* end = static_cast<const char*> (component.getData()) + size;
    if (size < trailer || std::memcmp (end - privateMarker.length(), privateMarker.toRawUTF8(), (size_t) privateMarker.length()) != 0)
    {
        ADD_FAILURE() << "the component state lacks JUCE's private trailer";
        return component;
    }
    return juce::MemoryBlock (component.getData(), size - trailer);
}

void restorePluginChunk (juce::AudioPluginInstance& instance, const juce::MemoryBlock& chunk)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
}
} // namespace hosted
