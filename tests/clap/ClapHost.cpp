/*
 * Plays the host's side of CLAP for the tests. A Module loads the library, initialises its entry
 * and fetches the factory, from which a Plugin creates one instance. The Plugin hands over a
 * clap_host whose host_data points back to itself, so the plain function callbacks can find their
 * object. Calls then go out through the plug-in's own table and its extensions, while timers,
 * requests and output events come back into the Plugin's members. Both a process call and a flush
 * read their events through the same small list adapter.
 */
#include "ClapHost.h"
#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>
#include <limits>
#include <stdexcept>
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace claptest
{
namespace
{
// Set while this thread is in one of the plug-in's audio calls.
thread_local bool inAudioCall = false;

// Marks the current thread as being in an audio call for the length of a scope. The old value is
// put back at the end, and the "or" means an inner scope made with false cannot clear an outer
// one.
struct AudioCall
{
    explicit AudioCall (bool really) : was (inAudioCall) { inAudioCall = inAudioCall || really; }
    ~AudioCall() { inAudioCall = was; }
    bool was;
};

struct EventList
{
    const clap_event_param_value* events;
    uint32_t count;
};

// The result keeps a pointer to the list, which itself only points at the events, so both must
// outlive the plug-in call that uses them. An index past the end gives null.
clap_input_events inputList (const EventList& list)
{
    return { const_cast<EventList*> (&list),
             [] (const clap_input_events* l) { return static_cast<const EventList*> (l->ctx)->count; },
             [] (const clap_input_events* l, uint32_t i) -> const clap_event_header* {
                 const auto* events = static_cast<const EventList*> (l->ctx);
                 return i < events->count ? &events->events[i].header : nullptr;
             } };
}
} // namespace

void* loadLibrary (const char* path)
{
#if defined(_WIN32)
    return LoadLibraryA (path);
#else
    // RTLD_NOW resolves the symbols at once, so a missing one fails the load here instead of a
    // later call. RTLD_LOCAL keeps the module's symbols out of the lookups of libraries loaded
    // after it.
    return dlopen (path, RTLD_NOW | RTLD_LOCAL);
#endif
}

void* librarySymbol (void* library, const char* name)
{
#if defined(_WIN32)
    return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (library), name));
#else
    return dlsym (library, name);
#endif
}

void unloadLibrary (void* library)
{
#if defined(_WIN32)
    FreeLibrary (static_cast<HMODULE> (library));
#else
    dlclose (library);
#endif
}

Module::Module (const char* path, bool unloadAtEnd) : unloads (unloadAtEnd)
{
    library = loadLibrary (path);
    if (library == nullptr)
        throw std::runtime_error (std::string ("cannot load ") + path);
    clapEntry = static_cast<const clap_plugin_entry*> (librarySymbol (library, "clap_entry"));
    // The checks run left to right: the version is compared before init is called, and get_factory
    // is reached only once init has succeeded.
    if (clapEntry == nullptr || ! clap_version_is_compatible (clapEntry->clap_version) || ! clapEntry->init (path))
        throw std::runtime_error ("no usable clap_entry");
    pluginFactory = static_cast<const clap_plugin_factory*> (clapEntry->get_factory (CLAP_PLUGIN_FACTORY_ID));
}

Module::~Module()
{
    // deinit comes before unloading because the entry and its functions live inside the library.
    if (clapEntry != nullptr)
        clapEntry->deinit();
    if (unloads)
        unloadLibrary (library);
}

