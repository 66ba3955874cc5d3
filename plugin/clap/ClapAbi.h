/*
 * Lays down the binary contract between the plug-in and its host as plain structs, fixed-width
 * integers and function pointers. A host starts at clap_plugin_entry, asks it by string id for the
 * factory, and the factory creates a clap_plugin whose pointers carry the calls from then on.
 * Optional features go through get_extension on either side: a string id yields an untyped
 * pointer, which the caller casts to the table belonging to that id. Separately built binaries
 * read these layouts, so field order, field widths and enum values must stay exactly as they are.
 */
#pragma once
// Layouts from the CLAP 1.x ABI (free-audio's published headers, MIT): what Vesk uses, declared here.
#include <cstdint>

// C linkage also covers the function pointer types declared inside, which keeps the calls on the C
// convention; it has no effect on struct layout.
extern "C"
{
typedef uint32_t clap_id;
// The top value is set aside for "none", so 0 remains a usable id. ClapGui starts its timer field
// with it and unregisters only if the field has changed.
inline constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

// These are array lengths inside structs shared with the host, so a change would shift the fields
// that follow. The terminating zero counts: a name holds at most 255 bytes of text.
enum
{
    CLAP_NAME_SIZE = 256,
    CLAP_PATH_SIZE = 1024,
};

struct clap_version
{
    uint32_t major, minor, revision;
};
typedef clap_version clap_version_t;   // the structs below have a member of that name
inline constexpr clap_version_t CLAP_VERSION { 1, 2, 0 };   // what this plug-in is written against
// Only the major number decides: 1.0.0 and 1.9.3 pass, 0.26.0 does not. The factory's create
// refuses a host for which this is false.
inline constexpr bool clap_version_is_compatible (clap_version_t v) { return v.major >= 1; }

// ---- plug-in, host, entry and factory
struct clap_host
{
    clap_version_t clap_version;
    // Belongs to the host. The plug-in leaves it alone and passes the clap_host pointer back with
    // each call, which is how the host finds its own object.
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Null means the host does not offer the extension. Nothing checks the cast of the result, so
    // the id and the table type must be kept in step by hand.
    const void* (*get_extension) (const clap_host* host, const char* extension_id);
    void (*request_restart) (const clap_host* host);
    void (*request_process) (const clap_host* host);
    // Asks for a later on_main_thread call on the plug-in, which lets other threads hand over
    // main-thread work.
    void (*request_callback) (const clap_host* host);
};

// The host reads these strings through the pointers, so they must stay in place as long as the
// module is loaded; static storage does that.
struct clap_plugin_descriptor
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;   // null-terminated
};

// Only a pointer to it is needed by clap_plugin; the definition comes further down, after the
// event and audio types it uses.
struct clap_process;

// A fixed-width typedef rather than the enum itself, because the compiler may choose the size of
// an unnamed enum and the return value must have the same width on both sides.
typedef int32_t clap_process_status;
enum
{
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};

// Calls come in nested pairs: init and destroy outermost, then activate and deactivate, then
// start_processing and stop_processing around process. Tables of this type are filled by position,
// so a pointer moved here would silently land in another slot of the same signature.
struct clap_plugin
{
    const clap_plugin_descriptor* desc;
    void* plugin_data;
    bool (*init) (const clap_plugin* plugin);
    void (*destroy) (const clap_plugin* plugin);
    // The rate and the frame limits hold until deactivate, so buffers sized here for
    // max_frames_count suffice for each process call.
    bool (*activate) (const clap_plugin* plugin, double sample_rate, uint32_t min_frames_count, uint32_t max_frames_count);
    void (*deactivate) (const clap_plugin* plugin);
    bool (*start_processing) (const clap_plugin* plugin);
    void (*stop_processing) (const clap_plugin* plugin);
    void (*reset) (const clap_plugin* plugin);
    clap_process_status (*process) (const clap_plugin* plugin, const clap_process* process);
    const void* (*get_extension) (const clap_plugin* plugin, const char* id);
    void (*on_main_thread) (const clap_plugin* plugin);
};

