#include "Lv2Host.h"
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>
#include <cstring>
#include <vector>

struct Lv2Host::Impl
{
    LilvWorld* world = nullptr;
    LilvInstance* instance = nullptr;
    std::vector<std::string> uris;   // URID n is uris[n - 1]
    LV2_URID_Map map { this, &Impl::mapUri };
    LV2_Feature mapFeature { LV2_URID__map, &map };
    const LV2_Feature* features[2] = { &mapFeature, nullptr };

    std::vector<float> controls;               // one per port (unused for non-control ports)
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<int> audioInPorts, audioOutPorts;
    struct AtomBuffer { int port; bool output; std::vector<uint64_t> data; };
    std::vector<AtomBuffer> atoms;
    uint32_t sequenceType = 0, chunkType = 0;

    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto* self = static_cast<Impl*>(handle);
        for (size_t i = 0; i < self->uris.size(); ++i)
            if (self->uris[i] == uri)
                return static_cast<LV2_URID>(i + 1);
        self->uris.emplace_back(uri);
        return static_cast<LV2_URID>(self->uris.size());
    }

    void resetAtoms() noexcept
    {
        for (AtomBuffer& a : atoms)
        {
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(a.data.data());
            seq->atom.type = a.output ? chunkType : sequenceType;
            seq->atom.size = a.output ? static_cast<uint32_t>(a.data.size() * sizeof(uint64_t) - sizeof(LV2_Atom))
                                      : static_cast<uint32_t>(sizeof(LV2_Atom_Sequence_Body));
            seq->body.unit = 0;
            seq->body.pad = 0;
        }
    }

    ~Impl()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate(instance);
            lilv_instance_free(instance);
        }
        if (world != nullptr)
            lilv_world_free(world);
    }
};

std::unique_ptr<Lv2Host> Lv2Host::load(const std::string& uri, double rate, int maxBlock, std::string& error)
{
    std::unique_ptr<Lv2Host> p(new Lv2Host());
    p->impl = std::make_unique<Impl>();
    Impl& s = *p->impl;
    s.world = lilv_world_new();
    lilv_world_load_all(s.world);
    LilvNode* uriNode = lilv_new_uri(s.world, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(s.world), uriNode);
    lilv_node_free(uriNode);
    if (plugin == nullptr)
    {
        error = "LV2 plug-in not installed: " + uri;
        return nullptr;
    }
    s.sequenceType = Impl::mapUri(&s, LV2_ATOM__Sequence);
    s.chunkType = Impl::mapUri(&s, LV2_ATOM__Chunk);
    s.instance = lilv_plugin_instantiate(plugin, rate, s.features);
    if (s.instance == nullptr)
    {
        error = "cannot instantiate " + uri;
        return nullptr;
    }

    LilvNode* audioClass = lilv_new_uri(s.world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri(s.world, LV2_CORE__ControlPort);
    LilvNode* atomClass = lilv_new_uri(s.world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri(s.world, LV2_CORE__InputPort);
    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    s.controls.assign(ports, 0.0f);
    std::vector<float> defaults(ports, 0.0f);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    for (uint32_t i = 0; i < ports; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const bool input = lilv_port_is_a(plugin, port, inputClass);
        if (lilv_port_is_a(plugin, port, audioClass))
            (input ? s.audioInPorts : s.audioOutPorts).push_back(static_cast<int>(i));
        else if (lilv_port_is_a(plugin, port, controlClass))
        {
            s.controls[i] = defaults[i] == defaults[i] ? defaults[i] : 0.0f;   // NaN: no default
            lilv_instance_connect_port(s.instance, i, &s.controls[i]);
        }
        else if (lilv_port_is_a(plugin, port, atomClass))
            s.atoms.push_back({ static_cast<int>(i), ! input, std::vector<uint64_t>(8192 / sizeof(uint64_t)) });
        else
            lilv_instance_connect_port(s.instance, i, nullptr);
    }
    lilv_node_free(audioClass);
    lilv_node_free(controlClass);
    lilv_node_free(atomClass);
    lilv_node_free(inputClass);
    if (s.audioInPorts.size() != 2 || s.audioOutPorts.size() != 2)
    {
        error = "not a stereo effect: " + uri;
        return nullptr;
    }
    s.audioIn.assign(2, std::vector<float>(static_cast<size_t>(maxBlock)));
    s.audioOut.assign(2, std::vector<float>(static_cast<size_t>(maxBlock)));
    for (Impl::AtomBuffer& a : s.atoms)
        lilv_instance_connect_port(s.instance, static_cast<uint32_t>(a.port), a.data.data());
    for (int c = 0; c < 2; ++c)
    {
        lilv_instance_connect_port(s.instance, static_cast<uint32_t>(s.audioInPorts[c]), s.audioIn[c].data());
        lilv_instance_connect_port(s.instance, static_cast<uint32_t>(s.audioOutPorts[c]), s.audioOut[c].data());
    }
    s.resetAtoms();
    lilv_instance_activate(s.instance);
    return p;
}

Lv2Host::~Lv2Host() = default;

// Copies in and out of the plug-in's own buffers, as a host with its own buffers does.
void Lv2Host::run(const float* const* in, float* const* out, int n) noexcept
{
    Impl& s = *impl;
    for (int c = 0; c < 2; ++c)
        std::memcpy(s.audioIn[c].data(), in[c], sizeof(float) * static_cast<size_t>(n));
    s.resetAtoms();
    lilv_instance_run(s.instance, static_cast<uint32_t>(n));
    for (int c = 0; c < 2; ++c)
        std::memcpy(out[c], s.audioOut[c].data(), sizeof(float) * static_cast<size_t>(n));
}
