#pragma once
#include <cstdint>

// The raw parameter values of one block, as the processor reads them from the host's
// parameters. Ranges and defaults for bad values are applied by the engine, not here.
struct ParameterSnapshot
{
    int32_t model = 0;        // 0..2 (I, II, III)
    float compress = 3.0f;    // 0..10
    float makeup = 0.0f;      // dB, -12..+24
    int32_t timing = 1;       // 0..5 presets 1..6, 6 = VAR
    float attack = 10.0f;     // ms, VAR only
    float recovery = 0.4f;    // s, VAR only
    int32_t ratio = 0;        // 0 VARI, 1 2:1, 2 4:1, 3 8:1, 4 LIMIT
    bool density = false;
    bool xfmr = false;
    float punch = 0.0f;       // 0..100 %
    float drive = 3.0f;       // 0..10
    float tone = 0.0f;        // -5..+5
    int32_t schpf = 0;        // 0 off, 1..6 = 40, 60, 90, 120, 150, 220 Hz
    float mix = 100.0f;       // 0..100 %
    bool dual = false;        // DUAL MONO
    float cal = -18.0f;       // dBFS, -24..-6
    bool agc = false;
    bool active = true;       // IN (bypass off)
};
