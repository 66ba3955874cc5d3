#pragma once
#include "Lv2Ports.h"
#include "PortParameters.h"
#include "StateChunk.h"
#include "VeskProcessor.h"
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <array>
#include <atomic>
#include <memory>

// One LV2 plug-in instance: Vesk's processor behind plain LV2 ports. The JUCE runtime and a
// message thread (for the glue's timer and the parameters' listeners) live as long as any
// instance does.
class Lv2Instance
{
public:
    Lv2Instance (double sampleRate, const LV2_URID_Map& map, int maxBlockLength);
    ~Lv2Instance();

    void connect (uint32_t port, void* data) noexcept;
    void activate();
    void run (uint32_t samples) noexcept;

    // What the control ports do not hold: the auto gain's learned correction.
    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    VeskProcessor& processor() noexcept { return *vesk; }

    // The faceplate's window, the plug-in's only way to move the host's control ports, opens
    // or closes (the host's UI thread).
    void setWindowOpen (bool open) noexcept { windowOpen.store (open); }
    PortParameters& ports() noexcept { return *portParameters; }

private:
    struct Runtime;
    std::unique_ptr<Runtime> runtime;   // first: outlives everything below

    const double sampleRate;
    const int blockLength;   // what the processor was prepared for; longer host blocks are split
    LV2_URID_Map map;
    LV2_URID autoGainKey, atomDouble;

    std::unique_ptr<VeskProcessor> vesk;
    std::unique_ptr<PortParameters> portParameters;
    juce::AudioBuffer<float> view;   // refers to the host's output buffers, never owns samples
    juce::MidiBuffer noMidi;

    std::array<const float*, 2> inputs {};
    std::array<float*, 2> outputs {};
    std::array<const float*, vesk::params::count> controls {};
    std::atomic<bool> windowOpen { false };
    const float* enabledPort = nullptr;
    float* latencyPort = nullptr;
    float* gainReductionPort = nullptr;
};
