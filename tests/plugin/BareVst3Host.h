#pragma once
#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wunused-parameter", "-Wnon-virtual-dtor", "-Wextra-semi")
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

// The built Vesk.vst3 driven through the bare VST3 interfaces, as a host that is not built
// with JUCE drives it: the module's own factory, the component and its edit controller
// connected to each other, and the host's IComponentHandler given to the controller. No
// editor is opened, so the host's thread is not the plug-in's message thread (as in a
// headless host, or any host before it shows the plug-in's window).
namespace bare
{
// What the host does when the controller calls it back (any of IComponentHandler and
// IComponentHandler2): the name of the call, for example "restartComponent".
using Callback = std::function<void (const char* call)>;

class Vesk
{
public:
    // Loads the module from the bundle and makes one component and one edit controller;
    // fails the current test when something is missing.
    Vesk (const juce::File& bundle, Callback hostCallback);
    ~Vesk();

    bool loaded() const;
    Steinberg::Vst::IComponent& component();
    Steinberg::Vst::IEditController& controller();

private:
    struct Parts;
    std::unique_ptr<Parts> parts;
};

// A read/write IBStream over a copy of the block (reference count 1), as hosts hand states to
// plug-ins.
Steinberg::IBStream* newStream (const juce::MemoryBlock& contents);
}
