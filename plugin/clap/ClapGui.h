#pragma once
#include "ClapAbi.h"
#include <juce_audio_processors/juce_audio_processors.h>
#if JUCE_LINUX
// JUCE's message thread and the host-driven loop; this header has no include guard of its own.
#include <juce_LinuxMessageThread.h>
#include "JuceCompat.h"
#endif
#include <memory>

// The faceplate embedded in the host's window: X11 on Linux, Win32 on Windows.
// On Linux, while one is open, the host's main thread runs JUCE's messages (the faceplate's,
// the glue's, the parameters' announcements), pumped from a timer the host calls; the
// plug-in's own message thread rests until the last one closes. On Windows the host's main
// thread is JUCE's message thread all along, and the host's own message loop dispatches the
// faceplate's window messages. Every change made here reaches the host through the
// parameters' queue.
class ClapGui : private juce::Component,
                private juce::ComponentListener
{
public:
    // Main thread, with JUCE's messages already on it (see ClapInstance::createGui). The timers
    // are the host's on Linux; Windows needs none.
    ClapGui (juce::AudioProcessor& processor, const clap_host& host, const clap_host_timer_support* timers);
    ~ClapGui() override;

    bool valid() const noexcept { return editor != nullptr; }
    bool embedIn (const clap_window& parent);
    void show (bool visible);

    void size (uint32_t& width, uint32_t& height) const;
    void hints (clap_gui_resize_hints& out) const;
    void adjust (uint32_t& width, uint32_t& height) const;   // the closest faceplate size that fits
    bool resizeForHost (uint32_t width, uint32_t height);

    void onTimer();

private:
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    void resized() override;
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override;

#if JUCE_LINUX
    juce::SharedResourcePointer<vesk::compat::pluginClient::HostDrivenEventLoop> eventLoop;   // first: the host's main thread runs JUCE's messages
#endif
    const clap_host& host;
    const clap_host_timer_support* timers;
    const clap_host_gui* hostGui = nullptr;
    clap_id timer = CLAP_INVALID_ID;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool resizingForHost = false;
};
