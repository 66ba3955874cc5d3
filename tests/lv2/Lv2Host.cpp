#include "Lv2Host.h"
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/core/lv2.h>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace lv2test
{
World::World (const std::vector<std::string>& bundles) : world (lilv_world_new())
{
    for (const auto& folder : bundles)
    {
        LilvNode* node = lilv_new_file_uri (world, nullptr, (folder + "/").c_str());
        lilv_world_load_bundle (world, node);
        lilv_node_free (node);
    }
    LilvNode* node = uri (pluginUri);
    vesk = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
    lilv_world_load_resource (world, node);   // the plug-in's own description, for queries about it
    lilv_node_free (node);
}

World::~World() { lilv_world_free (world); }

Instance::Instance (World& w, double sampleRate) : world (w)
{
    if (world.plugin() == nullptr)
        return;
    mapFeature = LV2_Feature { LV2_URID__map, world.urids().map() };
    const LV2_Feature* features[] = { &mapFeature, nullptr };
    instance = lilv_plugin_instantiate (world.plugin(), sampleRate, features);
    if (instance == nullptr)
        return;

    const auto ports = lilv_plugin_get_num_ports (world.plugin());
    controls.assign (ports, 0.0f);
    std::vector<float> defaults (ports);
    lilv_plugin_get_port_ranges_float (world.plugin(), nullptr, nullptr, defaults.data());
    LilvNode* audioClass = world.uri (LV2_CORE__AudioPort);
    int audioIndex = 0;
    for (uint32_t p = 0; p < ports; ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (world.plugin(), p);
        portBySymbol[lilv_node_as_string (lilv_port_get_symbol (world.plugin(), port))] = p;
        if (lilv_port_is_a (world.plugin(), port, audioClass))
        {
            ++audioIndex;   // connected per block
            continue;
        }
        controls[p] = std::isnan (defaults[p]) ? 0.0f : defaults[p];
        lilv_instance_connect_port (instance, p, &controls[p]);
    }
    lilv_node_free (audioClass);
    lilv_instance_activate (instance);
}

Instance::~Instance()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

void Instance::set (const std::string& symbol, float value)
{
    controls.at (portBySymbol.at (symbol)) = value;
}

float Instance::get (const std::string& symbol) const
{
    return controls.at (portBySymbol.at (symbol));
}

void Instance::process (std::vector<float>& left, std::vector<float>& right, const std::vector<int>& blockLengths)
{
    const auto in_l = portBySymbol.at ("in_l"), in_r = portBySymbol.at ("in_r");
    const auto out_l = portBySymbol.at ("out_l"), out_r = portBySymbol.at ("out_r");
    size_t done = 0, block = 0;
    while (done < left.size())
    {
        const auto n = std::min (left.size() - done, (size_t) std::max (0, blockLengths[block++ % blockLengths.size()]));
        // Separate input and output buffers, as most hosts pass them.
        for (auto& a : audio)
            a.assign (n + 1, 0.0f);
        std::copy_n (left.begin() + (long) done, n, audio[0].begin());
        std::copy_n (right.begin() + (long) done, n, audio[1].begin());
        lilv_instance_connect_port (instance, in_l, audio[0].data());
        lilv_instance_connect_port (instance, in_r, audio[1].data());
        lilv_instance_connect_port (instance, out_l, audio[2].data());
        lilv_instance_connect_port (instance, out_r, audio[3].data());
        lilv_instance_run (instance, (uint32_t) n);
        std::copy_n (audio[2].begin(), n, left.begin() + (long) done);
        std::copy_n (audio[3].begin(), n, right.begin() + (long) done);
        done += n;
    }
}

namespace
{
const void* portValue (const char* symbol, void* user, uint32_t* size, uint32_t* type)
{
    auto* self = static_cast<std::pair<Instance*, LV2_URID>*> (user);
    static float value;
    value = self->first->get (symbol);
    *size = sizeof (float);
    *type = self->second;
    return &value;
}
} // namespace

std::string Instance::saveState()
{
    std::pair<Instance*, LV2_URID> self { this, world.urids().uri (LV2_ATOM__Float) };
    LilvState* state = lilv_state_new_from_instance (world.plugin(), instance, world.urids().map(), nullptr, nullptr,
                                                     nullptr, nullptr, portValue, &self, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    if (state == nullptr)
        return {};
    char* text = lilv_state_to_string (world.get(), world.urids().map(), world.urids().unmap(), state,
                                       "urn:vesk:test-state", nullptr);
    std::string turtle = text != nullptr ? text : "";
    lilv_free (text);
    lilv_state_free (state);
    return turtle;
}

std::map<std::string, float> Instance::apply (const LilvState* state)
{
    struct Sink
    {
        Instance* self;
        std::map<std::string, float> values;
    } sink { this, {} };
    const auto floatType = world.urids().uri (LV2_ATOM__Float);
    const auto doubleType = world.urids().uri (LV2_ATOM__Double);
    const auto intType = world.urids().uri (LV2_ATOM__Int);
    struct Types { LV2_URID f, d, i; } types { floatType, doubleType, intType };
    static Types* currentTypes;
    currentTypes = &types;
    lilv_state_restore (state, instance,
                        [] (const char* symbol, void* user, const void* value, uint32_t size, uint32_t type)
                        {
                            auto* s = static_cast<Sink*> (user);
                            float v = NAN;
                            if (type == currentTypes->f && size == sizeof (float)) std::memcpy (&v, value, sizeof (v));
                            else if (type == currentTypes->d && size == sizeof (double)) { double d; std::memcpy (&d, value, sizeof (d)); v = (float) d; }
                            else if (type == currentTypes->i && size == sizeof (int32_t)) { int32_t i; std::memcpy (&i, value, sizeof (i)); v = (float) i; }
                            s->values[symbol] = v;
                            if (s->self->portBySymbol.count (symbol) != 0)
                                s->self->set (symbol, v);
                        },
                        &sink, 0, nullptr);
    return sink.values;
}

bool Instance::restoreState (const std::string& turtle)
{
    LilvState* state = lilv_state_new_from_string (world.get(), world.urids().map(), turtle.c_str());
    if (state == nullptr)
        return false;
    apply (state);
    lilv_state_free (state);
    return true;
}
}
