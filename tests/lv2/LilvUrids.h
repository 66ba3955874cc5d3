#pragma once
#include <lv2/urid/urid.h>
#include <deque>
#include <string>

namespace lv2test
{
// The URI ↔ number map a host gives an LV2 plug-in, and that lilv needs for states.
class LilvUrids
{
public:
    LV2_URID_Map* map() { return &mapFeature; }
    LV2_URID_Unmap* unmap() { return &unmapFeature; }

    LV2_URID uri (const std::string& text)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == text)
                return static_cast<LV2_URID> (i + 1);
        uris.push_back (text);
        return static_cast<LV2_URID> (uris.size());
    }

private:
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* text)
    {
        return static_cast<LilvUrids*> (handle)->uri (text);
    }
    static const char* unmapUrid (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        const auto& uris = static_cast<LilvUrids*> (handle)->uris;
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    std::deque<std::string> uris;   // a deque keeps the strings where they are as it grows
    LV2_URID_Map mapFeature { this, mapUri };
    LV2_URID_Unmap unmapFeature { this, unmapUrid };
};
}
