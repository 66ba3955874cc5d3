// The JUCE runtime's message thread needs the X11 declarations of the window system (Linux).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ClapInstance.h"
#include "ClapGui.h"   // also JUCE's message thread
#include "StateChunk.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// JUCE's runtime, shared by all instances in the process. On Linux a thread of ours runs its
// message loop; on Windows the host's main thread, which creates the first instance, is JUCE's
// message thread, and the host's message loop dispatches JUCE's messages.
struct ClapInstance::Runtime
{
    juce::ScopedJuceInitialiser_GUI juce;
#if JUCE_LINUX
    juce::SharedResourcePointer<vesk::compat::pluginClient::MessageThread> messageThread;
#endif
};

namespace
{
// A saved state is a few kilobytes; a stream that goes on far beyond is not one of ours.
constexpr size_t largestState = 1 << 24;
constexpr uint32_t largestBlock = 1 << 16;

#if VESK_CLAP_THREAD_CHECKS
[[noreturn]] void wrongThread (const char* expected) noexcept
{
    std::fprintf (stderr, "Vesk.clap: a call for the %s thread came on another thread\n", expected);
    std::abort();
}
#endif
} // namespace

void ClapInstance::onMainThread() const noexcept
{
#if VESK_CLAP_THREAD_CHECKS
    if (hostThreads != nullptr && ! hostThreads->is_main_thread (&host))
        wrongThread ("main");
#endif
}

void ClapInstance::onAudioThread() const noexcept
{
#if VESK_CLAP_THREAD_CHECKS
    if (hostThreads != nullptr && ! hostThreads->is_audio_thread (&host))
        wrongThread ("audio");
#endif
}

ClapInstance::ClapInstance (const clap_host& hostIn, const clap_plugin& callTable)
    : plugin (callTable), host (hostIn)
{
    plugin.plugin_data = this;
}

ClapInstance::~ClapInstance()
{
    if (runtime == nullptr)
        return;
    onMainThread();
    destroyGui();   // a host should have, but may not
    // The host destroys us on its main thread while our message thread may be inside one of
    // this processor's timers: hold that thread between two messages until the processor is
    // gone. The processor's own teardown joins the glue's worker; the listeners go first.
    const juce::MessageManagerLock messageThreadHeld;
    clapParameters.reset();
    vesk.reset();
}

bool ClapInstance::init()
{
    if (host.get_extension != nullptr)
        hostThreads = static_cast<const clap_host_thread_check*> (host.get_extension (&host, CLAP_EXT_THREAD_CHECK));
    if (hostThreads != nullptr && (hostThreads->is_main_thread == nullptr || hostThreads->is_audio_thread == nullptr))
        hostThreads = nullptr;
    onMainThread();
    try
    {
        runtime = std::make_unique<Runtime>();
        vesk = std::make_unique<VeskProcessor>();
        clapParameters = std::make_unique<ClapParameters> (*vesk, vesk->valueTree);
    }
    catch (...)
    {
        return false;
    }
    if (host.get_extension != nullptr)
        hostParams = static_cast<const clap_host_params*> (host.get_extension (&host, CLAP_EXT_PARAMS));
    // Without the host's flush request, changes made here reach it with the next process call.
    if (hostParams != nullptr && hostParams->request_flush != nullptr)
        clapParameters->requestFlush = [this] { hostParams->request_flush (&host); };
    return true;
}

bool ClapInstance::activate (double sampleRate, uint32_t maxFrames)
{
    onMainThread();
    if (! (sampleRate >= 1000.0 && sampleRate <= 1.0e6))
        return false;
    blockLength = (int) std::clamp<uint32_t> (maxFrames, 1, largestBlock);
    vesk->setRateAndBufferSizeDetails (sampleRate, blockLength);
    vesk->prepareToPlay (sampleRate, blockLength);
    // Every activation starts from silence.
    vesk->reset();
    active = true;
    return true;
}

void ClapInstance::deactivate() noexcept
{
    onMainThread();
    active = false;
}

