#include "SettingsFromReport.h"
#include "CommandLine.h"
#include <nlohmann/json.hpp>

namespace vesk::render
{
std::vector<std::pair<juce::String, double>> readReportSettings (const juce::File& file, bool& normalised)
{
    const auto name = file.getFullPathName().toStdString();
    if (! file.existsAsFile())
        throw Failure { "--settings-from: no such file: " + name };
    const auto text = file.loadFileAsString().toStdString();
    const auto report = nlohmann::json::parse (text, nullptr, false);
    if (report.is_discarded() || ! report.is_object())
        throw Failure { "--settings-from: " + name + " is not a JSON report of vesk-render" };
    const auto format = report.find ("format");
    const auto parameters = report.find ("parameters");
    if (format == report.end() || ! format->is_number_integer() || parameters == report.end() || ! parameters->is_array())
        throw Failure { "--settings-from: " + name + " is not a report of vesk-render (--json)" };
    normalised = format->get<int>() >= 2;

    std::vector<std::pair<juce::String, double>> settings;
    for (const auto& p : *parameters)
    {
        const auto id = p.find ("id");
        const auto value = p.find (normalised ? "normalised" : "value");
        if (! p.is_object() || id == p.end() || ! id->is_string() || value == p.end() || ! value->is_number())
            throw Failure { "--settings-from: a parameter of " + name + " has no " + (normalised ? "normalised " : "") + "value" };
        settings.emplace_back (juce::String::fromUTF8 (id->get<std::string>().c_str()), value->get<double>());
    }
    if (settings.empty())
        throw Failure { "--settings-from: " + name + " lists no parameters" };
    return settings;
}
} // namespace vesk::render