bool Module::loaded (const char* path)
{
#if defined(_WIN32)
    return GetModuleHandleA (path) != nullptr;
#else
    // RTLD_NOLOAD loads nothing, but a handle it returns still adds a reference, so it is closed
    // again to leave the count as it was.
    void* again = dlopen (path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (again != nullptr)
        dlclose (again);
    return again != nullptr;
#endif
}

size_t MainLoop::timersRegistered() const
{
    // With periods 10, 0 and 33 this gives 2, while Plugin::timers gives 3, since it counts
    // removed slots too.
    return (size_t) std::count_if (timerPeriods.begin(), timerPeriods.end(), [] (uint32_t p) { return p != 0; });
}

bool MainLoop::asked (const char* extension) const
{
    return std::find (extensionsAsked.begin(), extensionsAsked.end(), extension) != extensionsAsked.end();
}

Plugin::Plugin (const Module& module, bool offerParams, bool offerTimers)
    : offersParams (offerParams), offersTimers (offerTimers)
{
    // The host and its extension tables are filled in before create_plugin, because the plug-in
    // may call back into them from there or from init. The plug-in holds the address of host, so
    // this object must stay where it is.
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "Vesk test host";
    host.vendor = "Corvale";
    host.url = "https://corvale.audio";
    host.version = "1";
    host.get_extension = hostExtension;
    host.request_restart = [] (const clap_host*) {};
    host.request_process = [] (const clap_host*) {};
    host.request_callback = [] (const clap_host*) {};
    hostParams.rescan = [] (const clap_host* h, clap_param_rescan_flags) { ++static_cast<Plugin*> (h->host_data)->rescanCount; };
    hostParams.clear = [] (const clap_host*, clap_id, clap_param_clear_flags) {};
    hostParams.request_flush = [] (const clap_host* h) { ++static_cast<Plugin*> (h->host_data)->flushRequestCount; };
    hostTimers.register_timer = [] (const clap_host* h, uint32_t period, clap_id* id) {
        auto& periods = static_cast<Plugin*> (h->host_data)->loop->timerPeriods;
        *id = (clap_id) periods.size();
        // The ID is the timer's index in the vector. The period is raised to at least 1 because 0
        // marks a removed slot, and runTimers divides by it.
        periods.push_back (std::max<uint32_t> (period, 1));
        return true;
    };
    hostTimers.unregister_timer = [] (const clap_host* h, clap_id id) {
        auto& periods = static_cast<Plugin*> (h->host_data)->loop->timerPeriods;
        if (id >= periods.size() || periods[id] == 0)
            return false;
        // The slot is cleared, not erased, so the IDs of the other timers stay valid. Removing the
        // same ID twice gives false.
        periods[id] = 0;
        return true;
    };
    hostThreads.is_main_thread = [] (const clap_host* h) {
        // The two thread answers are exact opposites: the creating thread counts as the audio
        // thread while an AudioCall marks it, and as the main thread otherwise.
        return std::this_thread::get_id() == static_cast<Plugin*> (h->host_data)->mainThread && ! inAudioCall;
    };
    hostThreads.is_audio_thread = [] (const clap_host* h) {
        return std::this_thread::get_id() != static_cast<Plugin*> (h->host_data)->mainThread || inAudioCall;
    };
    hostGui.resize_hints_changed = [] (const clap_host*) {};
    hostGui.request_resize = [] (const clap_host* h, uint32_t width, uint32_t height) {
        // The size is only recorded, for lastResizeRequest; no window is resized here.
        static_cast<Plugin*> (h->host_data)->resizeRequest = { width, height };
        return true;
    };
    hostGui.request_show = [] (const clap_host*) { return false; };
    hostGui.request_hide = [] (const clap_host*) { return false; };
    hostGui.closed = [] (const clap_host*, bool) {};

    const auto* descriptor = module.factory()->get_plugin_descriptor (module.factory(), 0);
    plugin = module.factory()->create_plugin (module.factory(), &host, descriptor->id);
    if (plugin == nullptr)
        return;
    if (! plugin->init (plugin))
    {
        // An instance whose init failed is destroyed at once and the pointer cleared, so valid()
        // is false and the destructor has nothing left to do.
        plugin->destroy (plugin);
        plugin = nullptr;
        return;
    }
    // Extensions are asked for only after init, as CLAP requires.
    paramsExtension = extension<clap_plugin_params> (CLAP_EXT_PARAMS);
}

Plugin::~Plugin()
{
    if (plugin == nullptr)
        return;
    deactivate();
    plugin->destroy (plugin);
}

const void* Plugin::hostExtension (const clap_host* h, const char* id)
{
    auto* self = static_cast<Plugin*> (h->host_data);
    // Every request is noted, including those answered with null.
    self->loop->extensionsAsked.emplace_back (id);
    if (self->offersParams && std::strcmp (id, CLAP_EXT_PARAMS) == 0)
        return &self->hostParams;
    if (self->offersTimers && std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return &self->hostTimers;
    if (std::strcmp (id, CLAP_EXT_GUI) == 0)
        return &self->hostGui;
    if (std::strcmp (id, CLAP_EXT_THREAD_CHECK) == 0)
        return &self->hostThreads;
    return nullptr;
}

void Plugin::runTimers (int milliseconds)
{
    const auto* timerSupport = extension<clap_plugin_timer_support> (CLAP_EXT_TIMER_SUPPORT);
    for (int elapsed = 0; elapsed < milliseconds; ++elapsed)
    {
        const auto& periods = loop->timerPeriods;
        // Time is counted in passes of at least a millisecond, and every timer fires on pass 0: a
        // period of 30 over 100 passes fires at 0, 30, 60 and 90. The size and the period are read
        // afresh each time, so a callback may add or remove timers.
        for (clap_id id = 0; id < periods.size(); ++id)
            if (periods[id] != 0 && elapsed % (int) periods[id] == 0)
                timerSupport->on_timer (plugin, id);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

bool Plugin::activate (double sampleRate, uint32_t maxFrames)
{
    // An active instance is stopped first, so a test can call this again with another rate or
    // block size.
    deactivate();
    active = plugin->activate (plugin, sampleRate, 1, maxFrames) && plugin->start_processing (plugin);
    return active;
}

void Plugin::deactivate()
{
    if (! active)
        return;
    // CLAP wants processing stopped before deactivation. The active flag makes a second call do
    // nothing.
    plugin->stop_processing (plugin);
    plugin->deactivate (plugin);
    active = false;
}

double Plugin::value (clap_id id) const
{
    // A start value far outside ordinary parameter ranges makes it plain when get_value did not
    // fill it in.
    double v = -1.0e300;
    params().get_value (plugin, id, &v);
    return v;
}

std::vector<double> Plugin::values() const
{
    std::vector<double> all;
    // Takes the IDs to be 0 up to count - 1, without asking the plug-in for each parameter's info.
    for (clap_id id = 0; id < params().count (plugin); ++id)
        all.push_back (value (id));
    return all;
}

std::string Plugin::text (clap_id id, double v) const
{
    char buffer[CLAP_NAME_SIZE] {};
    return params().value_to_text (plugin, id, v, buffer, sizeof (buffer)) ? std::string (buffer) : std::string ("<none>");
}

clap_event_param_value Plugin::event (uint32_t time, clap_id id, double v)
{
    clap_event_param_value e {};
    e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    e.param_id = id;
    // In CLAP, -1 in the note, port, channel and key fields is a wildcard, so the event addresses
    // the parameter as a whole and not a single voice.
    e.note_id = -1;
    e.port_index = e.channel = e.key = -1;
    e.value = v;
    return e;
}

clap_process_status Plugin::processBlock (float** inputs, float** outputs, uint32_t channels, uint32_t frames,
                                          const clap_event_param_value* events, uint32_t eventCount)
{
    clap_audio_buffer in {}, out {};
    in.data32 = inputs;
    in.channel_count = channels;
    out.data32 = outputs;
    out.channel_count = channels;
    const EventList list { events, eventCount };
    const auto inEvents = inputList (list);
    const clap_output_events outEvents { this, [] (const clap_output_events* l, const clap_event_header* e) {
        auto* self = static_cast<Plugin*> (l->ctx);
        // A full list refuses the event, as a host may. Entries go into a fixed array, so
        // recording allocates nothing during the process call.
        if (self->sentCount == self->sent.size())
            return false;
        const auto& asValue = reinterpret_cast<const clap_event_param_value&> (*e);
        const auto& asGesture = reinterpret_cast<const clap_event_param_gesture&> (*e);
        // The type decides which view of the event is read: a value event gives its ID and value,
        // and any other is read as a gesture with value 0.
        self->sent[self->sentCount++] = { e->type, e->type == CLAP_EVENT_PARAM_VALUE ? asValue.param_id : asGesture.param_id,
                                          e->type == CLAP_EVENT_PARAM_VALUE ? asValue.value : 0.0 };
        return true;
    } };
    clap_process block {};
    block.steady_time = -1;
    block.frames_count = frames;
    block.audio_inputs = &in;
    block.audio_outputs = &out;
    block.audio_inputs_count = block.audio_outputs_count = 1;
    block.in_events = &inEvents;
    block.out_events = &outEvents;
    // Set just before the call, so that the plug-in's thread checks see an audio thread even when
    // the test runs this on the main one.
    const AudioCall audioCall (true);
    return plugin->process (plugin, &block);
}

void Plugin::process (std::vector<std::vector<float>>& channels, const std::vector<int>& blockLengths,
                      const std::vector<Change>& changes)
{
    // Needs at least one channel, channels of equal length and at least one block length, with
    // lengths above zero so that the loop advances.
    const auto total = (uint32_t) channels[0].size();
    size_t nextChange = 0, nextLength = 0;
    std::vector<clap_event_param_value> events;
    for (uint32_t done = 0; done < total;)
    {
        // The last block is cut to what is left: 600 samples with a length of 256 run as 256, 256
        // and 88.
        const auto length = std::min (total - done, (uint32_t) blockLengths[nextLength++ % blockLengths.size()]);
        events.clear();
        // Changes are taken in the order given, so they should be sorted by sample. With blocks of
        // 256, a change at 300 waits for the second block and goes out at offset 44. One whose
        // sample has already passed goes out at offset 0, as the inner min keeps the unsigned
        // subtraction from wrapping.
        for (; nextChange < changes.size() && (changes[nextChange].sample < done + length || done + length == total); ++nextChange)
            events.push_back (event (std::min (changes[nextChange].sample - std::min (changes[nextChange].sample, done), length),
                                     changes[nextChange].id, changes[nextChange].value));
        // Separate input and output buffers, as most hosts pass them; the output starts as garbage.
        std::vector<std::vector<float>> input;
        std::vector<float*> inputs, outputs;
        for (auto& c : channels)
        {
            input.emplace_back (c.begin() + done, c.begin() + done + length);
            // The input is copied out before its place is filled with NaN, so any sample the
            // plug-in fails to write shows up in the result.
            std::fill_n (c.begin() + done, length, std::numeric_limits<float>::quiet_NaN());
            outputs.push_back (c.data() + done);
        }
        for (auto& c : input)
            inputs.push_back (c.data());
        processBlock (inputs.data(), outputs.data(), (uint32_t) channels.size(), length, events.data(), (uint32_t) events.size());
        done += length;
    }
}

void Plugin::flush (const std::vector<Change>& changes)
{
    std::vector<clap_event_param_value> events;
    for (const auto& c : changes)
        events.push_back (event (0, c.id, c.value));
    const EventList list { events.data(), (uint32_t) events.size() };
    const auto inEvents = inputList (list);
    const clap_output_events none { nullptr, [] (const clap_output_events*, const clap_event_header*) { return false; } };
    // CLAP has flush called on the audio thread while the plug-in is active and on the main thread
    // otherwise, so the mark follows the active flag.
    const AudioCall audioCall (active);
    params().flush (plugin, &inEvents, &none);
}

std::vector<Sent> Plugin::takeSent()
{
    std::vector<Sent> taken (sent.begin(), sent.begin() + (long) sentCount);
    // Only the count is reset; the array is reused from the start, which makes room again after a
    // full list.
    sentCount = 0;
    return taken;
}

std::vector<uint8_t> Plugin::saveState() const
{
    struct Sink { std::vector<uint8_t> bytes; } sink;
    // Takes at most 5 bytes per call, as a host writing to a pipe might.
    const clap_ostream stream { &sink, [] (const clap_ostream* s, const void* data, uint64_t size) -> int64_t {
        auto& bytes = static_cast<Sink*> (s->ctx)->bytes;
        // A plug-in must loop on the returned count: 12 bytes take three writes, of 5, 5 and 2.
        const auto n = std::min<uint64_t> (size, 5);
        bytes.insert (bytes.end(), static_cast<const uint8_t*> (data), static_cast<const uint8_t*> (data) + n);
        return (int64_t) n;
    } };
    auto* state = extension<clap_plugin_state> (CLAP_EXT_STATE);
    // A missing extension and a failed save both give an empty vector, which is why tests check
    // for a non-empty one.
    if (state == nullptr || ! state->save (plugin, &stream))
        return {};
    return sink.bytes;
}

bool Plugin::loadState (const std::vector<uint8_t>& chunk, size_t pieceSize, size_t failAfter)
{
    struct Source { const std::vector<uint8_t>& bytes; size_t at, piece, failAfter; } source { chunk, 0, pieceSize, failAfter };
    const clap_istream stream { &source, [] (const clap_istream* s, void* data, uint64_t size) -> int64_t {
        auto& src = *static_cast<Source*> (s->ctx);
        // The limit is checked before each read, not inside one, so whole pieces are delivered:
        // with pieces of 7 and a limit of 10, reads of 7 or more bring 7, then 14 bytes in all,
        // and the next one fails.
        if (src.at >= src.failAfter)
            return -1;
        // Once all bytes are delivered this is 0, which a CLAP stream takes as its end.
        const auto n = std::min<uint64_t> ({ size, src.piece, src.bytes.size() - src.at });
        if (n > 0)   // an empty chunk has no data to copy from
            std::memcpy (data, src.bytes.data() + src.at, n);
        src.at += n;
        return (int64_t) n;
    } };
    auto* state = extension<clap_plugin_state> (CLAP_EXT_STATE);
    return state != nullptr && state->load (plugin, &stream);
}
}
