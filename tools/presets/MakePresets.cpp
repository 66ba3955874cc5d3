// vesk-make-presets: builds the factory presets in every format from their source text: the
// VST3 presets by hosting the built plug-in and saving what it stores, the LV2 presets as the
// control ports' values.
//
//   vesk-make-presets SOURCE VST3_BUNDLE OUT_DIR
//
// writes OUT_DIR/vst3/<Name>.vstpreset, the LV2 preset bundle OUT_DIR/lv2/Vesk-presets.lv2
// and OUT_DIR/values.tsv (preset, parameter ID, plain value) for tests that drive a host.
#include "FactoryPresets.h"
#include "Parameters.h"
#include "VeskProcessor.h"
#include "VstPresetFile.h"
#include <cmath>
#include <iostream>
#include <cstdio>

namespace
{
using vesk::presets::Preset;

const char* const lv2PluginUri = "https://corvale.audio/plugins/vesk";
const char* const lv2PresetBase = "https://corvale.audio/plugins/vesk/presets#";

struct Failure { juce::String message; };

const juce::String turtlePrefixes ("@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                                   "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                   "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                   "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                   "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                   "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                   "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n");

// The plain and normalised values the source asks for, set on a processor of our own.
struct Values
{
    std::vector<juce::String> names;
    std::vector<float> normalised, plain;
};

// The normalised value that gives the plain value back exactly. The parameter's own
// getValue() recomputes it from the plain value, and through a skewed range that round trip
// can land a float step away (it does with Debian 13's C library for RECOVERY's 400 ms): the
// hosted plug-in would then store a neighbour of the value the source asks for.
float exactNormalised (const juce::RangedAudioParameter& parameter, float plain)
{
    const float first = parameter.convertTo0to1 (plain);
    float below = first, above = first;
    for (int step = 0; step < 16; ++step)
    {
        if (parameter.convertFrom0to1 (below) == plain)
            return below;
        if (parameter.convertFrom0to1 (above) == plain)
            return above;
        below = std::nextafter (below, 0.0f);
        above = std::nextafter (above, 1.0f);
    }
    return first;
}

Values valuesOf (const Preset& preset)
{
    VeskProcessor processor;
    if (const auto error = vesk::presets::apply (preset, processor.valueTree); error.isNotEmpty())
        throw Failure { error };
    Values values;
    for (const char* id : vesk::params::ids)
    {
        auto* parameter = processor.valueTree.getParameter (id);
        values.names.push_back (parameter->getName (64));
        const float plain = processor.valueTree.getRawParameterValue (id)->load();
        values.normalised.push_back (exactNormalised (*parameter, plain));
        values.plain.push_back (plain);
    }
    return values;
}

// Sets the hosted plug-in's parameters, found by name, to Vesk's own normalised values (as
// a VST3 host passes them), and runs a block so that its audio component has taken the
// values before its state is saved.
void setAndRun (juce::AudioPluginInstance& instance, const Values& values)
{
    for (size_t i = 0; i < values.names.size(); ++i)
    {
        juce::AudioProcessorParameter* found = nullptr;
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (64) == values.names[i])
                found = parameter;
        if (found == nullptr)
            throw Failure { "the hosted plug-in has no parameter named " + values.names[i] };
        found->setValue (values.normalised[i]);
    }
    instance.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> silence (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 2; ++i)
    {
        silence.clear();
        instance.processBlock (silence, midi);
    }
    instance.releaseResources();
}

juce::String turtleString (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str()).replace ("\\", "\\\\").replace ("\"", "\\\"");
}

// A decimal that reads back as the same float.
juce::String turtleNumber (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", (double) value);
    juce::String s (text);
    return s.containsAnyOf (".eE") ? s : s + ".0";
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, identifier);
    if (types.isEmpty())
        throw Failure { "cannot find the plug-in " + identifier };
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    if (instance == nullptr)
        throw Failure { "cannot load " + identifier + ": " + error };
    return instance;
}

juce::MemoryBlock vst3PresetOf (juce::AudioPluginInstance& instance)
{
    struct Preset : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { bytes = client.getPreset(); }
        juce::MemoryBlock bytes;
    } visitor;
    instance.getExtensions (visitor);
    return visitor.bytes;
}

