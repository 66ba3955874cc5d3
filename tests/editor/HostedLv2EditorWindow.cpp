// Loads the built Vesk.lv2 through JUCE's LV2 hosting, opens the plug-in's own UI (the
// faceplate, embedded in a host window) and drags the COMPRESS knob upwards with the X
// server's test extension, as a user would: the host must see its COMPRESS control port
// move. Meant to run under window-screenshot.sh (a virtual X display).
//   vesk_hosted_lv2_editor_window <folder holding Vesk.lv2>
#include "HostLoop.h"
#include <iostream>

using hostloop::hosted;
using hostloop::pump;
using hostloop::run;

int main (int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    juce::ScopedJuceInitialiser_GUI gui;

    juce::LV2PluginFormat format;
    const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (juce::File (argv[1]).getFullPathName()), false);
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, "https://corvale.audio/plugins/vesk");
    juce::String error;
    auto instance = types.isEmpty() ? nullptr : format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    if (instance == nullptr)
    {
        std::cerr << "cannot load Vesk.lv2: " << error << " (found: " << uris.joinIntoString (", ") << ")\n";
        return 1;
    }
    instance->prepareToPlay (48000.0, 512);
    hosted = instance.get();
    juce::AudioProcessorParameter* compress = nullptr;
    for (auto* p : instance->getParameters())
        if (p->getName (64) == "Compress")
            compress = p;
    if (compress == nullptr)
    {
        std::cerr << "the host shows no Compress control\n";
        return 1;
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cerr << "no LV2 UI\n";
        return 1;
    }
    std::cout << "hosted LV2 UI " << editor->getWidth() << " x " << editor->getHeight() << "\n";

    juce::DocumentWindow window ("Vesk LV2 host", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);
    pump (1500);

    // The COMPRESS knob's centre, scaled from the 1280 x 494 design faceplate to the UI's size.
    const auto area = editor->getScreenBounds();
    const int x = area.getX() + juce::roundToInt (400.0 * area.getWidth() / 1280.0);
    const int y = area.getY() + juce::roundToInt (148.0 * area.getHeight() / 494.0);
    const auto compressNow = [&] { return compress->getText (compress->getValue(), 64).getFloatValue(); };
    const float before = compressNow();
    // A drag upwards, as a hand does it. On a busy machine the UI may not yet take the pointer
    // when the first one comes: it is dragged again only after the host has been seen not to
    // move (a drag that did land is never repeated).
    bool dragged = true;
    float after = before;
    for (int attempt = 0; attempt < 3 && dragged && after <= before + 0.5f; ++attempt)
    {
        dragged = run ({ "xdotool", "mousemove", juce::String (x), juce::String (y) });
        pump (300);
        dragged = dragged && run ({ "xdotool", "mousedown", "1" });
        for (int step = 1; step <= 12 && dragged; ++step)
        {
            pump (60);
            dragged = run ({ "xdotool", "mousemove", juce::String (x), juce::String (y - 10 * step) });
        }
        pump (60);
        dragged = dragged && run ({ "xdotool", "mouseup", "1" });
        // What the UI wrote reaches the host with the next audio blocks: up to five seconds.
        for (int waited = 0; waited < 50 && compressNow() <= before + 0.5f; ++waited)
            pump (100);
        after = compressNow();
    }
    std::cout << "COMPRESS as the host sees it: " << before << " before the drag, " << after << " after\n";

    const juce::File taken (juce::SystemStats::getEnvironmentVariable ("VESK_SCREENSHOT_TAKEN", {}));
    for (int i = 0; i < 600 && ! taken.existsAsFile(); ++i)
        pump (100);
    window.clearContentComponent();
    editor.reset();
    hosted = nullptr;
    instance->releaseResources();
    if (! dragged)
        std::cerr << "xdotool could not drag\n";
    return dragged && after > before + 0.5f ? 0 : 1;
}
