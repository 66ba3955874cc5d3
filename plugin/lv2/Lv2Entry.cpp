// The LV2 entry points: the plug-in's descriptor and its state interface. Nothing is required
// of the host: its URID map is used when offered (a host without one has no state to save
// either), and so is the block length it offers through options.
#include "Lv2Features.h"
#include "Lv2Instance.h"
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <cstring>
#include <iterator>

namespace
{
using vesk::lv2::featureData;

// The longest block the host says it will pass, if it says; blocks are split into pieces of
// at most this length, so a wrong answer costs nothing but a split.
int maxBlockLengthOffered (const LV2_Feature* const* features, const LV2_URID_Map& map)
{
    constexpr int fallback = 4096, largest = 1 << 16;
    const auto* options = static_cast<const LV2_Options_Option*> (featureData (features, LV2_OPTIONS__options));
    if (options == nullptr)
        return fallback;
    const auto maxKey = map.map (map.handle, LV2_BUF_SIZE__maxBlockLength);
    const auto intType = map.map (map.handle, LV2_ATOM__Int);
    for (auto* o = options; o->key != 0 || o->value != nullptr; ++o)
        if (o->key == maxKey && o->type == intType && o->size == sizeof (int32_t) && o->value != nullptr)
        {
            const auto value = *static_cast<const int32_t*> (o->value);
            return value >= 1 ? std::min (value, largest) : fallback;
        }
    return fallback;
}

Lv2Instance& instance (LV2_Handle handle) { return *static_cast<Lv2Instance*> (handle); }

// For hosts that offer no map (lilv's lv2apply): numbers for the few URIs the plug-in uses.
LV2_URID privateMap (LV2_URID_Map_Handle, const char* uri)
{
    static const char* const known[] = { vesk::lv2::autoGainStateKey, LV2_ATOM__Double, LV2_ATOM__Int,
                                         LV2_BUF_SIZE__maxBlockLength };
    for (size_t i = 0; i < std::size (known); ++i)
        if (std::strcmp (uri, known[i]) == 0)
            return (LV2_URID) (i + 1);
    return 0;
}
const LV2_URID_Map fallbackMap { nullptr, privateMap };

LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
    const auto* hostMap = static_cast<const LV2_URID_Map*> (featureData (features, LV2_URID__map));
    const auto* map = hostMap != nullptr ? hostMap : &fallbackMap;
    if (! (rate >= 1000.0 && rate <= 1.0e6))
        return nullptr;
    try
    {
        return new Lv2Instance (rate, *map, maxBlockLengthOffered (features, *map));
    }
    catch (...)
    {
        return nullptr;
    }
}

LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                            const LV2_Feature* const*)
{
    return instance (handle).save (store, state);
}

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                               uint32_t, const LV2_Feature* const*)
{
    return instance (handle).restore (retrieve, state);
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state { saveState, restoreState };
    return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
}

const LV2_Descriptor descriptor {
    vesk::lv2::pluginUri,
    instantiate,
    [] (LV2_Handle h, uint32_t port, void* data) { instance (h).connect (port, data); },
    [] (LV2_Handle h) { instance (h).activate(); },
    [] (LV2_Handle h, uint32_t samples) { instance (h).run (samples); },
    [] (LV2_Handle) {},
    [] (LV2_Handle h) { delete &instance (h); },
    extensionData
};
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
