#pragma once
#include <cmath>

namespace corvale::autoreglage
{
// The glue hears what the engine hears: a NaN or infinite sample counts as silence.
inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
} // namespace corvale::autoreglage
