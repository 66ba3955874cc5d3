// vesk-lv2-ttl: writes the LV2 bundle's description (manifest.ttl and Vesk.ttl) from the
// processor's own parameter table, so that the ports an LV2 host sees can never disagree
// with the parameters the VST3 shows.
//
//   vesk-lv2-ttl BUNDLE_DIR BINARY_NAME VERSION
#include "Lv2Ports.h"
#include "VeskProcessor.h"
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace
{
using namespace vesk::lv2;

std::string quoted (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").toStdString() + "\"";
}

// A decimal in fixed notation without locale, with a ".0" when it would read as an integer.
std::string decimal (double value, int places)
{
    char text[48];
    std::snprintf (text, sizeof (text), "%.*f", places, value);
    std::string s (text);
    if (s.find ('.') == std::string::npos)
        s += ".0";
    return s;
}

// The shortest decimal that reads back as the same float: 0.4, not 0.400000006.
std::string number (float value)
{
    for (int places = 0; places < 12; ++places)
        if (std::strtof (decimal (value, places).c_str(), nullptr) == value)
            return decimal (value, places);
    return decimal (value, 12);
}

// A parameter's plain value as the faceplate shows it: the shortest decimal that the
// parameter takes to the same position. A default kept as a position reads back as
// 9.99999905 where the faceplate says 10; hosts would show users the former.
std::string plainNumber (const juce::RangedAudioParameter& p, float normalised)
{
    const float plain = p.convertFrom0to1 (normalised);
    for (int places = 0; places < 12; ++places)
        if (p.convertTo0to1 (std::strtof (decimal (plain, places).c_str(), nullptr)) == normalised)
            return decimal (plain, places);
    return number (plain);
}

const char* prefixes =
    "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

// The unit hosts show beside a value: LV2's own where one fits, else one of ours.
std::string unitOf (const juce::String& label)
{
    if (label == "dB") return "units:db";
    if (label == "ms") return "units:ms";
    if (label == "s") return "units:s";
    if (label == "%") return "units:pc";
    if (label == "dBFS")
        return "[\n\t\t\ta units:Unit ;\n\t\t\trdfs:label \"decibels relative to full scale\" ;\n"
               "\t\t\tunits:symbol \"dBFS\" ;\n\t\t\tunits:render \"%f dBFS\"\n\t\t]";
    return {};
}

void audioPort (std::ostream& out, Port index, bool input, bool left)
{
    out << "\t\ta lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
        << "\t\tlv2:index " << index << " ;\n"
        << "\t\tlv2:symbol \"" << (input ? "in_" : "out_") << (left ? "l" : "r") << "\" ;\n"
        << "\t\tlv2:name \"" << (input ? "In " : "Out ") << (left ? "L" : "R") << "\" ;\n"
        << "\t\tpg:group <" << pluginUri << (input ? "#in" : "#out") << "> ;\n"
        << "\t\tlv2:designation " << (left ? "pg:left" : "pg:right") << " ;\n";
}

void controlPort (std::ostream& out, int index, juce::RangedAudioParameter& p)
{
    const auto& range = p.getNormalisableRange();
    const float defaultValue = p.convertFrom0to1 (p.getDefaultValue());
    out << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << vesk::lv2::parameterPort (index) << " ;\n"
        << "\t\tlv2:symbol \"" << vesk::params::ids[(size_t) index] << "\" ;\n"
        << "\t\tlv2:name " << quoted (p.getName (100)) << " ;\n";

    const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&p);
    const auto* toggle = dynamic_cast<juce::AudioParameterBool*> (&p);
    if (choice != nullptr || toggle != nullptr)
    {
        const int last = choice != nullptr ? choice->choices.size() - 1 : 1;
        out << "\t\tlv2:portProperty lv2:integer , " << (choice != nullptr ? "lv2:enumeration" : "lv2:toggled") << " ;\n"
            << "\t\tlv2:default " << juce::roundToInt (defaultValue) << " ;\n"
            << "\t\tlv2:minimum 0 ;\n\t\tlv2:maximum " << last << " ;\n"
            << "\t\tlv2:scalePoint ";
        for (int i = 0; i <= last; ++i)
        {
            const auto text = choice != nullptr ? choice->choices[i] : p.getText ((float) i, 100);
            out << (i > 0 ? " , " : "") << "[ rdfs:label " << quoted (text) << " ; rdf:value " << i << " ]";
        }
        out << " ;\n";
        return;
    }
    out << "\t\tlv2:default " << plainNumber (p, p.getDefaultValue()) << " ;\n"
        << "\t\tlv2:minimum " << number (range.start) << " ;\n"
        << "\t\tlv2:maximum " << number (range.end) << " ;\n";
    if (const auto unit = unitOf (p.getLabel()); ! unit.empty())
        out << "\t\tunits:unit " << unit << " ;\n";
}

