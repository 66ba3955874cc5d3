#pragma once
#include "ParameterSnapshot.h"
#include <cstdint>
#include <type_traits>

// What the oracle tests and vesk-oracle-reference say to each other, in the machine's own byte
// order (both ends are little-endian LP64 builds of one source tree):
//   'P' double rate                                        a fresh engine, prepared
//   'B' int32 channels, int32 samples, ParameterSnapshot,
//       channels × samples floats (channel after channel)  one block
// and for each block the reply: the processed floats, then ReplyMeters.
namespace reference_protocol
{
constexpr char kPrepare = 'P';
constexpr char kBlock = 'B';
constexpr int kMaxChannels = 2;
constexpr int kMaxSamples = 1 << 16;

struct ReplyMeters
{
    float grDb, inputDb, outputDb, autoGainDb;
    int32_t autoGainListening;
};

static_assert(std::is_trivially_copyable_v<ParameterSnapshot> && sizeof(ParameterSnapshot) == 64,
              "the snapshot crosses the pipe as bytes: both ends must lay it out alike");
} // namespace reference_protocol
