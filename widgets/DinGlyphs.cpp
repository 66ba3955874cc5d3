/*
 * Adds a minus sign, a middle dot and an ellipsis to a TrueType face held in memory, shaping them
 * from the face's own plus, hyphen and period, and returns the enlarged font. FreeType supplies
 * the character map; the outlines are decoded straight from the font's tables. New glyphs are
 * first collected with their numbers entered in the map, then store rewrites the glyph tables, and
 * the character map is written from the finished map. If a needed table, character or simple
 * outline is absent, the result is empty.
 */
#include "DinGlyphs.h"
#include <algorithm>
#include <cmath>
#include <optional>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
using sfnt::Bytes;

constexpr std::uint32_t minusSign = 0x2212, middleDot = 0x00B7, horizontalEllipsis = 0x2026;

struct Point
{
    int x, y;   // font units, y upwards
    bool onCurve;
};
using Contour = std::vector<Point>;

struct Box
{
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double centreY() const { return (yMin + yMax) * 0.5; }
};

Box boundsOf (const std::vector<Contour>& contours)
{
    // The limits start inside out, so the first point sets all four; without points they stay
    // crossed, and the box returned is all zeros.
    Box b { 32767, 32767, -32768, -32768 };
    for (const auto& contour : contours)
        for (const auto& p : contour)
            b = { std::min (b.xMin, p.x), std::min (b.yMin, p.y), std::max (b.xMax, p.x), std::max (b.yMax, p.y) };
    return b.xMin > b.xMax ? Box {} : b;
}

std::vector<Contour> shifted (std::vector<Contour> contours, int dx, int dy)
{
    for (auto& contour : contours)
        for (auto& p : contour)
            p = { p.x + dx, p.y + dy, p.onCurve };
    return contours;
}

// The face's own map from characters to glyphs, as the renderer reads it.
std::map<std::uint32_t, std::uint16_t> characterMap (const void* data, std::size_t size)
{
    std::map<std::uint32_t, std::uint16_t> map;
    FT_Library library = nullptr;
    // Any FreeType failure ends in an empty map, which the caller turns into an empty result
    // because '+' is not found.
    if (FT_Init_FreeType (&library) != 0)
        return map;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0)
    {
        FT_UInt glyph = 0;
        // FreeType sets glyph to 0 when no characters are left, which ends the loop.
        for (auto c = FT_Get_First_Char (face, &glyph); glyph != 0; c = FT_Get_Next_Char (face, c, &glyph))
            map[(std::uint32_t) c] = (std::uint16_t) glyph;
        FT_Done_Face (face);
    }
    FT_Done_FreeType (library);
    return map;
}

// The glyph outlines and horizontal metrics of a TrueType face, with room for more glyphs.
class Glyphs
{
public:
    explicit Glyphs (sfnt::FontFile& f) : font (f)
    {
        auto& t = font.tables;
        count = sfnt::u16 (t["maxp"], 4);
        const bool longOffsets = sfnt::s16 (t["head"], 50) != 0;
        // The loop includes count itself, because loca holds one more entry than there are glyphs:
        // the end of the last one. Short entries store half the offset, so 300 stands for byte
        // 600.
        for (std::size_t g = 0; g <= count; ++g)
            offsets.push_back (longOffsets ? sfnt::u32 (t["loca"], 4 * g) : 2u * sfnt::u16 (t["loca"], 2 * g));
        const std::size_t metrics = sfnt::u16 (t["hhea"], 34);
        for (std::size_t g = 0; g < count; ++g)
            advances.push_back (sfnt::u16 (t["hmtx"], 4 * std::min (g, metrics - 1)));
    }

    std::uint16_t advance (std::uint16_t glyph) const { return glyph < advances.size() ? advances[glyph] : 0; }