// init comes before the first get_factory, and deinit is the last call before the module is
// unloaded.
struct clap_plugin_entry
{
    clap_version_t clap_version;
    bool (*init) (const char* plugin_path);
    void (*deinit)();
    const void* (*get_factory) (const char* factory_id);
};

inline constexpr char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";
struct clap_plugin_factory
{
    uint32_t (*get_plugin_count) (const clap_plugin_factory* factory);
    const clap_plugin_descriptor* (*get_plugin_descriptor) (const clap_plugin_factory* factory, uint32_t index);
    // Returns null on failure. Otherwise the host holds the plug-in until it calls destroy on it.
    const clap_plugin* (*create_plugin) (const clap_plugin_factory* factory, const clap_host* host, const char* plugin_id);
};

// ---- events
struct clap_event_header
{
    // Counts the header and what follows it, so a receiver can copy or skip an event whose type it
    // does not know. A parameter event therefore carries sizeof (clap_event_param_value).
    uint32_t size;   // of the whole event
    uint32_t time;   // sample offset in the block
    // A type number has meaning only within its space. Test this against CLAP_CORE_EVENT_SPACE_ID
    // first, or a foreign event numbered 5 would be taken for a parameter value.
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};
inline constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

enum
{
    CLAP_EVENT_IS_LIVE = 1 << 0,
    CLAP_EVENT_DONT_RECORD = 1 << 1,
};

enum
{
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12,
};

// The header must stay the first member: receivers get a clap_event_header pointer and cast it to
// this struct once space and type match.
struct clap_event_param_value
{
    clap_event_header header;
    clap_id param_id;
    // The pointer the plug-in gave in clap_param_info, meant to spare a lookup. It may be null, so
    // param_id has to be enough to find the parameter.
    void* cookie;
    int32_t note_id;   // -1: every note
    int16_t port_index, channel, key;
    double value;
};

// Serves both the begin and the end event; header.type tells them apart. The pair encloses the
// value events of one user movement, so the host can record it as a single gesture.
struct clap_event_param_gesture
{
    clap_event_header header;
    clap_id param_id;
};

// The host owns the list and its events, sorted by time. Pointers from get must not be kept after
// the call that supplied the list.
struct clap_input_events
{
    void* ctx;
    uint32_t (*size) (const clap_input_events* list);
    const clap_event_header* (*get) (const clap_input_events* list, uint32_t index);
};

struct clap_output_events
{
    void* ctx;
    // The list takes a copy, so the event may live on the caller's stack. False means it was not
    // taken, and a change that must not be lost has to be offered again.
    bool (*try_push) (const clap_output_events* list, const clap_event_header* event);
};

// ---- audio and the process call
struct clap_audio_buffer
{
    // One pointer per channel. Only one of data32 and data64 is in use, and 64-bit data needs a
    // port that declared support for it.
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // Bit n set means channel n holds one value throughout the block: 0b10 marks the second
    // channel only. It is a hint, and the samples are still there to read.
    uint64_t constant_mask;
};

struct clap_event_transport;   // never read by Vesk

