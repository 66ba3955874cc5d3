#pragma once
#include <lv2/core/lv2.h>
#include <cstring>

namespace vesk::lv2
{
// The data of the host feature with this URI, or null when the host does not offer it.
inline const void* featureData (const LV2_Feature* const* features, const char* uri) noexcept
{
    for (auto* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}
}