    // A simple glyph's contours; nothing for a composite one.
    std::optional<std::vector<Contour>> outline (std::uint16_t glyph) const
    {
        const auto& glyf = font.tables.at ("glyf");
        std::size_t p = offsets[glyph];
        // Two equal offsets mark a glyph without an outline, such as a space, and a negative
        // contour count marks a composite; both give nullopt.
        if (glyph >= count || offsets[glyph + 1] <= p || sfnt::s16 (glyf, p) < 0)
            return std::nullopt;
        const std::size_t contourCount = (std::size_t) sfnt::s16 (glyf, p);
        std::vector<std::size_t> ends;
        for (std::size_t i = 0; i < contourCount; ++i)
            ends.push_back (sfnt::u16 (glyf, p + 10 + 2 * i));
        const std::size_t pointCount = ends.empty() ? 0 : ends.back() + 1;
        // Skips the 10-byte header, the contour ends, the instruction length and the instructions:
        // 2 contours and 30 bytes of instructions make 12 + 4 + 30 = 46. On the right-hand side p
        // is still the glyph's start.
        p += 12 + 2 * contourCount + sfnt::u16 (glyf, p + 10 + 2 * contourCount);

        std::vector<std::uint8_t> flags;
        while (flags.size() < pointCount && p < glyf.size())
        {
            const auto flag = glyf[p++];
            // Bit 8 says that the next byte counts further repeats of this flag, so a 3 there
            // gives four equal flags in all.
            const std::size_t repeats = (flag & 8) != 0 && p < glyf.size() ? 1u + glyf[p++] : 1u;
            flags.insert (flags.end(), repeats, flag);
        }
        // Cuts off a repeat that ran past the last point, or fills up with zeros if the data ended
        // early, so there is exactly one flag per point below.
        flags.resize (pointCount);

        // Coordinates are deltas: a byte with its sign in the flags, a repeat, or a word.
        auto coordinates = [&] (std::uint8_t isByte, std::uint8_t sameOrPositive)
        {
            std::vector<int> values;
            int value = 0;
            // For x, flag 18 with byte 5 adds 5, flag 2 with the same byte subtracts 5, flag 16
            // repeats the previous x without reading anything, and flag 0 adds a signed word.
            for (auto flag : flags)
            {
                const int byte = p < glyf.size() ? glyf[p] : 0;
                if ((flag & isByte) != 0)
                    value += (flag & sameOrPositive) != 0 ? byte : -byte;
                else if ((flag & sameOrPositive) == 0)
                    value += sfnt::s16 (glyf, p);
                p += (flag & isByte) != 0 ? 1 : (flag & sameOrPositive) == 0 ? 2 : 0;
                values.push_back (value);
            }
            return values;
        };
        // Both calls move p along, and the file stores all x deltas before the y deltas, so this
        // order must stay.
        const auto xs = coordinates (2, 16);
        const auto ys = coordinates (4, 32);

        std::vector<Contour> contours (contourCount);
        for (std::size_t i = 0, c = 0; i < pointCount && c < contourCount; ++i)
        {
            contours[c].push_back ({ xs[i], ys[i], (flags[i] & 1) != 0 });
            if (i == ends[c])
                ++c;
        }
        return contours;
    }

    // Appends a glyph and returns its number.
    std::uint16_t add (const std::vector<Contour>& contours, std::uint16_t advanceWidth)
    {
        added.push_back ({ contours, advanceWidth });
        // count stays the number of glyphs the face came with, so the first added glyph gets
        // number count and the next count + 1.
        return (std::uint16_t) (count + added.size() - 1);
    }

