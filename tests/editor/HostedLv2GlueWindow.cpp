// The one-click glue in an LV2 host whose window is closed before the glue has decided. The
// plug-in can move the host's control ports only through its open faceplate, so the glue
// must not change the sound behind the host's back: while the window is closed, the sound
// stays what the host's ports say (a session saved then and reopened sounds the same), and
// when the window opens again the glue's settings reach the ports and the sound together.
//
// Loads the built Vesk.lv2 through JUCE's LV2 hosting, opens the faceplate, clicks AUTO with
// the X server's test extension, plays music, closes the window mid-analysis, waits, saves
// and reopens the session, then opens the window again. Meant to run under
// virtual-display.sh.
//   vesk_hosted_lv2_glue_window <folder holding Vesk.lv2>
#include "HostLoop.h"
#include <cmath>
#include <iostream>
#include <random>

using hostloop::hosted;
using hostloop::pump;
using hostloop::run;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// A bass line, a chord and noise bursts: music the glue has something to decide about.
void music (juce::AudioBuffer<float>& buffer, int64_t& position, std::mt19937& rng)
{
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
    {
        const double t = double (position) / rate;
        const double beat = std::exp (-8.0 * std::fmod (t, 0.25));
        const double tone = 0.5 * std::sin (2.0 * M_PI * 55.0 * t) + 0.3 * std::sin (2.0 * M_PI * 220.0 * t);
        buffer.setSample (0, i, float (0.6 * (tone + 0.4 * beat * noise (rng))));
        buffer.setSample (1, i, float (0.6 * (0.8 * tone + 0.4 * beat * noise (rng))));
    }
}

// What the host shows: every control's position.
std::vector<float> hostValues (juce::AudioPluginInstance& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// Four seconds of silence, so that the compressor comes to rest, then two seconds of music:
// what the plug-in plays now.
std::vector<float> listen (juce::AudioPluginInstance& p)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<float> heard;
    int64_t position = 0;
    std::mt19937 rng (11);
    for (int n = 0; n < int (6.0 * rate) / block; ++n)
    {
        const bool playing = n >= int (4.0 * rate) / block;
        if (playing)
            music (buffer, position, rng);
        else
            buffer.clear();
        p.processBlock (buffer, midi);
        if (playing)
            heard.insert (heard.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }
    return heard;
}

double largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double d = a.size() == b.size() ? 0.0 : INFINITY;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        d = std::max (d, std::abs (double (a[i]) - b[i]));
    return d;
}

struct Host
{
    juce::LV2PluginFormat format;
    std::unique_ptr<juce::PluginDescription> type;

    std::unique_ptr<juce::AudioPluginInstance> open (const juce::MemoryBlock* session = nullptr)
    {
        juce::String error;
        auto p = type == nullptr ? nullptr : format.createInstanceFromDescription (*type, rate, block, error);
        if (p == nullptr)
        {
            std::cerr << "cannot load Vesk.lv2: " << error << "\n";
            return nullptr;
        }
        p->prepareToPlay (rate, block);
        if (session != nullptr)
            p->setStateInformation (session->getData(), (int) session->getSize());
        return p;
    }
};

// The session saved now, reopened in a new instance, must sound like the one playing.
bool reopenedSoundsTheSame (Host& host, juce::AudioPluginInstance& playing, const char* when)
{
    juce::MemoryBlock session;
    playing.getStateInformation (session);
    auto reopened = host.open (&session);
    if (reopened == nullptr)
        return false;
    const double d = largestDifference (listen (playing), listen (*reopened));
    std::cout << when << ": the saved and reopened session differs from the playing one by " << d << "\n";
    reopened->releaseResources();
    return d < 1e-4;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    juce::ScopedJuceInitialiser_GUI gui;

    Host host;
    host.format.searchPathsForPlugins (juce::FileSearchPath (juce::File (argv[1]).getFullPathName()), false);
    juce::OwnedArray<juce::PluginDescription> types;
    host.format.findAllTypesForFile (types, "https://corvale.audio/plugins/vesk");
    if (! types.isEmpty())
        host.type = std::make_unique<juce::PluginDescription> (*types[0]);
    auto instance = host.open();
    if (instance == nullptr)
        return 1;
    hosted = instance.get();
    const auto before = hostValues (*instance);

    juce::DocumentWindow window ("Vesk LV2 glue host", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (true);
    window.setTopLeftPosition (40, 40);
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cerr << "no LV2 UI\n";
        return 1;
    }
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    pump (1500);

    // AUTO's centre, scaled from the 1280 x 494 design faceplate to the UI's size.
    const auto area = editor->getScreenBounds();
    const int x = area.getX() + juce::roundToInt (1166.0 * area.getWidth() / 1280.0);
    const int y = area.getY() + juce::roundToInt (70.0 * area.getHeight() / 494.0);
    bool ok = run ({ "xdotool", "mousemove", juce::String (x), juce::String (y) });
    pump (300);
    ok = ok && run ({ "xdotool", "click", "1" });
    pump (500);
    if (! ok)
        std::cerr << "xdotool could not click AUTO\n";

    // Eight seconds of music in one go: the glue hears its six, and has no message tick to
    // decide on before the window closes.
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        int64_t position = 0;
        std::mt19937 rng (11);
        for (int n = 0; n < int (8.0 * rate) / block; ++n)
        {
            music (buffer, position, rng);
            instance->processBlock (buffer, midi);
        }
    }
    window.clearContentComponent();
    window.setVisible (false);
    editor.reset();

    // The window stays closed while the glue analyses and decides.
    pump (15000);
    const bool portsKept = hostValues (*instance) == before;
    std::cout << "window closed: the host's controls " << (portsKept ? "kept" : "changed") << "\n";
    ok = ok && portsKept && reopenedSoundsTheSame (host, *instance, "window closed");

    // Opened again, the faceplate hands the glue's settings to the host.
    editor.reset (instance->createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cerr << "no LV2 UI the second time\n";
        return 1;
    }
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    bool applied = false;
    for (int i = 0; i < 100 && ! applied; ++i)
    {
        pump (100);
        applied = hostValues (*instance) != before;
    }
    std::cout << "window opened again: the glue's settings " << (applied ? "reached" : "did not reach") << " the host\n";
    // JUCE's LV2 hosting shows what the UI wrote as soon as a block has read it, but writes it
    // into the ports, which are what it saves, only with the block after: the session is saved
    // once the host has played on, as any host does while its session is open.
    pump (50);
    ok = ok && applied && reopenedSoundsTheSame (host, *instance, "window opened again");

    window.clearContentComponent();
    editor.reset();
    hosted = nullptr;
    instance->releaseResources();
    return ok ? 0 : 1;
}
