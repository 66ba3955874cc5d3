/*
 * Copies each table of a font file held in memory into its own byte vector, and lays such a set
 * out again as one file. Because the tables are copies, they can be edited or resized in between;
 * writing works out offsets, padding and checksums afresh and carries none of the old ones over.
 */
#include "SfntTables.h"

namespace sfnt
{
std::uint16_t u16 (const Bytes& b, std::size_t at)
{
    return at + 2 <= b.size() ? (std::uint16_t) ((b[at] << 8) | b[at + 1]) : 0;
}

std::int16_t s16 (const Bytes& b, std::size_t at) { return (std::int16_t) u16 (b, at); }

std::uint32_t u32 (const Bytes& b, std::size_t at)
{
    return ((std::uint32_t) u16 (b, at) << 16) | u16 (b, at + 2);
}

void set16 (Bytes& b, std::size_t at, std::uint16_t value)
{
    // Writing past the end grows the vector with zeros, which is what the append functions rely on
    // when they write at the current size.
    if (at + 2 > b.size())
        b.resize (at + 2);
    b[at] = (std::uint8_t) (value >> 8);
    b[at + 1] = (std::uint8_t) value;
}

void set32 (Bytes& b, std::size_t at, std::uint32_t value)
{
    set16 (b, at, (std::uint16_t) (value >> 16));
    set16 (b, at + 2, (std::uint16_t) value);
}

void append16 (Bytes& b, std::uint16_t value) { set16 (b, b.size(), value); }
void append32 (Bytes& b, std::uint32_t value) { set32 (b, b.size(), value); }

namespace
{
// Adds big-endian words modulo 2^32. A length that is not a multiple of 4 takes in the bytes up to
// the next word, so the data must be padded first.
std::uint32_t checksum (const Bytes& b, std::size_t from, std::size_t length)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < length; i += 4)
        sum += u32 (b, from + i);
    return sum;
}
} // namespace

FontFile read (const void* data, std::size_t size)
{
    const auto* first = static_cast<const std::uint8_t*> (data);
    const Bytes file (first, first + size);
    FontFile font;
    font.version = u32 (file, 0);
    const std::size_t count = u16 (file, 4);
    if (12 + 16 * count > size)
        return {};
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t entry = 12 + 16 * i;
        const std::string tag (file.begin() + (long) entry, file.begin() + (long) entry + 4);
        const std::size_t offset = u32 (file, entry + 8), length = u32 (file, entry + 12);
        if (offset + length > size)
            return {};
        font.tables[tag] = Bytes (file.begin() + (long) offset, file.begin() + (long) (offset + length));
    }
    return font;
}

Bytes write (const FontFile& font)
{
    const auto count = (std::uint16_t) font.tables.size();
    std::uint16_t power = 1, log2 = 0;
    // For 10 tables this ends with power 8 and log2 3, so the search fields become 128, 3 and 160
    // - 128 = 32.
    while (power * 2 <= count)
    {
        power = (std::uint16_t) (power * 2);
        ++log2;
    }

    Bytes file;
    append32 (file, font.version);
    append16 (file, count);
    append16 (file, (std::uint16_t) (power * 16));
    append16 (file, log2);
    append16 (file, (std::uint16_t) (count * 16 - power * 16));
    // Reserving the directory first puts every table after it, so a headOffset of 0 can mean that
    // there is no 'head'.
    file.resize (12 + 16 * (std::size_t) count);

    std::size_t entry = 12, headOffset = 0;
    for (const auto& [tag, table] : font.tables)
    {
        const std::size_t offset = file.size();
        file.insert (file.end(), table.begin(), table.end());
        file.resize ((file.size() + 3) & ~std::size_t (3));
        if (tag == "head")
        {
            headOffset = offset;
            set32 (file, offset + 8, 0);   // the file's checksum adjustment counts as zero
        }
        std::copy (tag.begin(), tag.end(), file.begin() + (long) entry);
        set32 (file, entry + 4, checksum (file, offset, table.size()));
        set32 (file, entry + 8, (std::uint32_t) offset);
        set32 (file, entry + 12, (std::uint32_t) table.size());
        entry += 16;
    }
    // Has to come last: the field is still zero in this sum, so storing the difference brings the
    // whole file's sum to 0xB1B0AFBA.
    if (headOffset != 0)
        set32 (file, headOffset + 8, 0xB1B0AFBAu - checksum (file, 0, file.size()));
    return file;
}
} // namespace sfnt
