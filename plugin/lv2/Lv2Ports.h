#pragma once
#include "Parameters.h"
#include <cstdint>

// The LV2 plug-in's ports, in the order its TTL lists them: stereo audio in and out, then the
// nineteen parameters as control inputs in the VST3's order (so positional hosts such as
// ecasound take them in the order every Vesk user knows), then the ports hosts designate.
namespace vesk::lv2
{
inline constexpr const char* pluginUri = "https://corvale.audio/plugins/vesk";
inline constexpr const char* uiUri = "https://corvale.audio/plugins/vesk#ui";
inline constexpr const char* autoGainStateKey = "https://corvale.audio/plugins/vesk#agcDb";

enum Port : uint32_t
{
    inputLeft, inputRight, outputLeft, outputRight,
    firstParameter,
    enabled = firstParameter + vesk::params::count,   // the host's bypass (1 = processing)
    freeWheeling,                                      // set by the host while it renders offline
    latency,                                           // reports the 47 samples the dry path is delayed by
    gainReduction,                                     // what the VU shows in GR mode, dB
    portCount
};

inline constexpr uint32_t parameterPort (int parameterIndex) noexcept
{
    return firstParameter + static_cast<uint32_t> (parameterIndex);
}

inline constexpr bool isParameterPort (uint32_t port) noexcept
{
    return port >= firstParameter && port < firstParameter + vesk::params::count;
}

// The gain reduction port's range: more than the engine ever reduces.
inline constexpr float gainReductionMaxDb = 40.0f;
}