void writeVst3 (const std::vector<Preset>& presets, const std::vector<Values>& values,
                const juce::File& bundle, const juce::File& folder)
{
    juce::VST3PluginFormat format;
    folder.deleteRecursively();
    folder.createDirectory();
    for (size_t p = 0; p < presets.size(); ++p)
    {
        auto instance = instantiate (format, bundle.getFullPathName());
        setAndRun (*instance, values[p]);
        const auto bytes = vst3PresetOf (*instance);
        const auto check = vesk::presets::readVstPreset (bytes);
        if (check.error.isNotEmpty() || check.classId != vesk::presets::veskClassId)
            throw Failure { "the VST3 preset of \"" + juce::String (presets[p].name) + "\" came out unreadable: " + check.error };
        const auto file = folder.getChildFile (juce::String::fromUTF8 (presets[p].name.c_str()) + ".vstpreset");
        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
            throw Failure { "cannot write " + file.getFullPathName() };
    }
}

// Each LV2 preset is the nineteen control ports' plain values, which every LV2 host and
// lilv's own tools apply; the presets hold no learned correction, so no plug-in state.
void writeLv2 (const std::vector<Preset>& presets, const std::vector<Values>& values, const juce::File& presetBundle)
{
    presetBundle.deleteRecursively();
    presetBundle.createDirectory();
    // Hosts list the presets from the manifest alone; each preset's file holds its values.
    juce::String manifest (turtlePrefixes);
    for (size_t p = 0; p < presets.size(); ++p)
    {
        const std::string uri = lv2PresetBase + presets[p].slug();
        const std::string file = presets[p].slug() + ".ttl";
        juce::String text (turtlePrefixes);
        text << "<" << uri << ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" << lv2PluginUri << "> ;\n"
             << "\trdfs:label \"" << turtleString (presets[p].name) << "\" ;\n"
             << "\trdfs:comment \"" << turtleString (presets[p].about) << "\" ;\n\tlv2:port ";
        for (size_t i = 0; i < values[p].plain.size(); ++i)
            text << (i > 0 ? " , " : "") << "[\n\t\tlv2:symbol \"" << vesk::params::ids[i] << "\" ;\n\t\tpset:value "
                 << turtleNumber (values[p].plain[i]) << "\n\t]";
        text << " .\n";
        const auto destination = presetBundle.getChildFile (juce::String (file));
        if (! destination.replaceWithText (text, false, false, "\n"))
            throw Failure { "cannot write " + destination.getFullPathName() };
        manifest << "<" << uri << ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" << lv2PluginUri << "> ;\n"
                 << "\trdfs:label \"" << turtleString (presets[p].name) << "\" ;\n\trdfs:seeAlso <" << file << "> .\n\n";
    }
    if (! presetBundle.getChildFile ("manifest.ttl").replaceWithText (manifest, false, false, "\n"))
        throw Failure { "cannot write the LV2 preset manifest" };
}

void writeValues (const std::vector<Preset>& presets, const std::vector<Values>& values, const juce::File& file)
{
    juce::String text ("preset\tid\tvalue\n");
    for (size_t p = 0; p < presets.size(); ++p)
        for (size_t i = 0; i < values[p].plain.size(); ++i)
            text << juce::String::fromUTF8 (presets[p].name.c_str()) << "\t" << vesk::params::ids[i] << "\t"
                 << juce::String (values[p].plain[i], 9) << "\n";
    if (! file.replaceWithText (text))
        throw Failure { "cannot write " + file.getFullPathName() };
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: vesk-make-presets SOURCE VST3_BUNDLE OUT_DIR\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File source (argv[1]), vst3 (argv[2]), out (argv[3]);
    try
    {
        const auto parsed = vesk::presets::parse (source.loadFileAsString().toStdString());
        if (! parsed.error.empty())
            throw Failure { juce::String (parsed.error) };
        if (parsed.presets.empty())
            throw Failure { "no presets" };

        std::vector<Values> values;
        for (const auto& preset : parsed.presets)
            values.push_back (valuesOf (preset));

        out.createDirectory();
        writeVst3 (parsed.presets, values, vst3, out.getChildFile ("vst3"));
        writeLv2 (parsed.presets, values, out.getChildFile ("lv2").getChildFile ("Vesk-presets.lv2"));
        writeValues (parsed.presets, values, out.getChildFile ("values.tsv"));
        std::cout << "vesk-make-presets: " << parsed.presets.size() << " presets in VST3 and LV2\n";
        return 0;
    }
    catch (const Failure& failure)
    {
        std::cerr << source.getFileName() << ": " << failure.message << "\n";
        return 1;
    }
}
