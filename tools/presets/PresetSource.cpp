#include "PresetSource.h"
#include <algorithm>
#include <cctype>

namespace vesk::presets
{
namespace
{
std::string trim (const std::string& s)
{
    const auto first = s.find_first_not_of (" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr (first, s.find_last_not_of (" \t\r") - first + 1);
}

std::string lower (std::string s)
{
    std::transform (s.begin(), s.end(), s.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return s;
}
} // namespace

std::string Preset::slug() const
{
    std::string out;
    for (unsigned char c : name)
    {
        if (std::isalnum (c))
            out += static_cast<char> (std::tolower (c));
        else if (! out.empty() && out.back() != '-')
            out += '-';
    }
    while (! out.empty() && out.back() == '-')
        out.pop_back();
    return out;
}

Parsed parse (const std::string& text)
{
    Parsed parsed;
    auto fail = [&parsed] (int line, const std::string& why) {
        parsed.presets.clear();
        parsed.error = "line " + std::to_string (line) + ": " + why;
        return parsed;
    };

    size_t start = 0;
    for (int lineNumber = 1; start <= text.size(); ++lineNumber)
    {
        auto end = text.find ('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = trim (text.substr (start, end - start));
        start = end + 1;

        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[')
        {
            if (line.back() != ']' || trim (line.substr (1, line.size() - 2)).empty())
                return fail (lineNumber, "a preset name is written [Name]");
            Preset preset;
            preset.name = trim (line.substr (1, line.size() - 2));
            for (const auto& other : parsed.presets)
                if (lower (other.name) == lower (preset.name) || other.slug() == preset.slug())
                    return fail (lineNumber, "a second preset named \"" + preset.name + "\"");
            if (preset.slug().empty())
                return fail (lineNumber, "a preset name needs a letter or a digit");
            parsed.presets.push_back (preset);
            continue;
        }

        const auto equals = line.find ('=');
        if (equals == std::string::npos)
            return fail (lineNumber, "expected \"id = value\", got \"" + line + "\"");
        if (parsed.presets.empty())
            return fail (lineNumber, "a value before the first [Name]");
        const std::string key = trim (line.substr (0, equals));
        const std::string value = trim (line.substr (equals + 1));
        if (key.empty() || value.empty())
            return fail (lineNumber, "expected \"id = value\", got \"" + line + "\"");

        auto& preset = parsed.presets.back();
        if (key == "about")
        {
            preset.about = value;
            continue;
        }
        for (const auto& [id, _] : preset.values)
            if (id == key)
                return fail (lineNumber, "\"" + key + "\" is set twice in \"" + preset.name + "\"");
        preset.values.emplace_back (key, value);
    }
    return parsed;
}

const Preset* find (const std::vector<Preset>& presets, const std::string& name)
{
    for (const auto& preset : presets)
        if (lower (preset.name) == lower (trim (name)))
            return &preset;
    return nullptr;
}
} // namespace vesk::presets
