/*
 * Converts numbers to display text and back, with parse undoing the comma and minus sign that
 * fixed puts in. The signed form builds on fixed, so both share one rounding and one decimal
 * style.
 */
#include "NumberText.h"
#include <charconv>
#include <cmath>
#include <cstdio>

namespace numtext
{
const juce::String& minusSign()
{
    static const juce::String minus = juce::String::charToString (static_cast<juce::juce_wchar> (0x2212));
    return minus;
}

juce::String fixed (double x, int decimals)
{
    // A value that would round to zero loses its sign here: −0.04 with one decimal would otherwise
    // print as a negative zero.
    if (std::abs (x) < 0.5 * std::pow (10.0, -decimals))
        x = 0.0;

    char buffer[64];
    if (decimals > 0)
        std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, x);
    else
        std::snprintf (buffer, sizeof (buffer), "%g", x);

    return juce::String (buffer).replaceCharacter ('.', ',').replace ("-", minusSign());
}

juce::String withSign (double x)
{
    if (std::abs (x) < 0.05)
        x = 0.0;
    const juce::String magnitude = fixed (std::abs (x), 1);
    if (x > 0.0)
        return "+" + magnitude;
    if (x < 0.0)
        return minusSign() + magnitude;
    return magnitude;
}

double parse (const juce::String& text)
{
    const juce::String normal = text.replace (minusSign(), "-").replaceCharacter (',', '.');
    std::string kept;
    for (auto c : normal)
        if (juce::String ("+-0123456789.").containsChar (c))
            kept.push_back (static_cast<char> (c));

    const char* begin = kept.data();
    const char* end = begin + kept.size();
    if (begin != end && *begin == '+')
        ++begin;   // from_chars takes no leading plus
    double value = 0.0;
    // Conversion stops at the first character that does not fit, so "1.2.3" gives 1.2. No digits
    // or an out-of-range number sets an error and gives 0.
    const auto result = std::from_chars (begin, end, value);
    if (result.ec != std::errc() || ! std::isfinite (value))
        return 0.0;
    return value;
}
} // namespace numtext
