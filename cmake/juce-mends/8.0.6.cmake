# The project's own changes to JUCE 8.0.6 (Debian 13's), applied by MendedJuce.cmake.
# Each one: the file, why, the exact text it replaces, and what replaces it. Every fault
# mended for 7.0.5 was looked at again here; the developer guide lists each verdict.

# Host parameter changes arrive on the audio thread, where the VST3 client notified each
# parameter's listeners at once: under the parameter's listener lock, the value tree
# adapter's lock and the processor's listener lock, which the message thread holds while it
# notifies (state restores, the editor, the edit controller), so the audio thread could wait
# for it. The parameter now takes its new value at once (the processor reads it from there)
# and its listeners hear of it on the message thread, within a timer tick, or before the
# state is saved or restored. Hosts see the same values; nothing is announced back to them
# that was not before.
vesk_juce_mend(juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    "VST3: host changes without listener locks on the audio thread"
    [=[    const InParameterChangedCallbackSetter scopedSetter { inParameterChangedCallback };
    param.setValueNotifyingHost (newValue);
}
]=]
    [=[    const InParameterChangedCallbackSetter scopedSetter { inParameterChangedCallback };
    param.setValueNotifyingHost (newValue);
}

// Host changes that arrive on the audio thread: the parameter takes the value at once, its
// listeners hear of it on the message thread (flush), so the audio thread never waits for
// a listener lock that the message thread holds while it notifies.
class AudioThreadParameterChanges : private Timer
{
public:
    explicit AudioThreadParameterChanges (AudioProcessor& processor)
        : parameters (processor.getParameters()),
          pending (new std::atomic<bool>[(size_t) parameters.size()]())
    {
        startTimer (20);
    }

    // The host destroys the component on a thread of its own, and on Linux, with no editor
    // open, the message thread is the plug-in's own and may be inside timerCallback at that
    // moment, writing the pending flags that are about to be freed (the heap was corrupted
    // that way when a host closed the faceplate and unloaded the plug-in). The timer stops
    // with the message thread held: once this returns, no callback runs or can start.
    ~AudioThreadParameterChanges() override
    {
        const MessageManagerLock mmLock;
        stopTimer();
    }

    void set (AudioProcessorParameter& param, float newValue)
    {
        const auto index = param.getParameterIndex();

        if (! isPositiveAndBelow (index, parameters.size()) || parameters.getUnchecked (index) != &param)
        {
            setValueAndNotifyIfChanged (param, newValue);   // the wrapper's own parameters
            return;
        }

        if (param.getValue() == newValue)
            return;

        param.setValue (newValue);
        pending[(size_t) index].store (true, std::memory_order_release);
    }

    // Tells the listeners of every change still pending.
    void flush()
    {
        for (int i = 0; i < parameters.size(); ++i)
        {
            if (pending[(size_t) i].exchange (false, std::memory_order_acq_rel))
            {
                auto* param = parameters.getUnchecked (i);
                const InParameterChangedCallbackSetter scopedSetter { inParameterChangedCallback };
                param->sendValueChangedMessageToListeners (param->getValue());
            }
        }
    }

private:
    void timerCallback() override { flush(); }

    const Array<AudioProcessorParameter*> parameters;
    std::unique_ptr<std::atomic<bool>[]> pending;
};
]=])
vesk_juce_mend(juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    "VST3: host changes without listener locks on the audio thread (process)"
    [=[                        setValueAndNotifyIfChanged (*param, (float) change->value);]=]
    [=[                        audioThreadChanges.set (*param, (float) change->value);]=])