void ClapInstance::reset() noexcept
{
    onAudioThread();
    vesk->reset();
}

clap_process_status ClapInstance::process (const clap_process& block) noexcept
{
    onAudioThread();
    const uint32_t frames = block.frames_count;

    // The engine works in place on the outputs; a host may pass the same buffers for both.
    outputChannels = 0;
    if (block.audio_outputs_count >= 1 && block.audio_outputs != nullptr && block.audio_outputs[0].data32 != nullptr)
    {
        auto& out = block.audio_outputs[0];
        out.constant_mask = 0;   // no channel is left constant
        const clap_audio_buffer* in = block.audio_inputs_count >= 1 && block.audio_inputs != nullptr
                                              && block.audio_inputs[0].data32 != nullptr && block.audio_inputs[0].channel_count > 0
                                          ? block.audio_inputs
                                          : nullptr;
        const int wanted = (int) std::min<uint32_t> (out.channel_count, 2);
        for (int c = 0; c < wanted && out.data32[c] != nullptr; ++c)
        {
            outputs[(size_t) c] = out.data32[c];
            outputChannels = c + 1;
            // A mono input feeds both sides of a stereo output; no input is silence.
            const float* source = in != nullptr ? in->data32[std::min<uint32_t> ((uint32_t) c, in->channel_count - 1)] : nullptr;
            if (source == nullptr)
                std::memset (outputs[(size_t) c], 0, frames * sizeof (float));
            else if (source != outputs[(size_t) c])
                std::memmove (outputs[(size_t) c], source, frames * sizeof (float));
        }
    }

    // The host's changes take effect at their own sample: the block is run in pieces between them.
    const auto* in = block.in_events;
    const uint32_t eventCount = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0;
    uint32_t next = 0;
    for (uint32_t done = 0; done < frames;)
    {
        uint32_t until = frames;
        for (; next < eventCount; ++next)
        {
            const auto* event = in->get (in, next);
            if (event == nullptr)
                continue;
            if (event->time > done)
            {
                until = std::min (frames, event->time);
                break;
            }
            clapParameters->takeEvent (*event);
        }
        render (done, until - done);
        done = until;
    }
    for (; next < eventCount; ++next)
        if (const auto* event = in->get (in, next))
            clapParameters->takeEvent (*event);

    clapParameters->sendWaitingChanges (block.out_events);
    return CLAP_PROCESS_CONTINUE;
}

void ClapInstance::render (uint32_t start, uint32_t length) noexcept
{
    if (outputChannels == 0 || blockLength < 1)
        return;
    for (uint32_t done = 0; done < length;)
    {
        const auto piece = std::min (length - done, (uint32_t) blockLength);
        view.setDataToReferTo (outputs.data(), outputChannels, (int) (start + done), (int) piece);
        vesk->processBlock (view, noMidi);
        done += piece;
    }
}

void ClapInstance::flush (const clap_input_events* in, const clap_output_events* out) noexcept
{
    if (active)
        onAudioThread();
    else
        onMainThread();
    if (in != nullptr && in->size != nullptr && in->get != nullptr)
        for (uint32_t i = 0, n = in->size (in); i < n; ++i)
            if (const auto* event = in->get (in, i))
                clapParameters->takeEvent (*event);
    clapParameters->sendWaitingChanges (out);
}

bool ClapInstance::save (const clap_ostream& stream)
{
    onMainThread();
    if (stream.write == nullptr)
        return false;
    {
        // The host's latest values may not have been announced yet, and the saved tree only
        // hears of them then: announce them now, between two of the message thread's messages.
        const juce::MessageManagerLock messageThreadHeld;
        clapParameters->announceHostChanges();
    }
    juce::MemoryBlock chunk;
    vesk->getStateInformation (chunk);
    auto* bytes = static_cast<const char*> (chunk.getData());
    for (uint64_t left = chunk.getSize(); left > 0;)
    {
        const auto written = stream.write (&stream, bytes, left);
        if (written <= 0 || (uint64_t) written > left)
            return false;
        bytes += written;
        left -= (uint64_t) written;
    }
    return true;
}

