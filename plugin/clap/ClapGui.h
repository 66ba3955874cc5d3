#pragma once
#include "ClapAbi.h"
#include <juce_audio_processors/juce_audio_processors.h>
// JUCE's message thread and the host-driven loop; this header has no include guard of its own.
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#include <memory>

// The faceplate embedded in the host's X11 window. While one is open, the host's main thread
// runs JUCE's messages (the faceplate's, the glue's, the parameters' announcements), pumped
// from a timer the host calls; the plug-in's own message thread rests until the last one
// closes. Every change made here reaches the host through the parameters' queue.
class ClapGui : private juce::Component,
                private juce::ComponentListener
{
public:
    // Main thread, with JUCE's messages already on it (see ClapInstance::createGui).
    ClapGui (juce::AudioProcessor& processor, const clap_host& host, const clap_host_timer_support& timers);
    ~ClapGui() override;

    bool valid() const noexcept { return editor != nullptr; }
    bool embedIn (clap_xwnd parent);
    void show (bool visible) { setVisible (visible); }

    void size (uint32_t& width, uint32_t& height) const;
    void hints (clap_gui_resize_hints& out) const;
    void adjust (uint32_t& width, uint32_t& height) const;   // the closest faceplate size that fits
    bool resizeForHost (uint32_t width, uint32_t height);

    void onTimer() { eventLoop->processPendingEvents(); }

private:
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    void resized() override;
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override;

    juce::SharedResourcePointer<juce::HostDrivenEventLoop> eventLoop;   // first: the host's main thread runs JUCE's messages
    const clap_host& host;
    const clap_host_timer_support& timers;
    const clap_host_gui* hostGui = nullptr;
    clap_id timer = CLAP_INVALID_ID;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool resizingForHost = false;
};