vesk_juce_mend(juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    "VST3: host changes without listener locks on the audio thread (state saved)"
    [=[    void getStateInformation (MemoryBlock& destData)
    {
        pluginInstance->getStateInformation (destData);]=]
    [=[    void getStateInformation (MemoryBlock& destData)
    {
        audioThreadChanges.flush();
        pluginInstance->getStateInformation (destData);]=])
vesk_juce_mend(juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    "VST3: host changes without listener locks on the audio thread (state restored)"
    [=[    void setStateInformation (const void* data, int sizeAsInt)
    {
        bool unusedState = false;]=]
    [=[    void setStateInformation (const void* data, int sizeAsInt)
    {
        audioThreadChanges.flush();
        bool unusedState = false;]=])
vesk_juce_mend(juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    "VST3: host changes without listener locks on the audio thread (member)"
    [=[    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceVST3Component)]=]
    [=[    // Last, so that its timer stops before anything it reads goes.
    AudioThreadParameterChanges audioThreadChanges { *pluginInstance };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceVST3Component)]=])

# The VST3 edit controller during a host's state restore. A host restores a state (a preset,
# a reopened project) by handing it to the component and then to the edit controller
# (setComponentState), and reads the values back once the controller has them. The
# controller takes every value there, and then called restartComponent (kParamValuesChanged)
# from inside the host's own call: Ardour 7.3 holds a lock around that call and its
# restartComponent waits for the same lock, so loading a .vstpreset there never returned.
# Nothing is called on the host from inside its call: it reads the values after the call.
vesk_juce_mend(juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    "VST3: no call back into the host from inside its setComponentState"
    [=[        audioProcessor->updateParameterMapping();

        if (auto* handler = getComponentHandler())
            handler->restartComponent (Vst::kParamValuesChanged | Vst::kParamIDMappingChanged);

        return kResultOk;]=]
    [=[        audioProcessor->updateParameterMapping();

        // The host reads the values back once this returns; nothing is called on the host
        // from inside its own call, where it may hold locks.
        return kResultOk;]=])

# juce_core writes the date and time of its compilation into every binary, so two builds of
# the same commit never have the same bytes. Nothing in Vesk asks for that date: it is now the
# start of the Unix epoch.
vesk_juce_mend(juce_core/juce_core_CompilationTime.cpp
    "Reproducible builds: no compile date in the binaries"
    [=[const char* juce_compilationDate = __DATE__;
const char* juce_compilationTime = __TIME__;]=]
    [=[// Builds are reproducible: no compile date is written into the binaries (Vesk).
const char* juce_compilationDate = "Jan  1 1970";
const char* juce_compilationTime = "00:00:00";]=])

# A stepped parameter's plain value is its step index in VST3 (0 to stepCount): hosts build
# their own dialogs and automation on it (Qtractor's spin boxes, typing 2 into RATIO's for
# 4:1). The VST3 client gave the normalised value as the plain one, so hosts could reach only
# the first and last choice. Plain values are step indices now, and convert back to exactly
# the normalised value of that step (i / stepCount, what the parameter itself holds for it).
# From the normalised side, the step is the one the parameter reads there: the plain value
# always names the choice in force. Continuous parameters keep the identity.
vesk_juce_mend(juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    "VST3: a stepped parameter's plain value is its step index"
    [=[        Vst::ParamValue toPlain (Vst::ParamValue v) const override       { return v; }
        Vst::ParamValue toNormalized (Vst::ParamValue v) const override  { return v; }

    private:
        JuceVST3EditController& owner;
        AudioProcessorParameter& param;]=]
    [=[        Vst::ParamValue toPlain (Vst::ParamValue v) const override
        {
            if (info.stepCount <= 0)
                return v;

            v = jlimit (0.0, 1.0, v);

            // The step the parameter itself reads there: choices and switches round halves
            // their own ways.
            if (auto* ranged = dynamic_cast<const RangedAudioParameter*> (&param))
            {
                const auto& range = ranged->getNormalisableRange();

                if (range.interval > 0.0f)
                    return jlimit (0.0, (double) info.stepCount,
                                   std::round ((double) (range.convertFrom0to1 ((float) v) - range.start) / range.interval));
            }

            return std::floor (v * info.stepCount + 0.5);
        }

        Vst::ParamValue toNormalized (Vst::ParamValue v) const override
        {
            if (info.stepCount <= 0)
                return v;

            return jlimit (0.0, 1.0, std::floor (v + 0.5) / info.stepCount);
        }

    private:
        JuceVST3EditController& owner;
        AudioProcessorParameter& param;]=])

# The host's run loop is given the one event handler once for each of JUCE's descriptors, and
# was asked once to unregister it. Hosts count that differently: some take every registration
# of the handler off in one call, others (Steinberg's own sample host) only one per call, and
# kept the rest, with their references, until they quit, when they released them into the
# unloaded Vesk.so and crashed. Each registration the host accepted is now undone by a call of
# its own, until the host answers that it has none left.
vesk_juce_mend(juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    "VST3 Linux: one unregistration per registration (registered)"
    [=[            for (auto& fd : LinuxEventLoopInternal::getRegisteredFds())
                loop->registerEventHandler (handler, fd);
        }]=]
    [=[            for (auto& fd : LinuxEventLoopInternal::getRegisteredFds())
                if (loop->registerEventHandler (handler, fd) == kResultOk)
                    ++registrations;
        }]=])
