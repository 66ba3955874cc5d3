#pragma once
#include "ClapAbi.h"
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A small CLAP host for the tests: it loads the built Vesk.clap with dlopen and walks it as
// hosts do (entry, factory, plug-in, activation, processing), sends parameter events at any
// sample of a block, records what the plug-in sends back, and saves and loads its state
// through streams that deliver a few bytes at a time. It tells the plug-in which thread is
// which (clap.thread-check): the thread that made the plug-in is the main thread, except
// inside a process call or an active flush; any other thread is an audio thread.
namespace claptest
{
// The platform's shared-library calls (dlopen and dlsym, LoadLibrary and GetProcAddress).
void* loadLibrary (const char* path);
void* librarySymbol (void* library, const char* name);
void unloadLibrary (void* library);

class Module
{
public:
    // Left loaded at the end, as most hosts leave a module, or unloaded (dlclose).
    explicit Module (const char* path, bool unloadAtEnd = false);
    ~Module();
    static bool loaded (const char* path);   // already in the process (dlopen's RTLD_NOLOAD)
    Module (const Module&) = delete;
    Module& operator= (const Module&) = delete;

    const clap_plugin_entry* entry() const { return clapEntry; }
    const clap_plugin_factory* factory() const { return pluginFactory; }

private:
    void* library = nullptr;
    bool unloads;
    const clap_plugin_entry* clapEntry = nullptr;
    const clap_plugin_factory* pluginFactory = nullptr;
};

#ifdef VESK_CLAP_FILE
// The built Vesk.clap (the path the test's build gives it), loaded once for the whole program
// as a host keeps a module loaded while it has plug-ins from it.
inline Module& builtVesk()
{
    static Module loaded (VESK_CLAP_FILE);
    return loaded;
}
#endif

// A parameter change at a sample of the whole signal.
struct Change
{
    uint32_t sample;
    clap_id id;
    double value;
};

// One event the plug-in sent to the host.
struct Sent
{
    uint16_t type;
    clap_id id;
    double value;
};

// What a plug-in left with the host's main loop: its timers, and the host extensions it asked
// for. It outlives the plug-in, for the checks after it has gone.
struct MainLoop
{
    std::vector<uint32_t> timerPeriods;   // by timer ID; 0 once unregistered
    std::vector<std::string> extensionsAsked;

    size_t timersRegistered() const;
    bool asked (const char* extension) const;
};

class Plugin
{
public:
    // Created and initialised. The host offers its params extension, and for a faceplate its
    // main-thread timers and its window's resizing, unless told otherwise.
    explicit Plugin (const Module& module, bool offerParams = true, bool offerTimers = true);
    ~Plugin();
    Plugin (const Plugin&) = delete;
    Plugin& operator= (const Plugin&) = delete;

    bool valid() const { return plugin != nullptr; }
    const clap_plugin* get() const { return plugin; }

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }
    const clap_plugin_params& params() const { return *paramsExtension; }

    bool activate (double sampleRate, uint32_t maxFrames);   // and starts processing
    void deactivate();

    double value (clap_id id) const;
    std::vector<double> values() const;   // all nineteen, by ID
    std::string text (clap_id id, double value) const;

    // Processes the channels in place, in blocks of the given lengths (cycled), with each
    // change sent in the block that holds its sample, at its offset there.
    void process (std::vector<std::vector<float>>& channels, const std::vector<int>& blockLengths,
                  const std::vector<Change>& changes = {});
    // One process call on the given buffers (no allocation: for the real-time tests).
    clap_process_status processBlock (float** inputs, float** outputs, uint32_t channels, uint32_t frames,
                                      const clap_event_param_value* events, uint32_t eventCount);
    void flush (const std::vector<Change>& changes);

    std::vector<uint8_t> saveState() const;
    // Delivered in pieces of pieceSize bytes; a stream that fails after failAfter bytes.
    bool loadState (const std::vector<uint8_t>& chunk, size_t pieceSize = 7, size_t failAfter = SIZE_MAX);

    // What the plug-in sent and asked for.
    std::vector<Sent> takeSent();
    int rescans() const { return rescanCount.load(); }
    int flushRequests() const { return flushRequestCount.load(); }
    size_t timers() const { return loop->timerPeriods.size(); }   // ever registered
    std::shared_ptr<const MainLoop> mainLoop() const { return loop; }
    std::pair<uint32_t, uint32_t> lastResizeRequest() const { return resizeRequest; }

    // Runs the host's main loop for a while: every registered timer, at its period.
    void runTimers (int milliseconds);

    static clap_event_param_value event (uint32_t time, clap_id id, double value);

private:
    static const void* hostExtension (const clap_host*, const char*);

    clap_host host {};
    clap_host_params hostParams {};
    clap_host_timer_support hostTimers {};
    clap_host_gui hostGui {};
    clap_host_thread_check hostThreads {};
    std::thread::id mainThread = std::this_thread::get_id();
    bool offersParams, offersTimers;
    std::shared_ptr<MainLoop> loop = std::make_shared<MainLoop>();
    std::pair<uint32_t, uint32_t> resizeRequest {};
    const clap_plugin* plugin = nullptr;
    const clap_plugin_params* paramsExtension = nullptr;
    bool active = false;
    std::atomic<int> rescanCount { 0 }, flushRequestCount { 0 };

    // The plug-in's output events, in a list of fixed size.
    std::array<Sent, 1024> sent {};
    size_t sentCount = 0;
};
}