struct clap_process
{
    int64_t steady_time;
    uint32_t frames_count;
    const clap_event_transport* transport;
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

// ---- streams
struct clap_istream
{
    void* ctx;
    // May deliver fewer bytes than asked before the end, so a reader loops until it gets 0 or an
    // error.
    int64_t (*read) (const clap_istream* stream, void* buffer, uint64_t size);   // 0: end, < 0: error
};

struct clap_ostream
{
    void* ctx;
    // A short count is no error: if 60 of 100 bytes are taken, the next call offers the remaining
    // 40 from offset 60.
    int64_t (*write) (const clap_ostream* stream, const void* buffer, uint64_t size);   // bytes taken, < 0: error
};

// ---- extension "clap.params"
inline constexpr char CLAP_EXT_PARAMS[] = "clap.params";

enum
{
    CLAP_PARAM_IS_STEPPED = 1 << 0,
    CLAP_PARAM_IS_PERIODIC = 1 << 1,
    CLAP_PARAM_IS_HIDDEN = 1 << 2,
    CLAP_PARAM_IS_READONLY = 1 << 3,
    CLAP_PARAM_IS_BYPASS = 1 << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
    CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
    CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1 << 7,
    CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
    CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1 << 9,
    CLAP_PARAM_IS_MODULATABLE = 1 << 10,
    CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
    CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1 << 12,
    CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
    CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1 << 14,
    CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
    CLAP_PARAM_IS_ENUM = 1 << 16,
};
typedef uint32_t clap_param_info_flags;

struct clap_param_info
{
    clap_id id;
    clap_param_info_flags flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    double min_value, max_value, default_value;   // plain values
};

struct clap_plugin_params
{
    uint32_t (*count) (const clap_plugin* plugin);
    bool (*get_info) (const clap_plugin* plugin, uint32_t param_index, clap_param_info* param_info);
    bool (*get_value) (const clap_plugin* plugin, clap_id param_id, double* out_value);
    bool (*value_to_text) (const clap_plugin* plugin, clap_id param_id, double value, char* out_buffer, uint32_t out_buffer_capacity);
    bool (*text_to_value) (const clap_plugin* plugin, clap_id param_id, const char* param_value_text, double* out_value);
    // Carries parameter changes both ways while process is not running, and never runs at the same
    // time as process.
    void (*flush) (const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

enum
{
    CLAP_PARAM_RESCAN_VALUES = 1 << 0,
    CLAP_PARAM_RESCAN_TEXT = 1 << 1,
    CLAP_PARAM_RESCAN_INFO = 1 << 2,
    CLAP_PARAM_RESCAN_ALL = 1 << 3,
};
typedef uint32_t clap_param_rescan_flags;

enum
{
    CLAP_PARAM_CLEAR_ALL = 1 << 0,
    CLAP_PARAM_CLEAR_AUTOMATIONS = 1 << 1,
    CLAP_PARAM_CLEAR_MODULATIONS = 1 << 2,
};
typedef uint32_t clap_param_clear_flags;

struct clap_host_params
{
    void (*rescan) (const clap_host* host, clap_param_rescan_flags flags);
    void (*clear) (const clap_host* host, clap_id param_id, clap_param_clear_flags flags);
    // Lets a change made in the faceplate reach the host while audio is stopped; the host answers
    // with a flush or a process call.
    void (*request_flush) (const clap_host* host);
};

// ---- extension "clap.state"
inline constexpr char CLAP_EXT_STATE[] = "clap.state";
struct clap_plugin_state
{
    bool (*save) (const clap_plugin* plugin, const clap_ostream* stream);
    bool (*load) (const clap_plugin* plugin, const clap_istream* stream);
};
struct clap_host_state
{
    void (*mark_dirty) (const clap_host* host);
};

// ---- extensions "clap.audio-ports" and "clap.audio-ports-config"
inline constexpr char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
inline constexpr char CLAP_PORT_MONO[] = "mono";
inline constexpr char CLAP_PORT_STEREO[] = "stereo";

enum
{
    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3,
};

struct clap_audio_port_info
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    // Id of the port in the other direction that may share its buffer, or CLAP_INVALID_ID for
    // none. With a shared buffer, writing output overwrites input not yet read.
    clap_id in_place_pair;
};

struct clap_plugin_audio_ports
{
    uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    bool (*get) (const clap_plugin* plugin, uint32_t index, bool is_input, clap_audio_port_info* info);
};

inline constexpr char CLAP_EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";

// Describes a whole port layout at once, so a host can switch input and output together. The main
// channel count and port type apply only where the matching has_main flag is true.
struct clap_audio_ports_config
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t input_port_count;
    uint32_t output_port_count;
    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
};

struct clap_plugin_audio_ports_config
{
    uint32_t (*count) (const clap_plugin* plugin);
    bool (*get) (const clap_plugin* plugin, uint32_t index, clap_audio_ports_config* config);
    bool (*select) (const clap_plugin* plugin, clap_id config_id);
};

// ---- extensions "clap.latency", "clap.tail" and "clap.render"
inline constexpr char CLAP_EXT_LATENCY[] = "clap.latency";
struct clap_plugin_latency
{
    uint32_t (*get) (const clap_plugin* plugin);
};
struct clap_host_latency
{
    void (*changed) (const clap_host* host);
};

inline constexpr char CLAP_EXT_TAIL[] = "clap.tail";
struct clap_plugin_tail
{
    uint32_t (*get) (const clap_plugin* plugin);
};

inline constexpr char CLAP_EXT_RENDER[] = "clap.render";
typedef int32_t clap_plugin_render_mode;
enum
{
    CLAP_RENDER_REALTIME = 0,
    CLAP_RENDER_OFFLINE = 1,
};
struct clap_plugin_render
{
    bool (*has_hard_realtime_requirement) (const clap_plugin* plugin);
    bool (*set) (const clap_plugin* plugin, clap_plugin_render_mode mode);
};

// ---- extensions "clap.gui" and "clap.timer-support"
inline constexpr char CLAP_EXT_GUI[] = "clap.gui";
inline constexpr char CLAP_WINDOW_API_X11[] = "x11";
inline constexpr char CLAP_WINDOW_API_WIN32[] = "win32";

// Same type as an X11 window id, declared here so that this header needs no X11 headers.
typedef unsigned long clap_xwnd;
// The api string says which union member is valid, so compare it before reading one. On 64-bit
// Windows an unsigned long has 4 bytes and a pointer 8, so reading the wrong member would cut the
// handle.
struct clap_window
{
    const char* api;
    union
    {
        void* cocoa;
        void* uikit;
        clap_xwnd x11;
        void* win32;
        void* ptr;
    };
};

struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

struct clap_plugin_gui
{
    bool (*is_api_supported) (const clap_plugin* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api) (const clap_plugin* plugin, const char** api, bool* is_floating);
    bool (*create) (const clap_plugin* plugin, const char* api, bool is_floating);
    void (*destroy) (const clap_plugin* plugin);
    bool (*set_scale) (const clap_plugin* plugin, double scale);
    bool (*get_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize) (const clap_plugin* plugin);
    bool (*get_resize_hints) (const clap_plugin* plugin, clap_gui_resize_hints* hints);
    // Both numbers go in and out: the offered size comes in, the size the plug-in accepts is
    // written back. Nothing is resized until set_size.
    bool (*adjust_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size) (const clap_plugin* plugin, uint32_t width, uint32_t height);
    bool (*set_parent) (const clap_plugin* plugin, const clap_window* window);
    bool (*set_transient) (const clap_plugin* plugin, const clap_window* window);
    void (*suggest_title) (const clap_plugin* plugin, const char* title);
    bool (*show) (const clap_plugin* plugin);
    bool (*hide) (const clap_plugin* plugin);
};

struct clap_host_gui
{
    void (*resize_hints_changed) (const clap_host* host);
    bool (*request_resize) (const clap_host* host, uint32_t width, uint32_t height);
    bool (*request_show) (const clap_host* host);
    bool (*request_hide) (const clap_host* host);
    void (*closed) (const clap_host* host, bool was_destroyed);
};

inline constexpr char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";
struct clap_plugin_timer_support
{
    void (*on_timer) (const clap_plugin* plugin, clap_id timer_id);
};
struct clap_host_timer_support
{
    // The id comes back through the pointer and is needed to unregister. ClapGui gives up its
    // editor when this returns false, since nothing would pump JUCE's messages.
    bool (*register_timer) (const clap_host* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer) (const clap_host* host, clap_id timer_id);
};

// ---- extension "clap.thread-check"
inline constexpr char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";
struct clap_host_thread_check
{
    bool (*is_main_thread) (const clap_host* host);
    bool (*is_audio_thread) (const clap_host* host);
};
}
