#pragma once
#include "ClapAbi.h"
#include "ClapParameters.h"
#include "VeskProcessor.h"
#include <array>
#include <memory>

class ClapGui;

// One CLAP plug-in instance: Vesk's processor behind the CLAP calls, each on the thread CLAP
// names for it. The JUCE runtime and a message thread (for the glue's timer and the
// parameters' listeners) live as long as any instance does.
class ClapInstance
{
public:
    ClapInstance (const clap_host& host, const clap_plugin& callTable);
    ~ClapInstance();

    const clap_plugin* handle() const noexcept { return &plugin; }
    static ClapInstance& of (const clap_plugin* handle) noexcept { return *static_cast<ClapInstance*> (handle->plugin_data); }

    // Main thread.
    bool init();
    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate() noexcept;
    bool save (const clap_ostream& stream);
    bool load (const clap_istream& stream);

    // Audio thread (flush: also the main thread while not active).
    void reset() noexcept;
    clap_process_status process (const clap_process& block) noexcept;
    void flush (const clap_input_events* in, const clap_output_events* out) noexcept;

    // The ports: one main input and one main output, stereo unless mono was selected.
    static constexpr clap_id stereoConfig = 0, monoConfig = 1;
    bool portInfo (uint32_t index, bool isInput, clap_audio_port_info& out) const;
    bool portConfig (uint32_t index, clap_audio_ports_config& out) const;
    bool selectPortConfig (clap_id config);

    ClapParameters& parameters() noexcept { return *clapParameters; }

    // The faceplate, embedded in a window of the host's: X11 on Linux, where the host must
    // offer a timer for JUCE's messages, Win32 on Windows (main thread). Null while there is none.
#if JUCE_WINDOWS
    static constexpr const char* guiApi = CLAP_WINDOW_API_WIN32;
#else
    static constexpr const char* guiApi = CLAP_WINDOW_API_X11;
#endif
    static bool guiSupported (const char* api, bool floating) noexcept;
    bool createGui (const char* api, bool floating);
    void destroyGui();
    ClapGui* gui() noexcept { return faceplate.get(); }

    // Checks of the thread each call comes on, where the host can tell (clap.thread-check):
    // in debug and instrumented builds only (VESK_CLAP_THREAD_CHECKS), where a call on the
    // wrong thread stops the program.
    void onMainThread() const noexcept;
    void onAudioThread() const noexcept;

private:
    void render (uint32_t start, uint32_t length) noexcept;

    struct Runtime;
    std::unique_ptr<Runtime> runtime;   // first: outlives everything below

    clap_plugin plugin;
    const clap_host& host;
    const clap_host_params* hostParams = nullptr;
    const clap_host_thread_check* hostThreads = nullptr;
    int channels = 2;
    int blockLength = 0;   // what the processor was prepared for; longer host blocks are split
    bool active = false;

    std::unique_ptr<VeskProcessor> vesk;
    std::unique_ptr<ClapParameters> clapParameters;
    std::unique_ptr<ClapGui> faceplate;
    std::array<float*, 2> outputs {};
    int outputChannels = 0;
    juce::AudioBuffer<float> view;   // refers to the host's output buffers, never owns samples
    juce::MidiBuffer noMidi;
};
