// libFuzzer target: arbitrary bytes as a saved state. Whatever arrives, the processor must
// not crash, and every parameter must stay a finite value inside its range.
#include "VeskProcessor.h"
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static juce::ScopedJuceInitialiser_GUI juceRuntime;
    static VeskProcessor processor;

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

    // The chunk we write back must restore to the same parameters.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    juce::MemoryBlock again;
    processor.getStateInformation (again);
    if (saved != again)
        std::abort();
    return 0;
}