    // Writes the added glyphs into glyf, loca, hmtx, hhea, maxp and head.
    void store()
    {
        // Meant to run once per object: it appends to glyf, offsets, advances and lsbs, and a
        // second run would append the same glyphs again.
        auto& t = font.tables;
        auto& glyf = t["glyf"];
        std::size_t maxPoints = sfnt::u16 (t["maxp"], 6), maxContours = sfnt::u16 (t["maxp"], 8);
        for (const auto& glyph : added)
        {
            const auto box = boundsOf (glyph.contours);
            sfnt::append16 (glyf, (std::uint16_t) glyph.contours.size());
            for (int v : { box.xMin, box.yMin, box.xMax, box.yMax })
                sfnt::append16 (glyf, (std::uint16_t) v);
            std::size_t points = 0;
            // Each end is the index of the contour's last point, counted through the whole glyph:
            // two contours of 4 points store 3 and 7.
            for (const auto& contour : glyph.contours)
                sfnt::append16 (glyf, (std::uint16_t) ((points += contour.size()) - 1));
            sfnt::append16 (glyf, 0);   // no instructions
            for (const auto& contour : glyph.contours)
                for (const auto& p : contour)
                    glyf.push_back (p.onCurve ? 1 : 0);   // every coordinate a word
            for (bool vertical : { false, true })
            {
                // Deltas restart from 0 for each axis but run on from one contour to the next.
                int last = 0;
                for (const auto& contour : glyph.contours)
                    for (const auto& p : contour)
                    {
                        sfnt::append16 (glyf, (std::uint16_t) ((vertical ? p.y : p.x) - last));
                        last = vertical ? p.y : p.x;
                    }
            }
            glyf.resize ((glyf.size() + 3) & ~std::size_t (3));
            // One offset per added glyph, taken after the padding: the end of this glyph and the
            // start of the next added one.
            offsets.push_back ((std::uint32_t) glyf.size());
            lsbs.push_back ((std::int16_t) box.xMin);
            advances.push_back (glyph.advance);
            maxPoints = std::max (maxPoints, points);
            maxContours = std::max (maxContours, glyph.contours.size());
        }

        // Every glyph gets its own advance; the left side bearings of the old ones are kept.
        const std::size_t metrics = sfnt::u16 (t["hhea"], 34);
        Bytes hmtx;
        for (std::size_t g = 0; g < advances.size(); ++g)
        {
            sfnt::append16 (hmtx, advances[g]);
            // Old bearings lie in two places: beside the advance for the first glyphs, then in a
            // list of bearings alone. With 3 metrics, glyph 5 is read at 12 + 4 = 16. The old hmtx
            // and metric count must therefore be read before they are replaced below.
            const auto oldBearing = sfnt::u16 (t["hmtx"], g < metrics ? 4 * g + 2 : 4 * metrics + 2 * (g - metrics));
            sfnt::append16 (hmtx, g < count ? oldBearing : (std::uint16_t) lsbs[g - count]);
        }
        t["hmtx"] = hmtx;
        sfnt::set16 (t["hhea"], 34, (std::uint16_t) advances.size());
        sfnt::set16 (t["hhea"], 10, *std::max_element (advances.begin(), advances.end()));
        sfnt::set16 (t["maxp"], 4, (std::uint16_t) advances.size());
        sfnt::set16 (t["maxp"], 6, (std::uint16_t) maxPoints);
        sfnt::set16 (t["maxp"], 8, (std::uint16_t) maxContours);

        Bytes loca;
        for (auto offset : offsets)
            sfnt::append32 (loca, offset);
        t["loca"] = loca;
        // The offsets were written as 32-bit values, and a reader learns that only from this
        // field.
        sfnt::set16 (t["head"], 50, 1);   // long offsets
    }

private:
    struct Added
    {
        std::vector<Contour> contours;
        std::uint16_t advance;
    };

    sfnt::FontFile& font;
    std::size_t count = 0;
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint16_t> advances;
    std::vector<std::int16_t> lsbs;
    std::vector<Added> added;
};

