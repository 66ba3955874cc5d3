#include "ProcessorSetup.h"
#include "FactoryPresets.h"
#include "SettingsFromReport.h"
#include "SettingsWriter.h"
#include "StateChunk.h"
#include "TypedValues.h"
#include "VeskProcessor.h"
#include "VstPresetFile.h"
#include <mutex>

namespace vesk::render
{
namespace
{
// A preset file saved by a VST3 host: only Vesk's own, undamaged state is taken.
void applyPresetFile (VeskProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        throw Failure { "cannot read " + file.getFullPathName().toStdString() };
    const auto contents = presets::readVstPreset (bytes);
    const auto why = contents.error.isNotEmpty() ? contents.error
                   : contents.classId != presets::veskClassId ? "the preset belongs to another plug-in (class " + contents.classId + ")"
                   : state::restore (processor.valueTree, processor.engine, contents.componentState.getData(),
                                    static_cast<int> (contents.componentState.getSize()))
                       ? juce::String()
                       : juce::String ("the preset file is damaged: its Vesk state cannot be read");
    if (why.isNotEmpty())
        throw Failure { file.getFileName().toStdString() + ": " + why.toStdString() + "; nothing was changed" };
}

void applyPreset (VeskProcessor& processor, const juce::String& nameOrFile)
{
    if (const auto* preset = presets::find (presets::factory(), nameOrFile.toStdString()))
    {
        const auto error = presets::apply (*preset, processor.valueTree);
        if (error.isNotEmpty())
            throw Failure { error.toStdString() };
        return;
    }
    if (nameOrFile.endsWithIgnoreCase (".vstpreset"))
        return applyPresetFile (processor, fileArgument (nameOrFile.toStdString()));
    throw Failure { "no preset named \"" + nameOrFile.toStdString() + "\" (see --list-presets)" };
}

// Processors are made and set up one at a time: their parameter trees share JUCE's
// global string pool and message machinery, which are not meant for many threads at once.
std::mutex& setupLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

void applySettings (VeskProcessor& processor, const Options& o)
{
    if (o.settingsFrom != juce::File())
    {
        bool normalised = false;
        for (const auto& [id, value] : readReportSettings (o.settingsFrom, normalised))
        {
            auto* parameter = processor.valueTree.getParameter (id);
            if (parameter == nullptr)
                throw Failure { "--settings-from: the report names a parameter Vesk does not have: \"" + id.toStdString() + "\"" };
            const float held = normalised ? static_cast<float> (value) : parameter->convertTo0to1 (static_cast<float> (value));
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, held));
            parameter->endChangeGesture();
        }
    }
    for (const auto& [id, text] : o.settings)
    {
        if (text.isEmpty())
        {
            applyPreset (processor, id);
            continue;
        }
        auto* parameter = processor.valueTree.getParameter (id);
        if (parameter == nullptr)
            throw Failure { "unknown parameter \"" + id.toStdString() + "\" (see --list)" };
        if (! tools::setFromText (*parameter, text))
            throw Failure { "\"" + text.toStdString() + "\" is not a value for " + id.toStdString() };
    }
}

void LockedDelete::operator() (VeskProcessor* processor) const
{
    const std::lock_guard<std::mutex> hold (setupLock());
    delete processor;
}

ProcessorPtr makeProcessor (int channels, const Options& options, const corvale::autoreglage::SettingsList& glueSettings)
{
    const std::lock_guard<std::mutex> hold (setupLock());
    std::unique_ptr<VeskProcessor> processor (new VeskProcessor());
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor->setBusesLayout (layout);
    applySettings (*processor, options);
    if (! glueSettings.empty())
        corvale::autoreglage::applySettings (processor->valueTree, glueSettings);
    return ProcessorPtr (processor.release());
}

juce::String presetList()
{
    int width = 0;
    for (const auto& preset : presets::factory())
        width = juce::jmax (width, juce::String::fromUTF8 (preset.name.c_str()).length());
    juce::String text;
    for (const auto& preset : presets::factory())
        text << juce::String::fromUTF8 (preset.name.c_str()).paddedRight (' ', width + 2)
             << juce::String::fromUTF8 (preset.about.c_str()) << "\n";
    return text;
}
} // namespace vesk::render
