#pragma once
#include "Facade.h"
#include "VeskEditor.h"
#include "VeskProcessor.h"
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

inline juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// What the host sees of change gestures, parameter by parameter.
struct GestureCount : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }

    int totalBegins() const
    {
        int n = 0;
        for (auto& [index, count] : begins)
            n += count;
        return n;
    }

    std::map<int, int> begins, ends;
};

// A real processor with its real editor, opened headless.
struct EditorHarness
{
    EditorHarness() : editor (std::make_unique<VeskEditor> (processor)) {}

    VeskEditor::Facade& facade() { return editor->getFacade(); }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.valueTree.getParameter (id); }

    // A change as the host makes it: through the parameter, not through any widget.
    void hostSets (const char* id, float plainValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            editor->timerCallback();
    }

    VeskProcessor processor;
    std::unique_ptr<VeskEditor> editor;
};

// Counts the repaint requests that reach a component, by standing in as its image cache.
// Only for components that are not painted while it is installed.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    static RepaintCounter& installOn (juce::Component& c)
    {
        auto* counter = new RepaintCounter();
        c.setCachedComponentImage (counter);   // the component owns it
        counter->clear();                      // installing repaints once
        return *counter;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { areas.push_back ({ 0, 0, 1 << 20, 1 << 20 }); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return true; }
    void releaseResources() override {}

    int count() const { return (int) areas.size(); }
    int countIn (juce::Rectangle<int> region) const
    {
        int n = 0;
        for (auto& a : areas)
            n += a.intersects (region) ? 1 : 0;
        return n;
    }
    void clear() { areas.clear(); }

private:
    std::vector<juce::Rectangle<int>> areas;
};

// A mouse event as the desktop would deliver it to the component.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::Point<float> downAt,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, downAt, now, 1, position != downAt);
}