vesk_juce_mend(juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    "VST3 Linux: one unregistration per registration (unregistered)"
    [=[            if (loop == nullptr)
                return;

            loop->unregisterEventHandler (handler);
        }]=]
    [=[            if (loop == nullptr)
                return;

            // Hosts that take all of a handler's registrations off at once answer the next
            // call with "none": that ends it.
            for (; registrations > 0; --registrations)
                if (loop->unregisterEventHandler (handler) != kResultOk)
                    break;
        }]=])
vesk_juce_mend(juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    "VST3 Linux: one unregistration per registration (count)"
    [=[            std::swap (other.loop, loop);
            std::swap (other.handler, handler);
        }

        Linux::IRunLoop* loop = nullptr;
        Linux::IEventHandler* handler = nullptr;]=]
    [=[            std::swap (other.loop, loop);
            std::swap (other.handler, handler);
            std::swap (other.registrations, registrations);
        }

        Linux::IRunLoop* loop = nullptr;
        Linux::IEventHandler* handler = nullptr;
        int registrations = 0;   // that the host accepted]=])

# X errors on JUCE's own connection never reach the host's error handler. In a plug-in the
# process's X error handler is the host's, and GDK's (Ardour, and every GTK host) ends the
# process. JUCE's requests can fail at any moment through no fault of its own: a window it
# walks up to on focus-out (the window manager's frame of a window just closed), or its own
# window, destroyed with the host's parent before the editor is removed. Ardour quit that way
# when the faceplate was closed. While JUCE holds its X lock, which it takes around its
# requests and around reading its events (where the replies and errors of earlier requests
# arrive), an error handler of its own is in place: errors on JUCE's connection are ignored,
# as JUCE's Standalone ignores them; errors on any other connection go to the handler that
# was there before. Nothing is left installed between JUCE's calls, so no host handler ever
# chains to code that may be unloaded.
vesk_juce_mend(juce_gui_basics/native/juce_XWindowSystem_linux.cpp
    "X11: errors on JUCE's own connection never reach the host's handler"
    [=[XWindowSystemUtilities::ScopedXLock::ScopedXLock()
{
    if (auto* xWindow = XWindowSystem::getInstanceWithoutCreating())
        if (auto* d = xWindow->getDisplay())
            X11Symbols::getInstance()->xLockDisplay (d);
}

XWindowSystemUtilities::ScopedXLock::~ScopedXLock()
{
    if (auto* xWindow = XWindowSystem::getInstanceWithoutCreating())
        if (auto* d = xWindow->getDisplay())
            X11Symbols::getInstance()->xUnlockDisplay (d);
}]=]
    [=[// One handler for the whole process, in place while any thread is inside a ScopedXLock:
// the host's thread and JUCE's own message thread can both be (a host may call the plug-in
// while JUCE's thread runs), so the count is shared and guarded, and what the handler reads
// is atomic.
namespace OwnConnectionErrors
{
    static std::mutex installing;
    static int depth = 0;
    static std::atomic<XErrorHandler> outerHandler { nullptr };
    static std::atomic<::Display*> ownDisplay { nullptr };

    static int handler (::Display* d, XErrorEvent* event)
    {
        if (d == ownDisplay.load())
            return 0;

        const auto outer = outerHandler.load();
        return outer != nullptr ? outer (d, event) : 0;
    }

    static void enter (::Display* d)
    {
        const std::lock_guard<std::mutex> lock (installing);

        if (depth++ > 0)
            return;

        ownDisplay = d;
        outerHandler = X11Symbols::getInstance()->xSetErrorHandler (handler);
    }

    static void leave()
    {
        const std::lock_guard<std::mutex> lock (installing);

        if (--depth > 0)
            return;

        X11Symbols::getInstance()->xSetErrorHandler (outerHandler.exchange (nullptr));
    }
}

XWindowSystemUtilities::ScopedXLock::ScopedXLock()
{
    if (auto* xWindow = XWindowSystem::getInstanceWithoutCreating())
        if (auto* d = xWindow->getDisplay())
        {
            trapsErrors = true;
            OwnConnectionErrors::enter (d);
            X11Symbols::getInstance()->xLockDisplay (d);
        }
}

XWindowSystemUtilities::ScopedXLock::~ScopedXLock()
{
    if (auto* xWindow = XWindowSystem::getInstanceWithoutCreating())
        if (auto* d = xWindow->getDisplay())
            X11Symbols::getInstance()->xUnlockDisplay (d);

    // Also when the connection was closed inside this scope (the display's own teardown).
    if (trapsErrors)
        OwnConnectionErrors::leave();
}]=])
vesk_juce_mend(juce_gui_basics/native/juce_XWindowSystem_linux.h
    "X11: errors on JUCE's own connection never reach the host's handler (lock)"
    [=[    struct ScopedXLock
    {
        ScopedXLock();
        ~ScopedXLock();
    };]=]
    [=[    struct ScopedXLock
    {
        ScopedXLock();
        ~ScopedXLock();

        bool trapsErrors = false;
    };]=])

# On an X server where no window manager has run, the window-manager atoms do not exist yet:
# JUCE only looked them up, then set properties named by atom 0 (BadAtom), which Xlib's
# default handler, and a host's, answer by ending the process. They are interned now, as a
# window manager would have done.
vesk_juce_mend(juce_gui_basics/native/juce_XWindowSystem_linux.cpp
    "X11: the window-manager atoms are interned, not only looked up"
    [=[    protocols                    = getIfExists (display, "WM_PROTOCOLS");
    protocolList [TAKE_FOCUS]    = getIfExists (display, "WM_TAKE_FOCUS");
    protocolList [DELETE_WINDOW] = getIfExists (display, "WM_DELETE_WINDOW");
    protocolList [PING]          = getIfExists (display, "_NET_WM_PING");
    changeState                  = getIfExists (display, "WM_CHANGE_STATE");
    state                        = getIfExists (display, "WM_STATE");]=]
    [=[    protocols                    = getCreating (display, "WM_PROTOCOLS");
    protocolList [TAKE_FOCUS]    = getCreating (display, "WM_TAKE_FOCUS");
    protocolList [DELETE_WINDOW] = getCreating (display, "WM_DELETE_WINDOW");
    protocolList [PING]          = getCreating (display, "_NET_WM_PING");
    changeState                  = getCreating (display, "WM_CHANGE_STATE");
    state                        = getCreating (display, "WM_STATE");]=])
vesk_juce_mend(juce_gui_basics/native/juce_XWindowSystem_linux.cpp
    "X11: the window-manager atoms are interned, not only looked up (window state)"
    [=[    windowType                   = getIfExists (display, "_NET_WM_WINDOW_TYPE");
    windowState                  = getIfExists (display, "_NET_WM_STATE");
    windowStateHidden            = getIfExists (display, "_NET_WM_STATE_HIDDEN");]=]
    [=[    windowType                   = getCreating (display, "_NET_WM_WINDOW_TYPE");
    windowState                  = getCreating (display, "_NET_WM_STATE");
    windowStateHidden            = getCreating (display, "_NET_WM_STATE_HIDDEN");]=])

# Parameter values compared exactly again, as in 7.0.5. JUCE 8 takes a new value within a
# float step or two of the one held (approximatelyEqual's relative tolerance) for no change,
# in the value tree state's adapter and in the VST3 client: the raw value the engine reads,
# the state saved and a state restored could keep the neighbour of what the host or the state
# asked for (the factory presets built on Debian 13 held RECOVERY 0.40000007 for 400 ms where
# Debian 12's hold 0.40000004). Every change arrives now, and a saved state restores exactly.
vesk_juce_mend(juce_audio_processors/utilities/juce_AudioProcessorValueTreeState.cpp
    "Parameters: exact comparisons (a value set from a state)"
    [=[        if (! approximatelyEqual (value, (float) unnormalisedValue))
            setNormalisedValue (normalise (value));]=]
    [=[        if (value != (float) unnormalisedValue)   // exactly (Vesk)
            setNormalisedValue (normalise (value));]=])
vesk_juce_mend(juce_audio_processors/utilities/juce_AudioProcessorValueTreeState.cpp
    "Parameters: exact comparisons (the value written to the tree)"
    [=[            if (! approximatelyEqual ((float) *valueProperty, unnormalisedValue.load()))]=]
    [=[            if ((float) *valueProperty != unnormalisedValue.load())   // exactly (Vesk)]=])
vesk_juce_mend(juce_audio_processors/utilities/juce_AudioProcessorValueTreeState.cpp
    "Parameters: exact comparisons (the raw value)"
    [=[        if (! listenersNeedCalling && approximatelyEqual ((float) unnormalisedValue, newValue))
            return;]=]
    [=[        if (! listenersNeedCalling && (float) unnormalisedValue == newValue)   // exactly (Vesk)
            return;]=])
vesk_juce_mend(juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    "Parameters: exact comparisons (a host's change)"
    [=[    if (approximatelyEqual (param.getValue(), newValue))
        return;

    const InParameterChangedCallbackSetter scopedSetter { inParameterChangedCallback };]=]
    [=[    if (param.getValue() == newValue)   // exactly (Vesk)
        return;

    const InParameterChangedCallbackSetter scopedSetter { inParameterChangedCallback };]=])

# Text: the software renderer placed each cached glyph on the pixel row below its position,
# truncated ((int) y), where 7.0.5 took the nearest row: the faceplate's captions and scales
# sat a pixel higher in about half the places. The nearest row again.
vesk_juce_mend(juce_graphics/native/juce_RenderingHelpers.h
    "Text: glyphs on the nearest pixel row, as in 7.0.5"
    [=[                stack->fillEdgeTable (colourLayer->clip, drawPosition.x, (int) drawPosition.y);]=]
    [=[                stack->fillEdgeTable (colourLayer->clip, drawPosition.x, roundToInt (drawPosition.y));   // nearest row (Vesk)]=])

# A window's property change (any, on every repaint's frame update) looked up the
# _NET_FRAME_EXTENTS atom with a round trip outside JUCE's X lock, where the errors of JUCE's
# earlier requests could arrive (a repaint into a window the host had just destroyed with its
# parent) and reach the host's fatal handler: a CLAP host's faceplate test died that way. The
# lookup is made under the lock, where JUCE keeps its errors its own.
vesk_juce_mend(juce_gui_basics/native/juce_XWindowSystem_linux.cpp
    "X11: the frame extents looked up under JUCE's X lock"
    [=[    if (event.atom == XWindowSystemUtilities::Atoms::getIfExists (display, "_NET_FRAME_EXTENTS"))
        peer->updateBorderSize();]=]
    [=[    const auto frameExtents = [&]
    {
        XWindowSystemUtilities::ScopedXLock xLock;   // the round trip's errors stay JUCE's (Vesk)
        return XWindowSystemUtilities::Atoms::getIfExists (display, "_NET_FRAME_EXTENTS");
    }();

    if (event.atom == frameExtents)
        peer->updateBorderSize();]=])

# The readers of outside data (FLAC, XML, numbers in text): the same mends in 7.0.5 and 8.0.6.
include(${CMAKE_CURRENT_LIST_DIR}/shared/readers.cmake)

# The Windows build is made on Debian 12, with JUCE 7.0.5 and its Windows mends; those have
# not been looked at on this JUCE.
if(WIN32)
    message(FATAL_ERROR "JUCE 8.0.6: Vesk's Windows build is made with JUCE 7.0.5 (Debian 12); "
                        "the Windows faults mended there have not been looked at on 8.0.6.")
endif()
