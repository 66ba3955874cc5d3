// Loads the built Vesk.vst3 as a host does, opens its editor in a desktop window and keeps
// it up until the screenshot has been taken (see window-screenshot.sh).
//   vesk_hosted_editor_window <Vesk.vst3 bundle>
#include <juce_audio_processors/juce_audio_processors.h>
#include <filesystem>
#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    juce::ScopedJuceInitialiser_GUI gui;

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::OwnedArray<juce::PluginDescription> types;
    const auto bundle = std::filesystem::weakly_canonical (argv[1]).string();   // the bundle, without ".."
    formats.getFormat (0)->findAllTypesForFile (types, juce::String::fromUTF8 (bundle.c_str()));
    if (types.isEmpty())
    {
        std::cerr << "no plug-in in " << argv[1] << "\n";
        return 1;
    }
    juce::String error;
    auto instance = formats.createPluginInstance (*types[0], 48000.0, 512, error);
    if (instance == nullptr)
    {
        std::cerr << "cannot load: " << error << "\n";
        return 1;
    }
    instance->prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cerr << "no editor\n";
        return 1;
    }
    std::cout << "hosted editor " << editor->getWidth() << " x " << editor->getHeight() << "\n";
    const bool designSize = editor->getWidth() == 1280 && editor->getHeight() == 494;

    juce::DocumentWindow window ("Vesk VST3 host", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);

    const juce::File taken (juce::SystemStats::getEnvironmentVariable ("VESK_SCREENSHOT_TAKEN", {}));
    for (int i = 0; i < 600 && ! taken.existsAsFile(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    window.clearContentComponent();
    editor.reset();
    instance->releaseResources();
    return designSize ? 0 : 1;
}