// A character map with one Unicode subtable (platform 3, encoding 10, format 12).
Bytes cmapFor (const std::map<std::uint32_t, std::uint16_t>& map)
{
    Bytes groups;
    std::uint32_t groupCount = 0, start = 0, end = 0, startGlyph = 0;
    auto close = [&]
    {
        // Nothing is open before the first character, so the first call writes no group.
        if (groupCount == 0)
            return;
        sfnt::append32 (groups, start);
        sfnt::append32 (groups, end);
        sfnt::append32 (groups, startGlyph);
    };
    for (const auto& [c, glyph] : map)
    {
        // A group goes on only while characters and glyphs both rise by one: A to 10 and B to 11
        // share a group, and C to 20 starts a new one.
        if (groupCount != 0 && c == end + 1 && glyph == startGlyph + (c - start))
        {
            end = c;
            continue;
        }
        close();
        ++groupCount;
        start = end = c;
        startGlyph = glyph;
    }
    // The loop writes a group only when the next one begins, so the last one is still waiting
    // here.
    close();

    Bytes cmap;
    for (std::uint16_t v : { 0, 1, 3, 10 })
        sfnt::append16 (cmap, v);
    // The subtable starts at byte 12, after 4 bytes of header and one 8-byte record.
    sfnt::append32 (cmap, 12);
    sfnt::append16 (cmap, 12);
    sfnt::append16 (cmap, 0);
    // The length covers the 16-byte subtable header and 12 bytes per group: 40 for two groups.
    sfnt::append32 (cmap, (std::uint32_t) (16 + groups.size()));
    sfnt::append32 (cmap, 0);
    sfnt::append32 (cmap, groupCount);
    cmap.insert (cmap.end(), groups.begin(), groups.end());
    return cmap;
}
} // namespace

sfnt::Bytes dinWithDrawnGlyphs (const void* data, std::size_t size)
{
    auto font = sfnt::read (data, size);
    auto map = characterMap (data, size);
    if (font.tables.count ("glyf") == 0 || map.count ('+') == 0 || map.count ('-') == 0 || map.count ('.') == 0)
        return {};

    Glyphs glyphs (font);
    const auto plus = glyphs.outline (map['+']), hyphen = glyphs.outline (map['-']), stop = glyphs.outline (map['.']);
    if (! plus || ! hyphen || ! stop)
        return {};
    const auto bar = boundsOf (*plus), stroke = boundsOf (*hyphen), dot = boundsOf (*stop);
    const auto period = glyphs.advance (map['.']);

    // The minus takes the hyphen's thickness and the plus's width and mid-height. With a plus from
    // 100 to 500 and a weight of 80, it runs from 260 to 340. Its points go clockwise, as TrueType
    // outer contours do.
    const int weight = stroke.yMax - stroke.yMin;
    const int bottom = (int) std::lround (bar.centreY() - weight * 0.5);
    const std::vector<Contour> minus { { { bar.xMin, bottom, true }, { bar.xMin, bottom + weight, true },
                                         { bar.xMax, bottom + weight, true }, { bar.xMax, bottom, true } } };
    // With the plus's advance, a number keeps its width when its sign changes.
    map[minusSign] = glyphs.add (minus, glyphs.advance (map['+']));

    map[middleDot] = glyphs.add (shifted (*stop, 0, (int) std::lround (bar.centreY() - dot.centreY())), period);

    std::vector<Contour> ellipsis;
    // The three dots stand 0, 1 and 2 period advances along, so the ellipsis is spaced and sized
    // like three typed periods.
    for (int i = 0; i < 3; ++i)
        for (auto& contour : shifted (*stop, i * period, 0))
            ellipsis.push_back (contour);
    map[horizontalEllipsis] = glyphs.add (ellipsis, (std::uint16_t) (3 * period));

    glyphs.store();
    font.tables["cmap"] = cmapFor (map);
    // Glyph names (post format 2) would have to list the new glyphs: keep only the header.
    auto& post = font.tables["post"];
    post.resize (32);
    sfnt::set32 (post, 0, 0x00030000);
    // Bytes 4 to 15, with the italic angle, underline and pitch, are kept; the memory hints after
    // them are cleared.
    std::fill (post.begin() + 16, post.end(), 0);
    return sfnt::write (font);
}