std::string pluginTtl (VeskProcessor& processor, const std::string& binary, int minor, int micro)
{
    std::ostringstream out;
    out << prefixes
        << "<" << pluginUri << "#in>\n\ta pg:InputGroup , pg:StereoGroup ;\n\tlv2:symbol \"in\" ;\n\trdfs:label \"Input\" .\n\n"
        << "<" << pluginUri << "#out>\n\ta pg:OutputGroup , pg:StereoGroup ;\n\tlv2:symbol \"out\" ;\n\trdfs:label \"Output\" ;\n"
        << "\tpg:source <" << pluginUri << "#in> .\n\n"
        << "<" << pluginUri << ">\n"
        << "\ta lv2:Plugin , lv2:CompressorPlugin ;\n"
        << "\tdoap:name \"Vesk\" ;\n"
        << "\trdfs:comment \"Variable-mu valve compressor\" ;\n"
        << "\tdoap:license <https://spdx.org/licenses/GPL-3.0-or-later> ;\n"
        << "\tdoap:maintainer [\n\t\ta foaf:Organization ;\n\t\tfoaf:name \"Corvale\" ;\n"
        << "\t\tfoaf:homepage <https://corvale.audio>\n\t] ;\n"
        << "\tlv2:project [\n\t\ta doap:Project ;\n\t\tdoap:name \"Vesk\" ;\n\t\tdoap:homepage <https://corvale.audio>\n\t] ;\n"
        << "\tlv2:minorVersion " << minor << " ;\n"
        << "\tlv2:microVersion " << micro << " ;\n"
        << "\tlv2:binary <" << binary << "> ;\n"
        << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , bufsz:boundedBlockLength ;\n"
        << "\topts:supportedOption bufsz:maxBlockLength ;\n"
        << "\tlv2:extensionData state:interface ;\n"
        << "\tui:ui <" << uiUri << "> ;\n"
        << "\tpg:mainInput <" << pluginUri << "#in> ;\n"
        << "\tpg:mainOutput <" << pluginUri << "#out> ;\n"
        << "\tlv2:port [\n";
    audioPort (out, inputLeft, true, true);
    out << "\t] , [\n";
    audioPort (out, inputRight, true, false);
    out << "\t] , [\n";
    audioPort (out, outputLeft, false, true);
    out << "\t] , [\n";
    audioPort (out, outputRight, false, false);
    for (int i = 0; i < vesk::params::count; ++i)
    {
        auto* p = processor.valueTree.getParameter (vesk::params::ids[(size_t) i]);
        if (p == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + vesk::params::ids[(size_t) i]);
        out << "\t] , [\n";
        controlPort (out, i, *p);
    }
    out << "\t] , [\n"
        << "\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index " << enabled << " ;\n"
        << "\t\tlv2:symbol \"enabled\" ;\n\t\tlv2:name \"Enabled\" ;\n\t\tlv2:designation lv2:enabled ;\n"
        << "\t\tlv2:portProperty lv2:integer , lv2:toggled ;\n\t\tlv2:default 1 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n"
        << "\t] , [\n"
        << "\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index " << freeWheeling << " ;\n"
        << "\t\tlv2:symbol \"freewheel\" ;\n\t\tlv2:name \"Freewheel\" ;\n\t\tlv2:designation lv2:freeWheeling ;\n"
        << "\t\tlv2:portProperty lv2:integer , lv2:toggled , pprop:notOnGUI ;\n\t\tlv2:default 0 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n"
        << "\t] , [\n"
        << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n\t\tlv2:index " << latency << " ;\n"
        << "\t\tlv2:symbol \"latency\" ;\n\t\tlv2:name \"Latency\" ;\n\t\tlv2:designation lv2:latency ;\n"
        << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , pprop:notOnGUI ;\n\t\tlv2:minimum 0 ;\n"
        << "\t\tlv2:maximum " << VeskProcessor::kLatencySamples << " ;\n\t\tunits:unit units:frame ;\n"
        << "\t] , [\n"
        << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n\t\tlv2:index " << gainReduction << " ;\n"
        << "\t\tlv2:symbol \"gr\" ;\n\t\tlv2:name \"R\xc3\xa9" "duction\" ;\n"
        << "\t\tlv2:minimum 0.0 ;\n\t\tlv2:maximum " << number (gainReductionMaxDb) << " ;\n\t\tunits:unit units:db ;\n"
        << "\t] .\n\n"
        << "<" << uiUri << ">\n"
        << "\ta ui:X11UI ;\n"
        << "\tui:binary <" << binary << "> ;\n"
        << "\tlv2:requiredFeature ui:idleInterface , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\tlv2:optionalFeature ui:resize , ui:touch ;\n"
        << "\tlv2:extensionData ui:idleInterface , ui:resize .\n";
    return out.str();
}

std::string manifestTtl (const std::string& binary)
{
    std::ostringstream out;
    out << "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
        << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        << "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n"
        << "<" << pluginUri << ">\n\ta lv2:Plugin ;\n\tlv2:binary <" << binary << "> ;\n\trdfs:seeAlso <Vesk.ttl> .\n\n"
        << "<" << uiUri << ">\n\ta ui:X11UI ;\n\tui:binary <" << binary << "> ;\n\trdfs:seeAlso <Vesk.ttl> .\n";
    return out.str();
}

void writeIfChanged (const juce::File& file, const std::string& text)
{
    if (file.existsAsFile() && file.loadFileAsString().toStdString() == text)
        return;
    if (! file.replaceWithText (juce::String::fromUTF8 (text.c_str()), false, false, "\n"))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: vesk-lv2-ttl BUNDLE_DIR BINARY_NAME VERSION\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
        const std::string binary (argv[2]);
        const auto version = juce::StringArray::fromTokens (argv[3], ".", "");
        if (version.size() != 3)
            throw std::runtime_error ("the version must be MAJOR.MINOR.MICRO");
        bundle.createDirectory();
        VeskProcessor processor;
        writeIfChanged (bundle.getChildFile ("manifest.ttl"), manifestTtl (binary));
        writeIfChanged (bundle.getChildFile ("Vesk.ttl"), pluginTtl (processor, binary, version[1].getIntValue(), version[2].getIntValue()));
        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << "vesk-lv2-ttl: " << e.what() << "\n";
        return 1;
    }
}