bool ClapInstance::load (const clap_istream& stream)
{
    onMainThread();
    if (stream.read == nullptr)
        return false;
    juce::MemoryBlock chunk;
    char buffer[4096];
    for (;;)
    {
        const auto got = stream.read (&stream, buffer, sizeof (buffer));
        if (got < 0 || (uint64_t) got > sizeof (buffer) || chunk.getSize() + (size_t) got > largestState)
            return false;
        if (got == 0)
            break;
        chunk.append (buffer, (size_t) got);
    }
    {
        // The same chunk as the VST3's and the LV2's: anything else is refused and changes nothing.
        const ClapParameters::Silenced restoring (*clapParameters);
        if (! vesk::state::restore (vesk->valueTree, vesk->engine, chunk.getData(), (int) chunk.getSize()))
            return false;
    }
    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES);
    return true;
}

bool ClapInstance::portInfo (uint32_t index, bool isInput, clap_audio_port_info& out) const
{
    const auto* bus = vesk->getBus (isInput, 0);
    if (index != 0 || bus == nullptr)
        return false;
    out = {};
    out.id = 0;
    bus->getName().copyToUTF8 (out.name, CLAP_NAME_SIZE);
    out.flags = CLAP_AUDIO_PORT_IS_MAIN;
    out.channel_count = (uint32_t) channels;
    out.port_type = channels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
    out.in_place_pair = 0;
    return true;
}

bool ClapInstance::portConfig (uint32_t index, clap_audio_ports_config& out) const
{
    if (index != stereoConfig && index != monoConfig)
        return false;
    const bool mono = index == monoConfig;
    out = {};
    out.id = index;
    std::strncpy (out.name, mono ? "Mono" : "Stéréo", CLAP_NAME_SIZE - 1);
    out.input_port_count = out.output_port_count = 1;
    out.has_main_input = out.has_main_output = true;
    out.main_input_channel_count = out.main_output_channel_count = mono ? 1 : 2;
    out.main_input_port_type = out.main_output_port_type = mono ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
    return true;
}

bool ClapInstance::selectPortConfig (clap_id config)
{
    onMainThread();
    if (active || (config != stereoConfig && config != monoConfig))
        return false;
    const auto set = config == monoConfig ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! vesk->setBusesLayout (layout))
        return false;
    channels = set.size();
    return true;
}

bool ClapInstance::guiSupported (const char* api, bool floating) noexcept
{
    return api != nullptr && std::strcmp (api, guiApi) == 0 && ! floating;
}

bool ClapInstance::createGui (const char* api, bool floating)
{
    onMainThread();
    if (! guiSupported (api, floating) || faceplate != nullptr)
        return false;
#if JUCE_LINUX
    if (host.get_extension == nullptr)
        return false;
    const auto* timers = static_cast<const clap_host_timer_support*> (host.get_extension (&host, CLAP_EXT_TIMER_SUPPORT));
    if (timers == nullptr || timers->register_timer == nullptr || timers->unregister_timer == nullptr)
        return false;
    // The host's main thread takes JUCE's messages over before the faceplate is built.
    const juce::SharedResourcePointer<vesk::compat::pluginClient::HostDrivenEventLoop> eventLoop;
#else
    const clap_host_timer_support* const timers = nullptr;
#endif
    faceplate = std::make_unique<ClapGui> (*vesk, host, timers);
    if (! faceplate->valid())
        faceplate.reset();
    return faceplate != nullptr;
}

void ClapInstance::destroyGui()
{
    onMainThread();
    if (faceplate == nullptr)
        return;
#if JUCE_LINUX
    // JUCE's messages stay on this thread until the faceplate is gone.
    const juce::SharedResourcePointer<vesk::compat::pluginClient::HostDrivenEventLoop> eventLoop;
#endif
    faceplate.reset();
}
