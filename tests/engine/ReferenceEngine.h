#pragma once
#include "ParameterSnapshot.h"
#include <memory>

// The straightforward engine the fast one is compared with. It runs in this process, or, in
// a build run under emulation, in a native process reached through two pipes: the reference
// is most of the comparison's work, and its output depends on the machine only through the
// rounding of double-precision library calls, far below the comparison's tolerance.
class ReferenceEngine
{
public:
    struct Meters
    {
        float grDb = 0, inputDb = 0, outputDb = 0, autoGainDb = 0;
        bool autoGainListening = false;
    };

    virtual ~ReferenceEngine() = default;
    virtual void prepare(double sampleRate) = 0;
    // Processes in place, as the engine does, and leaves the published values in meters.
    virtual void process(float* const* channels, int numChannels, int numSamples, const ParameterSnapshot& snapshot) = 0;

    Meters meters;

    // Remote when VESK_ORACLE_REQUESTS and VESK_ORACLE_REPLIES name the pipes of a
    // vesk-oracle-reference process (tests/arm64); in this process otherwise.
    static std::unique_ptr<ReferenceEngine> make();
};
