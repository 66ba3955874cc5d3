#pragma once
#include <string>
#include <utility>
#include <vector>

// The factory presets' source text: "[Name]" starts a preset, "about = …" says what it is
// for, "id = value" sets a parameter with the value as the host shows it. Lines starting
// with '#' and blank lines are comments.
namespace vesk::presets
{
struct Preset
{
    std::string name, about;
    std::vector<std::pair<std::string, std::string>> values;   // parameter ID, value text

    // For file names and URIs: lower case, words joined by '-' ("mix-bus-glue").
    std::string slug() const;
};

struct Parsed
{
    std::vector<Preset> presets;
    std::string error;   // empty, or the first fault with its line number
};

Parsed parse (const std::string& text);

// By name, ignoring case; null when there is none.
const Preset* find (const std::vector<Preset>& presets, const std::string& name);
}
