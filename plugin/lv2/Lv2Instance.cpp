// The JUCE runtime's message thread needs the X11 declarations of the window system.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "Lv2Instance.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_LinuxMessageThread.h>
#include "JuceCompat.h"
#include <lv2/atom/atom.h>
#include <algorithm>
#include <cmath>
#include <cstring>

// JUCE's runtime, and a thread that runs its message loop while no editor is open (an open
// editor hands the loop to the host's UI thread). Shared by all instances in the process.
struct Lv2Instance::Runtime
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::SharedResourcePointer<vesk::compat::pluginClient::MessageThread> messageThread;
};

Lv2Instance::Lv2Instance (double rate, const LV2_URID_Map& urids, int maxBlockLength)
    : runtime (std::make_unique<Runtime>()),
      sampleRate (rate),
      blockLength (maxBlockLength),
      map (urids),
      autoGainKey (map.map (map.handle, vesk::lv2::autoGainStateKey)),
      atomDouble (map.map (map.handle, LV2_ATOM__Double))
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    vesk = std::make_unique<VeskProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    portParameters = std::make_unique<PortParameters> (vesk->valueTree);
    // The glue's settings must reach the host's ports, which only the open faceplate can
    // write: with the window closed, the glue waits for it rather than play settings the
    // host would neither show nor save.
    vesk->glue.hostHearsSettings = [this] { return windowOpen.load(); };

    vesk->setRateAndBufferSizeDetails (sampleRate, blockLength);
    vesk->prepareToPlay (sampleRate, blockLength);
}

Lv2Instance::~Lv2Instance()
{
    // The host frees us on a thread of its own while our message thread may be inside one of
    // this processor's timers (the ports' announcements, the value tree's flush): hold that
    // thread between two messages until the processor is gone. The processor's own teardown
    // joins the glue's worker; the listeners go first.
    const juce::MessageManagerLock messageThreadHeld;
    portParameters.reset();
    vesk.reset();
}

void Lv2Instance::connect (uint32_t port, void* data) noexcept
{
    using namespace vesk::lv2;
    switch (port)
    {
        case inputLeft:     inputs[0] = static_cast<const float*> (data); return;
        case inputRight:    inputs[1] = static_cast<const float*> (data); return;
        case outputLeft:    outputs[0] = static_cast<float*> (data); return;
        case outputRight:   outputs[1] = static_cast<float*> (data); return;
        case enabled:       enabledPort = static_cast<const float*> (data); return;
        case freeWheeling:  return;   // offline rendering sounds exactly like playback
        case latency:       latencyPort = static_cast<float*> (data); return;
        case gainReduction: gainReductionPort = static_cast<float*> (data); return;
        default:
            if (isParameterPort (port))
                controls[port - firstParameter] = static_cast<const float*> (data);
            return;
    }
}

void Lv2Instance::activate()
{
    // A host activates after instantiation and again after deactivating: start from silence.
    vesk->prepareToPlay (sampleRate, blockLength);
    vesk->reset();
}

void Lv2Instance::run (uint32_t samples) noexcept
{
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i] != nullptr)
            portParameters->takePortValue ((int) i, *controls[i]);

    // The host's bypass keeps the engine running towards its delayed dry path, as in the
    // VST3: no click, the same latency, and the input exactly once the crossfade is done.
    const bool bypassed = enabledPort != nullptr && ! (*enabledPort >= 0.5f || std::isnan (*enabledPort));

    if (outputs[0] != nullptr && outputs[1] != nullptr && inputs[0] != nullptr && inputs[1] != nullptr)
    {
        // The engine works in place on the outputs; a host may pass the same buffers for both.
        for (size_t c = 0; c < 2; ++c)
            if (outputs[c] != inputs[c])
                std::memmove (outputs[c], inputs[c], samples * sizeof (float));

        for (uint32_t done = 0; done < samples;)
        {
            const auto length = std::min<uint32_t> (samples - done, (uint32_t) blockLength);
            view.setDataToReferTo (outputs.data(), 2, (int) done, (int) length);
            if (bypassed)
                vesk->processBlockBypassed (view, noMidi);
            else
                vesk->processBlock (view, noMidi);
            done += length;
        }
    }

    if (latencyPort != nullptr)
        *latencyPort = (float) VeskProcessor::kLatencySamples;
    if (gainReductionPort != nullptr)
        *gainReductionPort = juce::jlimit (0.0f, vesk::lv2::gainReductionMaxDb, vesk->engine.grDb.load (std::memory_order_relaxed));
}

LV2_State_Status Lv2Instance::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    const double db = vesk->engine.autoGainDb.load();
    return store (handle, autoGainKey, &db, sizeof (db), atomDouble, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Instance::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const void* value = retrieve (handle, autoGainKey, &size, &type, &flags);
    // A preset holds no correction: the one learned so far stays. A damaged one is ignored.
    if (value == nullptr || type != atomDouble || size != sizeof (double))
        return LV2_STATE_SUCCESS;
    double db;
    std::memcpy (&db, value, sizeof (db));
    if (std::isfinite (db))
        vesk->engine.requestAutoGainRestore ((float) juce::jlimit (-vesk::state::kAutoGainLimitDb, vesk::state::kAutoGainLimitDb, db));
    return LV2_STATE_SUCCESS;
}
