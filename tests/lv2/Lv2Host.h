#pragma once
#include "LilvUrids.h"
#include <lilv/lilv.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A small LV2 host on lilv for the tests: it loads Vesk.lv2 (and the preset bundle, if
// given), runs the plug-in through its control ports as plain LV2 hosts do, and saves and
// restores its state with lilv's state API.
namespace lv2test
{
inline const std::string pluginUri = "https://corvale.audio/plugins/vesk";

class World
{
public:
    explicit World (const std::vector<std::string>& bundles);
    ~World();
    World (const World&) = delete;
    World& operator= (const World&) = delete;

    LilvWorld* get() const { return world; }
    const LilvPlugin* plugin() const { return vesk; }
    LilvUrids& urids() { return uridMap; }

    LilvNode* uri (const std::string& text) const { return lilv_new_uri (world, text.c_str()); }

private:
    LilvWorld* world;
    const LilvPlugin* vesk = nullptr;
    LilvUrids uridMap;
};

class Instance
{
public:
    // Only urid:map is offered: the plug-in must need nothing else.
    Instance (World& world, double sampleRate);
    ~Instance();
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    bool valid() const { return instance != nullptr; }

    void set (const std::string& symbol, float value);
    float get (const std::string& symbol) const;

    // Processes stereo audio in place, in blocks of the given lengths (cycled).
    void process (std::vector<float>& left, std::vector<float>& right, const std::vector<int>& blockLengths);

    std::string saveState();   // as Turtle
    bool restoreState (const std::string& turtle);
    // Applies a saved state or preset through lilv, as a host does; returns the port values it set.
    std::map<std::string, float> apply (const LilvState* state);

private:
    World& world;
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::map<std::string, uint32_t> portBySymbol;
    LV2_Feature mapFeature;
    std::vector<float> audio[4];
};
}
