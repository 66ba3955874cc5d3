#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A TrueType/OpenType font file taken apart into its tables and put together again, so that
// the widgets can change an embedded face's data before the renderer loads it.
namespace sfnt
{
using Bytes = std::vector<std::uint8_t>;

struct FontFile
{
    std::uint32_t version = 0;             // 0x00010000 for TrueType outlines, 'OTTO' for CFF
    std::map<std::string, Bytes> tables;   // by four-character tag
};

// No tables when data is not a well-formed font file.
FontFile read (const void* data, std::size_t size);
// The tables in tag order, each with its checksum, and the whole file's in 'head'.
Bytes write (const FontFile& font);

// Big-endian fields; reads past the end give 0.
std::uint16_t u16 (const Bytes& b, std::size_t at);
std::int16_t s16 (const Bytes& b, std::size_t at);
std::uint32_t u32 (const Bytes& b, std::size_t at);
void set16 (Bytes& b, std::size_t at, std::uint16_t value);
void set32 (Bytes& b, std::size_t at, std::uint32_t value);
void append16 (Bytes& b, std::uint16_t value);
void append32 (Bytes& b, std::uint32_t value);
} // namespace sfnt
