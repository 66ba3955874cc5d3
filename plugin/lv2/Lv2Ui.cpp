// The faceplate as the LV2 plug-in's UI, embedded in the host's window (X11). It needs the
// plug-in instance itself (instance-access): the faceplate reads the meters and runs the
// glue on the very processor the host runs. Every change made here (a knob, a lever, the
// glue applying its settings) is written to the host's control port, with touch for
// gestures; the host's own changes come back as port events and move the controls.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "Lv2Features.h"
#include "Lv2Instance.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_LinuxMessageThread.h>
#include "JuceCompat.h"
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <array>
#include <cstring>

namespace
{
using vesk::lv2::featureData;

class Lv2Ui : private juce::Component,
              private juce::ComponentListener,
              private juce::AudioProcessorListener
{
public:
    Lv2Ui (Lv2Instance& pluginIn, LV2UI_Write_Function writeIn, LV2UI_Controller controllerIn, void* parent,
           const LV2UI_Resize* resizeIn, const LV2UI_Touch* touchIn)
        : plugin (pluginIn), write (writeIn), controller (controllerIn), hostResize (resizeIn), touch (touchIn),
          editor (plugin.processor().createEditorIfNeeded())
    {
        setOpaque (true);
        if (editor != nullptr)
        {
            setSize (editor->getWidth(), editor->getHeight());
            addAndMakeVisible (*editor);
            editor->addComponentListener (this);
        }
        addToDesktop (0, parent);
        setVisible (true);
        plugin.processor().addListener (this);
        requestHostSize();
        plugin.setWindowOpen (true);
    }

    ~Lv2Ui() override
    {
        plugin.setWindowOpen (false);
        plugin.processor().removeListener (this);
        for (size_t i = 0; i < touched.size(); ++i)
            if (touched[i])
                sendTouch ((int) i, false);
        if (editor != nullptr)
            editor->removeComponentListener (this);
        editor.reset();
    }

    LV2UI_Widget widget() { return reinterpret_cast<LV2UI_Widget> (getWindowHandle()); }

    // The host's view of a port changed (automation, its own controls, a preset).
    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        if (format != 0 || size != sizeof (float) || buffer == nullptr || ! vesk::lv2::isParameterPort (port))
            return;
        const int index = (int) (port - vesk::lv2::firstParameter);
        // While the user holds a control, the host only echoes what we sent it.
        if (touched[(size_t) index])
            return;
        float value;
        std::memcpy (&value, buffer, sizeof (value));
        plugin.ports().takeHostValue (index, value);
    }

    int hostResized (int width, int height)
    {
        const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
        setSize (width, height);
        return 0;
    }

    int idle()
    {
        eventLoop->processPendingEvents();
        return 0;
    }

private:
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void resized() override
    {
        if (editor != nullptr && resizingForHost)
            editor->setBoundsConstrained (getLocalBounds());
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized && ! resizingForHost)
            requestHostSize();
    }

    void requestHostSize()
    {
        if (editor == nullptr)
            return;
        const juce::ScopedValueSetter<bool> fromEditor (resizingForHost, false);
        setSize (editor->getWidth(), editor->getHeight());
        if (hostResize != nullptr && hostResize->ui_resize != nullptr)
            hostResize->ui_resize (hostResize->handle, editor->getWidth(), editor->getHeight());
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float normalised) override
    {
        if (! juce::isPositiveAndBelow (index, (int) vesk::params::count) || plugin.ports().isAnnouncingHostChange()
            || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;
        const float plain = plugin.ports().parameter (index).convertFrom0to1 (normalised);
        write (controller, vesk::lv2::parameterPort (index), sizeof (float), 0, &plain);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { setTouched (index, true); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { setTouched (index, false); }

    void setTouched (int index, bool grabbed)
    {
        if (! juce::isPositiveAndBelow (index, (int) vesk::params::count) || touched[(size_t) index] == grabbed)
            return;
        touched[(size_t) index] = grabbed;
        sendTouch (index, grabbed);
    }

    void sendTouch (int index, bool grabbed)
    {
        if (touch != nullptr && touch->touch != nullptr)
            touch->touch (touch->handle, vesk::lv2::parameterPort (index), grabbed);
    }

    juce::SharedResourcePointer<vesk::compat::pluginClient::HostDrivenEventLoop> eventLoop;   // first: the host's UI thread runs JUCE's messages
    Lv2Instance& plugin;
    const LV2UI_Write_Function write;
    const LV2UI_Controller controller;
    const LV2UI_Resize* const hostResize;
    const LV2UI_Touch* const touch;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::array<bool, vesk::params::count> touched {};
    bool resizingForHost = false;
};

Lv2Ui& ui (LV2UI_Handle handle) { return *static_cast<Lv2Ui*> (handle); }

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                          LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    auto* plugin = static_cast<Lv2Instance*> (const_cast<void*> (featureData (features, LV2_INSTANCE_ACCESS_URI)));
    auto* parent = const_cast<void*> (featureData (features, LV2_UI__parent));
    // One faceplate per instance: the processor has one editor at a time.
    if (plugin == nullptr || parent == nullptr || write == nullptr || widget == nullptr
        || plugin->processor().getActiveEditor() != nullptr)
        return nullptr;
    const juce::SharedResourcePointer<vesk::compat::pluginClient::HostDrivenEventLoop> eventLoop;
    auto* created = new Lv2Ui (*plugin, write, controller, parent,
                               static_cast<const LV2UI_Resize*> (featureData (features, LV2_UI__resize)),
                               static_cast<const LV2UI_Touch*> (featureData (features, LV2_UI__touch)));
    *widget = created->widget();
    return created;
}

void cleanup (LV2UI_Handle handle)
{
    const juce::SharedResourcePointer<vesk::compat::pluginClient::HostDrivenEventLoop> eventLoop;
    delete &ui (handle);
}

const void* extensionData (const char* uri)
{
    static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle h) { return ui (h).idle(); } };
    static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle h, int w, int hgt) { return ui (h).hostResized (w, hgt); } };
    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idle;
    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return &resize;
    return nullptr;
}

const LV2UI_Descriptor descriptor {
    vesk::lv2::uiUri,
    instantiate,
    cleanup,
    [] (LV2UI_Handle h, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    { ui (h).portEvent (port, size, format, buffer); },
    extensionData
};
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
