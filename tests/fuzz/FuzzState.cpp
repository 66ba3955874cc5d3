// libFuzzer target: arbitrary bytes as a saved state. Whatever arrives, the processor must
// not crash, and every parameter must stay a finite value inside its range.
#include "VeskProcessor.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Created once and left for the process's end: JUCE's shutdown must not race the
    // C++ exit handlers in a fuzzing run.
    static auto* juceRuntime = new juce::ScopedJuceInitialiser_GUI();
    static auto& processor = *new VeskProcessor();
    juce::ignoreUnused (juceRuntime);

    processor.setStateInformation (data, static_cast<int> (size));
    for (auto* p : processor.getParameters())
    {
        const float v = p->getValue();
        if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
            std::abort();
    }
    const float agc = processor.engine.autoGainDb.load();
    if (! std::isfinite (agc) || std::abs (agc) > 24.0f)
        std::abort();

    // The chunk we write back must restore to the same parameters, and from then on the
    // save / restore round trip must be stable byte for byte.
    std::vector<float> before;
    for (auto* p : processor.getParameters())
        before.push_back (p->getValue());
    juce::MemoryBlock saved, again;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    for (size_t i = 0; i < before.size(); ++i)
        if (processor.getParameters()[static_cast<int> (i)]->getValue() != before[i])
            std::abort();
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    processor.getStateInformation (again);
    if (saved != again)
    {
        std::fprintf (stderr, "saved:\n%s\nagain:\n%s\n", (const char*) saved.getData() + 8, (const char*) again.getData() + 8);
        std::abort();
    }
    return 0;
}
