#pragma once
#include <juce_graphics/juce_graphics.h>

// What Vesk's own code does differently on the two JUCE versions it builds with: Debian 12's
// 7.0.5 and Debian 13's 8.0.6. Everything else is written once for both.
namespace vesk::compat
{
// A font of an embedded typeface at a height in pixels (ascent plus descent). JUCE 8 builds
// fonts from FontOptions; its portable metrics give these faces the ascent and descent JUCE 7
// read from their headers, so the plate keeps its proportions.
// The style flags stay those of the face: changing them on a font made from a typeface would
// drop the face and send JUCE looking for the family among the system fonts.
inline juce::Font fontFrom (const juce::Typeface::Ptr& face, float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (face).withHeight (height));
#else
    return juce::Font (face).withHeight (height);
#endif
}

// The platform's default sans-serif font (juce::Font::bold and friends as flags).
inline juce::Font defaultFont (float height, int styleFlags)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, styleFlags));
#else
    return juce::Font (height, styleFlags);
#endif
}

// The width of text laid out on one line, whitespace included.
inline float textWidth (const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return font.getStringWidthFloat (text);
#endif
}
} // namespace vesk::compat

// The LV2 and CLAP wrappers' message thread and host-driven event loop come from JUCE's plug-in
// client (<juce_LinuxMessageThread.h>, from VESK_JUCE_MESSAGE_THREAD_DIR); JUCE 8 moved them
// into juce::detail.
#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail {}
namespace vesk::compat { namespace pluginClient = juce::detail; }
#else
namespace vesk::compat { namespace pluginClient = juce; }
#endif
