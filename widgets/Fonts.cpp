#include "Fonts.h"
#include "DinGlyphs.h"
#include "JuceCompat.h"
#include "VeskFontData.h"
#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
// The characters a font file maps to a glyph of its own, read from its character map.
// (Asked for a character it lacks, a face read from a file answers with its "missing
// glyph", which may be empty like a space: the map is the only sure answer.)
class FileFaceCoverage
{
public:
    FileFaceCoverage (const void* data, std::size_t size)
    {
        FT_Library library = nullptr;
        if (FT_Init_FreeType (&library) != 0)
            return;
        FT_Face face = nullptr;
        if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0)
        {
            FT_UInt glyph = 0;
            for (auto c = FT_Get_First_Char (face, &glyph); glyph != 0; c = FT_Get_Next_Char (face, c, &glyph))
                mapped.add ((juce::juce_wchar) c);
            FT_Done_Face (face);
        }
        FT_Done_FreeType (library);
    }

    bool has (juce::juce_wchar c) const { return mapped.contains (c); }

private:
    juce::SortedSet<juce::juce_wchar> mapped;
};

// One embedded face: its data, the typeface the renderer made of it, and what it covers.
struct Face
{
    Face (const void* data, std::size_t size)
        : typeface (juce::Typeface::createSystemTypefaceFor (data, size)), coverage (data, size) {}
    explicit Face (const sfnt::Bytes& data) : Face (data.data(), data.size()) {}

    juce::Typeface::Ptr typeface;
    FileFaceCoverage coverage;
};

struct Faces
{
    Face avenirRegular { VeskFontData::LatoRegular_ttf, (std::size_t) VeskFontData::LatoRegular_ttfSize };
    Face avenirBold { VeskFontData::LatoBold_ttf, (std::size_t) VeskFontData::LatoBold_ttfSize };
    Face futura { VeskFontData::LeagueSpartanBold_otf, (std::size_t) VeskFontData::LeagueSpartanBold_otfSize };
    Face din { dinWithDrawnGlyphs (VeskFontData::OSPDIN_ttf, (std::size_t) VeskFontData::OSPDIN_ttfSize) };

    // Whether the embedded face behind a font draws c itself; false for any other font.
    bool has (const juce::Font& font, juce::juce_wchar c) const
    {
        const auto* typeface = font.getTypefacePtr().get();
        for (auto* face : { &avenirRegular, &avenirBold, &futura, &din })
            if (typeface == face->typeface.get())
                return face->coverage.has (c);
        return false;
    }
};

const Faces& faces()
{
    static const Faces instance;
    return instance;
}
} // namespace

juce::Font fontAvenirNext (float size, int styleFlags)
{
    const bool bold = (styleFlags & juce::Font::bold) != 0;
    return vesk::compat::fontFrom (bold ? faces().avenirBold.typeface : faces().avenirRegular.typeface, size);
}

juce::Font fontFutura (float size)
{
    return vesk::compat::fontFrom (faces().futura.typeface, size).withExtraKerningFactor (0.32f);
}

juce::Font fontDinAlternate (float size)
{
    return vesk::compat::fontFrom (faces().din.typeface, size);
}

juce::Font fontDinCondensed (float size)
{
    return vesk::compat::fontFrom (faces().din.typeface, size).withExtraKerningFactor (0.06f);
}

juce::String charactersMissingFrom (const juce::Font& font, const juce::String& text)
{
    juce::String missing;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c >= 0x20 && c != 0x7F && ! missing.containsChar (c) && ! faces().has (font, c))
            missing += juce::String::charToString (c);
    }
    return missing;
}
