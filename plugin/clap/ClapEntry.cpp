// The faceplate's declarations need the X11 declarations of the window system (Linux).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
// The CLAP entry point: the module's one plug-in, its factory and the extensions it offers,
// each call handed to the instance. Nothing is required of the host beyond its own
// description; its params extension is used when offered.
#include "ClapGui.h"
#include "ClapInstance.h"
#include <cstring>

namespace
{
// Hosts walk this list up to the null pointer, so new entries go before it.
constexpr const char* features[] = { "audio-effect", "compressor", "stereo", "mono", nullptr };

// Filled by position, in the member order of clap_plugin_descriptor. The factory hands out this
// object's address, and create compares the requested id with the one given here.
const clap_plugin_descriptor descriptor {
    CLAP_VERSION,
    "audio.corvale.vesk",
    "Vesk",
    "Corvale",
    "https://corvale.audio",
    "",
    "",
    VESK_VERSION,
    "Variable-mu valve compressor",
    features
};

// The reference must denote the heap object that create made, because destroy deletes through its
// address.
ClapInstance& instance (const clap_plugin* p) { return ClapInstance::of (p); }

// The lambdas capture nothing, which is what lets them convert to plain function pointers. Null
// output pointers are answered with false before they are dereferenced, since the instance's
// methods are handed references.
const clap_plugin_params params {
    [] (const clap_plugin*) -> uint32_t { return vesk::params::count; },
    [] (const clap_plugin* p, uint32_t index, clap_param_info* info)
    { return info != nullptr && instance (p).parameters().info (index, *info); },
    [] (const clap_plugin* p, clap_id id, double* value) { return value != nullptr && instance (p).parameters().value (id, *value); },
    [] (const clap_plugin* p, clap_id id, double value, char* text, uint32_t capacity)
    { return instance (p).parameters().valueToText (id, value, text, capacity); },
    [] (const clap_plugin* p, clap_id id, const char* text, double* value)
    { return value != nullptr && instance (p).parameters().textToValue (id, text, *value); },
    [] (const clap_plugin* p, const clap_input_events* in, const clap_output_events* out) { instance (p).flush (in, out); }
};

const clap_plugin_state state {
    [] (const clap_plugin* p, const clap_ostream* stream) { return stream != nullptr && instance (p).save (*stream); },
    [] (const clap_plugin* p, const clap_istream* stream) { return stream != nullptr && instance (p).load (*stream); }
};

// One port each way in either configuration: a change of configuration can alter what portInfo
// reports, but not the number of ports.
const clap_plugin_audio_ports audioPorts {
    [] (const clap_plugin*, bool) -> uint32_t { return 1; },
    [] (const clap_plugin* p, uint32_t index, bool isInput, clap_audio_port_info* info)
    { return info != nullptr && instance (p).portInfo (index, isInput, *info); }
};

const clap_plugin_audio_ports_config audioPortsConfig {
    [] (const clap_plugin*) -> uint32_t { return 2; },
    [] (const clap_plugin* p, uint32_t index, clap_audio_ports_config* config)
    { return config != nullptr && instance (p).portConfig (index, *config); },
    [] (const clap_plugin* p, clap_id config) { return instance (p).selectPortConfig (config); }
};

// The dry path is delayed to match the oversampled wet path, at every rate.
const clap_plugin_latency latency { [] (const clap_plugin*) -> uint32_t { return VeskProcessor::kLatencySamples; } };
// Zero promises no sound after the input ends; the delay reported as latency is a separate matter
// that the host compensates itself.
const clap_plugin_tail tail { [] (const clap_plugin*) -> uint32_t { return 0; } };

// Offline rendering sounds exactly like playback.
const clap_plugin_render render {
    [] (const clap_plugin*) { return false; },
    [] (const clap_plugin*, clap_plugin_render_mode mode) { return mode == CLAP_RENDER_REALTIME || mode == CLAP_RENDER_OFFLINE; }
};

// The faceplate, embedded in the host's window (X11 on Linux, Win32 on Windows).
ClapGui* faceplate (const clap_plugin* p) { return instance (p).gui(); }

// The host may call these before create or after destroy, so entries that use the faceplate test
// it for null first. Entries are matched to clap_plugin_gui by position.
const clap_plugin_gui gui {
    [] (const clap_plugin*, const char* api, bool floating) { return ClapInstance::guiSupported (api, floating); },
    [] (const clap_plugin*, const char** api, bool* floating)
    {
        if (api == nullptr || floating == nullptr)
            return false;
        *api = ClapInstance::guiApi;
        *floating = false;
        return true;
    },
    [] (const clap_plugin* p, const char* api, bool floating) { return instance (p).createGui (api, floating); },
    [] (const clap_plugin* p) { instance (p).destroyGui(); },
    [] (const clap_plugin*, double) { return false; },   // the faceplate follows the display's own scale
    [] (const clap_plugin* p, uint32_t* width, uint32_t* height)
    {
        if (faceplate (p) == nullptr || width == nullptr || height == nullptr)
            return false;
        faceplate (p)->size (*width, *height);
        return true;
    },
    [] (const clap_plugin* p) { return faceplate (p) != nullptr; },
    [] (const clap_plugin* p, clap_gui_resize_hints* hints)
    {
        if (faceplate (p) == nullptr || hints == nullptr)
            return false;
        faceplate (p)->hints (*hints);
        return true;
    },
    [] (const clap_plugin* p, uint32_t* width, uint32_t* height)
    {
        if (faceplate (p) == nullptr || width == nullptr || height == nullptr)
            return false;
        // Works in place: the host's offer goes in and the fitted size comes out through the same
        // two variables.
        faceplate (p)->adjust (*width, *height);
        return true;
    },
    [] (const clap_plugin* p, uint32_t width, uint32_t height) { return faceplate (p) != nullptr && faceplate (p)->resizeForHost (width, height); },
    [] (const clap_plugin* p, const clap_window* window)
    {
        // The order matters: window is tested before its api is read, and the api is checked
        // before embedIn picks a union member. The false asks about an embedded window, not a
        // floating one.
        return faceplate (p) != nullptr && window != nullptr && ClapInstance::guiSupported (window->api, false)
            && faceplate (p)->embedIn (*window);
    },
    [] (const clap_plugin*, const clap_window*) { return false; },   // never floating
    [] (const clap_plugin*, const char*) {},
    [] (const clap_plugin* p)
    {
        if (faceplate (p) != nullptr)
            faceplate (p)->show (true);
        // show gives no result of its own, so success here means that a faceplate exists.
        return faceplate (p) != nullptr;
    },
    [] (const clap_plugin* p)
    {
        // Hiding keeps the faceplate and its timer; destroyGui is the call that ends them.
        if (faceplate (p) != nullptr)
            faceplate (p)->show (false);
        return faceplate (p) != nullptr;
    }
};

// The host's main thread gives JUCE its messages while a faceplate is open.
const clap_plugin_timer_support timerSupport {
    [] (const clap_plugin* p, clap_id)
    {
        // The timer id is ignored, as each tick does the same work. A tick arriving with no
        // faceplate does nothing.
        if (faceplate (p) != nullptr)
            faceplate (p)->onTimer();
    }
};

// The plug-in argument is unused because the tables are shared by all instances; each call finds
// its instance from the pointer it receives.
const void* extension (const clap_plugin*, const char* id)
{
    if (id == nullptr)
        return nullptr;
    // Each row must pair an id with the table of that id's type, as the host casts the untyped
    // pointer unchecked. The array is local, but the addresses in it are of static tables and
    // outlive the call.
    const std::pair<const char*, const void*> offered[] = {
        { CLAP_EXT_PARAMS, &params },
        { CLAP_EXT_STATE, &state },
        { CLAP_EXT_AUDIO_PORTS, &audioPorts },
        { CLAP_EXT_AUDIO_PORTS_CONFIG, &audioPortsConfig },
        { CLAP_EXT_LATENCY, &latency },
        { CLAP_EXT_TAIL, &tail },
        { CLAP_EXT_RENDER, &render },
        { CLAP_EXT_GUI, &gui },
        { CLAP_EXT_TIMER_SUPPORT, &timerSupport },
    };
    // Compares the text, not the addresses: the host's copy of an id lives in another module.
    for (const auto& [name, table] : offered)
        if (std::strcmp (id, name) == 0)
            return table;
    return nullptr;
}

// create passes this table to each new ClapInstance. The minimum block size is dropped in
// activate, start_processing has nothing to prepare and so always succeeds, and a null block gives
// CLAP_PROCESS_ERROR. destroy deletes the instance, so the pointer is dead afterwards.
const clap_plugin callTable {
    &descriptor,
    nullptr,
    [] (const clap_plugin* p) { return instance (p).init(); },
    [] (const clap_plugin* p) { delete &instance (p); },
    [] (const clap_plugin* p, double rate, uint32_t, uint32_t maxFrames) { return instance (p).activate (rate, maxFrames); },
    [] (const clap_plugin* p) { instance (p).deactivate(); },
    [] (const clap_plugin*) { return true; },
    [] (const clap_plugin*) {},
    [] (const clap_plugin* p) { instance (p).reset(); },
    [] (const clap_plugin* p, const clap_process* block)
    { return block != nullptr ? instance (p).process (*block) : CLAP_PROCESS_ERROR; },
    extension,
    [] (const clap_plugin*) {}
};

const clap_plugin* create (const clap_plugin_factory*, const clap_host* host, const char* id)
{
    // The null tests come first because the later ones read through both pointers. A host
    // reporting 1.1.0 with the right id gets through; one reporting 0.9.0 gets null.
    if (host == nullptr || id == nullptr || ! clap_version_is_compatible (host->clap_version)
        || std::strcmp (id, descriptor.id) != 0)
        return nullptr;
    // No exception may cross the C call into the host, so a failed allocation or a throwing
    // constructor becomes a null result.
    try
    {
        // Ownership passes to the host with the handle and comes back through destroy. init is
        // left for the host to call.
        return (new ClapInstance (*host, callTable))->handle();
    }
    catch (...)
    {
        return nullptr;
    }
}

const clap_plugin_factory factory {
    [] (const clap_plugin_factory*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory*, uint32_t index) { return index == 0 ? &descriptor : nullptr; },
    create
};
} // namespace

#if JUCE_WINDOWS
// JUCE registers its window classes with the module that holds them: this one, not the host's.
extern "C" int __stdcall DllMain (void* module, unsigned long reason, void*)
{
    constexpr unsigned long processAttach = 1;   // DLL_PROCESS_ATTACH
    // Runs while Windows holds its loader lock, so keep the work here small and load no other
    // libraries.
    if (reason == processAttach)
        juce::Process::setCurrentModuleInstanceHandle (module);
    // Zero on process attach would make the load fail.
    return 1;
}
#define VESK_CLAP_EXPORT __declspec (dllexport)
#else
// Keeps the symbol visible to the host's lookup even when the module is built with hidden
// visibility.
#define VESK_CLAP_EXPORT __attribute__ ((visibility ("default")))
#endif

// Hosts look this symbol up by its exact name, so it must not be renamed. extern "C" prevents
// mangling and also gives external linkage, which a const object at namespace scope would
// otherwise lack. An unknown factory id yields null.
extern "C" VESK_CLAP_EXPORT const clap_plugin_entry clap_entry {
    CLAP_VERSION,
    [] (const char*) { return true; },
    [] {},
    [] (const char* id) -> const void* { return id != nullptr && std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr; }
};
