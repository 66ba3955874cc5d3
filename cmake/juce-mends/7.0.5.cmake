# The project's own changes to JUCE 7.0.5 (Debian 12's), applied by MendedJuce.cmake.
# Each one: the file, why, the exact text it replaces, and what replaces it.

# The VST3 client's buffer mapper copied each bus's channel mapping (a std::vector) on every
# process call: one allocation and one free on the audio thread per callback.
vesk_juce_mend(juce_audio_processors/format_types/juce_VST3Common.h
    "VST3: no copy of the channel mapping on the audio thread"
    [=[            const auto mapping = map[busIndex];]=]
    [=[            const auto& mapping = map[busIndex];]=])

# Host parameter changes arrive on the audio thread, where the VST3 client notified each
# parameter's listeners at once: under the parameter's listener lock, the value tree
# adapter's lock and the processor's listener lock, which the message thread holds while it
# notifies (state restores, the editor, the edit controller), so the audio thread could wait
# for it. The parameter now takes its new value at once (the processor reads it from there)
# and its listeners hear of it on the message thread, within a timer tick, or before the
# state is saved or restored. Hosts see the same values; nothing is announced back to them
# that was not before.
vesk_juce_mend(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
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
vesk_juce_mend(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    "VST3: host changes without listener locks on the audio thread (process)"
    [=[                        setValueAndNotifyIfChanged (*param, (float) change->value);]=]
    [=[                        audioThreadChanges.set (*param, (float) change->value);]=])
vesk_juce_mend(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    "VST3: host changes without listener locks on the audio thread (state saved)"
    [=[    void getStateInformation (MemoryBlock& destData)
    {
        pluginInstance->getStateInformation (destData);]=]
    [=[    void getStateInformation (MemoryBlock& destData)
    {
        audioThreadChanges.flush();
        pluginInstance->getStateInformation (destData);]=])
vesk_juce_mend(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    "VST3: host changes without listener locks on the audio thread (state restored)"
    [=[    void setStateInformation (const void* data, int sizeAsInt)
    {
        bool unusedState = false;]=]
    [=[    void setStateInformation (const void* data, int sizeAsInt)
    {
        audioThreadChanges.flush();
        bool unusedState = false;]=])
vesk_juce_mend(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    "VST3: host changes without listener locks on the audio thread (member)"
    [=[    static const char* kJucePrivateDataIdentifier;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceVST3Component)]=]
    [=[    static const char* kJucePrivateDataIdentifier;

    // Last, so that its timer stops before anything it reads goes.
    AudioThreadParameterChanges audioThreadChanges { *pluginInstance };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceVST3Component)]=])

# ------------------------------------------------------------------------------------------
# The VST3 edit controller during a host's state restore.
#
# A host restores a state (a preset, a reopened project) by handing it to the component
# (setState) and then to the edit controller (setComponentState), and reads the values back
# once the controller has taken them. The controller called restartComponent
# (kParamValuesChanged) from inside setComponentState, that is, inside the host's own call:
# Ardour 7.3 holds a lock around that call and its restartComponent waits for the same lock,
# so loading a .vstpreset there never returned. Nothing is called on the host from inside its
# call any more. The controller takes every value at once and answers kResultOk ("the state is
# in place"; it answered kNotImplemented before), which is what makes Ardour read the values
# back after the call; JUCE's own hosting reads them back whatever the answer. Restarting
# later, on the plug-in's message thread, is not done: without an open editor that thread is
# the plug-in's own, not the host's (Linux), where IComponentHandler must not be called, and
# the host that asked for the restore already reads the values.
vesk_juce_mend(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    "VST3: no call back into the host from inside its setComponentState"
    [=[        if (auto* handler = getComponentHandler())
            handler->restartComponent (Vst::kParamValuesChanged);

        return Vst::EditController::setComponentState (stream);
    }]=]
    [=[        // The host reads the values back once this returns; nothing is called on the host
        // from inside its own call, where it may hold locks.
        ignoreUnused (stream);
        return getPluginInstance() != nullptr ? kResultOk : kNotImplemented;
    }]=])

# A stepped parameter's plain value is its step index in VST3 (0 to stepCount): hosts build
# their own dialogs and automation on it (Qtractor's spin boxes, typing 2 into RATIO's for
# 4:1). The VST3 client gave the normalised value as the plain one, so hosts could reach only
# the first and last choice. Plain values are step indices now, and convert back to exactly
# the normalised value of that step (i / stepCount, what the parameter itself holds for it).
# From the normalised side, the step is the one the parameter reads there: the plain value
# always names the choice in force. Continuous parameters keep the identity.
vesk_juce_mend(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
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

# juce_core wrote the date and time of its compilation into every binary (__DATE__ and
# __TIME__ in Time::getCompilationDate), so two builds of the same commit never had the
# same bytes, and ccache could carry an older build's date along. Nothing in Vesk asks for
# that date: it is now the start of the Unix epoch.
vesk_juce_mend(juce_core/time/juce_Time.cpp
    "Reproducible builds: no compile date in the binaries"
    [=[    dateTokens.addTokens (__DATE__, true);
    dateTokens.removeEmptyStrings (true);

    timeTokens.addTokens (__TIME__, ":", StringRef());]=]
    [=[    // Builds are reproducible: no compile date is written into the binaries.
    dateTokens.addTokens ("Jan  1 1970", true);
    dateTokens.removeEmptyStrings (true);

    timeTokens.addTokens ("00:00:00", ":", StringRef());]=])

# ------------------------------------------------------------------------------------------
# Linux: the faceplate in a host's window, however the host opens and closes it.
#
# The VST3 editor registered JUCE's file descriptors with the host's run loop, which it
# found through the frame, and unregistered them in removed() through the frame again. Hosts
# that clear the frame first (setFrame (nullptr), then removed(): Steinberg's own sample host
# among them) left the handlers registered, pointing into Vesk.so after it was unloaded: the
# host crashed on its next event or when it tore its run loop down. The view now keeps the
# run loop it registered with (a reference of its own) and unregisters through it, in
# removed(), when attached() comes again, or when the view goes without removed(). Closing
# one of several open views also took every view's registration off the run loop (the set of
# run loops is a multiset, and erase took all copies): only its own goes now.
vesk_juce_mend(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    "VST3 Linux: unregister through the run loop registered with (handler)"
    [=[    void registerHandlerForFrame (IPlugFrame* plugFrame)
    {
        if (auto* runLoop = getRunLoopFromFrame (plugFrame))
        {
            refreshAttachedEventLoop ([this, runLoop] { hostRunLoops.insert (runLoop); });
            updateCurrentMessageThread();
        }
    }

    void unregisterHandlerForFrame (IPlugFrame* plugFrame)
    {
        if (auto* runLoop = getRunLoopFromFrame (plugFrame))
            refreshAttachedEventLoop ([this, runLoop] { hostRunLoops.erase (runLoop); });
    }]=]
    [=[    // Returns the run loop registered with, holding the reference queryInterface gave,
    // to be handed back to unregisterHandlerForRunLoop; nullptr when the frame has none.
    Steinberg::Linux::IRunLoop* registerHandlerForFrame (IPlugFrame* plugFrame)
    {
        auto* runLoop = getRunLoopFromFrame (plugFrame);

        if (runLoop != nullptr)
        {
            refreshAttachedEventLoop ([this, runLoop] { hostRunLoops.insert (runLoop); });
            updateCurrentMessageThread();
        }

        return runLoop;
    }

    // Takes one registration off (others may use the same run loop) and releases its reference.
    void unregisterHandlerForRunLoop (Steinberg::Linux::IRunLoop* runLoop)
    {
        if (runLoop == nullptr)
            return;

        refreshAttachedEventLoop ([this, runLoop]
        {
            const auto found = hostRunLoops.find (runLoop);

            if (found != hostRunLoops.end())
                hostRunLoops.erase (found);
        });

        runLoop->release();
    }]=])
vesk_juce_mend(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    "VST3 Linux: unregister through the run loop registered with (attached)"
    [=[           #if JUCE_LINUX || JUCE_BSD
            eventHandler->registerHandlerForFrame (plugFrame);
           #endif]=]
    [=[           #if JUCE_LINUX || JUCE_BSD
            runLoopRegistration.begin (plugFrame);
           #endif]=])
vesk_juce_mend(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    "VST3 Linux: unregister through the run loop registered with (removed)"
    [=[           #if JUCE_LINUX || JUCE_BSD
            eventHandler->unregisterHandlerForFrame (plugFrame);
           #endif]=]
    [=[           #if JUCE_LINUX || JUCE_BSD
            runLoopRegistration.end();
           #endif]=])
vesk_juce_mend(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    "VST3 Linux: unregister through the run loop registered with (member)"
    [=[        SharedResourcePointer<EventHandler> eventHandler;
       #endif

        VSTComSmartPtr<JuceVST3EditController> owner;]=]
    [=[        SharedResourcePointer<EventHandler> eventHandler;

        // This view's registration with the host's run loop: ended in removed(), when the
        // view is attached again, and at the latest when the view goes.
        struct RunLoopRegistration
        {
            explicit RunLoopRegistration (EventHandler& h) : handler (h) {}
            ~RunLoopRegistration() { end(); }
            void begin (IPlugFrame* frame) { end(); runLoop = handler.registerHandlerForFrame (frame); }
            void end() { handler.unregisterHandlerForRunLoop (std::exchange (runLoop, nullptr)); }

            EventHandler& handler;
            Steinberg::Linux::IRunLoop* runLoop = nullptr;
        };
        RunLoopRegistration runLoopRegistration { *eventHandler };
       #endif

        VSTComSmartPtr<JuceVST3EditController> owner;]=])

# The host's run loop is given the one event handler once for each of JUCE's descriptors, and
# was asked once to unregister it. Hosts count that differently: some take every registration
# of the handler off in one call, others (Steinberg's own sample host) only one per call, and
# kept the rest, with their references, until they quit, when they released them into the
# unloaded Vesk.so and crashed. Each registration the host accepted is now undone by a call of
# its own, until the host answers that it has none left.
vesk_juce_mend(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    "VST3 Linux: one unregistration per registration (registered)"
    [=[            for (auto& fd : LinuxEventLoopInternal::getRegisteredFds())
                loop->registerEventHandler (handler, fd);
        }]=]
    [=[            for (auto& fd : LinuxEventLoopInternal::getRegisteredFds())
                if (loop->registerEventHandler (handler, fd) == kResultOk)
                    ++registrations;
        }]=])
vesk_juce_mend(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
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
vesk_juce_mend(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    "VST3 Linux: one unregistration per registration (count)"
    [=[            std::swap (other.loop, loop);
            std::swap (other.handler, handler);
        }

        Steinberg::Linux::IRunLoop* loop = nullptr;
        Steinberg::Linux::IEventHandler* handler = nullptr;]=]
    [=[            std::swap (other.loop, loop);
            std::swap (other.handler, handler);
            std::swap (other.registrations, registrations);
        }

        Steinberg::Linux::IRunLoop* loop = nullptr;
        Steinberg::Linux::IEventHandler* handler = nullptr;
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
vesk_juce_mend(juce_gui_basics/native/x11/juce_linux_XWindowSystem.cpp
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
vesk_juce_mend(juce_gui_basics/native/x11/juce_linux_XWindowSystem.h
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

# A window's property change (any, on every repaint's frame update) looked up the
# _NET_FRAME_EXTENTS atom with a round trip outside JUCE's X lock, where the errors of JUCE's
# earlier requests could arrive (a repaint into a window the host had just destroyed with its
# parent) and reach the host's fatal handler: a CLAP host's faceplate test died that way. The
# lookup is made under the lock, where JUCE keeps its errors its own.
vesk_juce_mend(juce_gui_basics/native/x11/juce_linux_XWindowSystem.cpp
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

# On an X server where no window manager has run, the window-manager atoms do not exist yet:
# JUCE only looked them up, then set properties named by atom 0 (BadAtom), which Xlib's
# default handler, and a host's, answer by ending the process. They are interned now, as a
# window manager would have done.
vesk_juce_mend(juce_gui_basics/native/x11/juce_linux_XWindowSystem.cpp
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
vesk_juce_mend(juce_gui_basics/native/x11/juce_linux_XWindowSystem.cpp
    "X11: the window-manager atoms are interned, not only looked up (window state)"
    [=[    windowType                   = getIfExists (display, "_NET_WM_WINDOW_TYPE");
    windowState                  = getIfExists (display, "_NET_WM_STATE");
    windowStateHidden            = getIfExists (display, "_NET_WM_STATE_HIDDEN");]=]
    [=[    windowType                   = getCreating (display, "_NET_WM_WINDOW_TYPE");
    windowState                  = getCreating (display, "_NET_WM_STATE");
    windowStateHidden            = getCreating (display, "_NET_WM_STATE_HIDDEN");]=])

# The readers of outside data (FLAC, XML, numbers in text): the same mends in 7.0.5 and 8.0.6.
include(${CMAKE_CURRENT_LIST_DIR}/shared/readers.cmake)
# The same in the reader JUCE compiles with MinGW (the Windows build), which has a loop of its own.
vesk_juce_mend(juce_core/text/juce_CharacterFunctions.h
    "Numbers: a long exponent does not overflow (MinGW)"
    [=[            while (text.isDigit())
                exponent = (exponent * 10) + ((int) text.getAndAdvance() - '0');]=]
    [=[            while (text.isDigit())
            {
                const auto exponentDigit = (int) text.getAndAdvance() - '0';

                if (exponent < 100000)   // saturated (Vesk)
                    exponent = (exponent * 10) + exponentDigit;
            }]=])

# ------------------------------------------------------------------------------------------
# Windows only (the Linux build's JUCE is left exactly as above).
if(WIN32)
    # Debian's JUCE has its bundled PNG and JPEG decoders removed, to use the system's
    # libpng and libjpeg, and Debian has no Windows build of either. Vesk draws its faceplate
    # with paths and its own fonts and loads no image, so on Windows the two formats keep
    # their names and file extensions but decode nothing (an invalid image, as for any
    # unreadable file) and write nothing; GIF keeps its own decoder.
    vesk_juce_mend(juce_graphics/juce_graphics.cpp
        "no PNG or JPEG decoder on Windows"
        [[#include "image_formats/juce_JPEGLoader.cpp"
#include "image_formats/juce_PNGLoader.cpp"]]
        [[#if JUCE_WINDOWS
namespace juce
{
PNGImageFormat::PNGImageFormat()  {}
PNGImageFormat::~PNGImageFormat() {}
String PNGImageFormat::getFormatName()                           { return "PNG"; }
bool PNGImageFormat::usesFileExtension (const File& f)           { return f.hasFileExtension ("png"); }
bool PNGImageFormat::canUnderstand (InputStream&)                { return false; }
Image PNGImageFormat::decodeImage (InputStream&)                 { return {}; }
bool PNGImageFormat::writeImageToStream (const Image&, OutputStream&) { return false; }

JPEGImageFormat::JPEGImageFormat() : quality (-1.0f) {}
JPEGImageFormat::~JPEGImageFormat() {}
void JPEGImageFormat::setQuality (float newQuality)              { quality = newQuality; }
String JPEGImageFormat::getFormatName()                          { return "JPEG"; }
bool JPEGImageFormat::usesFileExtension (const File& f)          { return f.hasFileExtension ("jpeg;jpg"); }
bool JPEGImageFormat::canUnderstand (InputStream&)               { return false; }
Image JPEGImageFormat::decodeImage (InputStream&)                { return {}; }
bool JPEGImageFormat::writeImageToStream (const Image&, OutputStream&) { return false; }
}
#else
#include "image_formats/juce_JPEGLoader.cpp"
#include "image_formats/juce_PNGLoader.cpp"
#endif]])
endif()

# Windows: a window's repaints wait for the vertical blank of its monitor, which a thread per
# DXGI output waits for. The dispatcher listed the adapters and their outputs until DXGI said
# "not found", and took any other failure (a display being reconfigured, a remote session, no
# DXGI device at all) for an output: it then read through a null pointer and the host crashed
# as the faceplate opened. Any failure now ends the list, and a monitor without a DXGI output
# gets a thread that paces its repaints at 60 Hz instead, so the window never stops painting.
vesk_juce_mend(juce_gui_basics/native/juce_win32_Windowing.cpp
    "Windows: a failed DXGI output enumeration is the end of the list"
    [=[            while (adapter->EnumOutputs (i, output.resetAndGetPointerAddress()) != DXGI_ERROR_NOT_FOUND)]=]
    [=[            while (SUCCEEDED (adapter->EnumOutputs (i, output.resetAndGetPointerAddress())) && output != nullptr)]=])

vesk_juce_mend(juce_gui_basics/native/juce_win32_Windowing.cpp
    "Windows: a failed DXGI adapter enumeration is the end of the list"
    [=[        CreateDXGIFactory (__uuidof (IDXGIFactory), (void**)factory.resetAndGetPointerAddress());
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE

        UINT i = 0;
        ComSmartPtr<IDXGIAdapter> adapter;

        while (factory->EnumAdapters (i, adapter.resetAndGetPointerAddress()) != DXGI_ERROR_NOT_FOUND)]=]
    [=[        const auto created = CreateDXGIFactory (__uuidof (IDXGIFactory), (void**)factory.resetAndGetPointerAddress());
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE

        UINT i = 0;
        ComSmartPtr<IDXGIAdapter> adapter;

        while (SUCCEEDED (created) && factory != nullptr
               && SUCCEEDED (factory->EnumAdapters (i, adapter.resetAndGetPointerAddress())) && adapter != nullptr)]=])

vesk_juce_mend(juce_gui_basics/native/juce_win32_Windowing.cpp
    "Windows: a monitor without a DXGI output still gets its repaints"
    [=[                ++i;
            }
        }
    }

    void removeListener (const VBlankListener& listener)]=]
    [=[                ++i;
            }
        }

        threads.emplace_back (std::make_unique<VSyncThread> (ComSmartPtr<IDXGIOutput>(), monitor, listener));
    }

    void removeListener (const VBlankListener& listener)]=])

vesk_juce_mend(juce_gui_basics/native/juce_win32_Windowing.cpp
    "Windows: the paced thread keeps its monitor"
    [=[        monitor = getMonitorFromOutput (output);]=]
    [=[        if (output != nullptr)
            monitor = getMonitorFromOutput (output);]=])

vesk_juce_mend(juce_gui_basics/native/juce_win32_Windowing.cpp
    "Windows: the paced thread's 60 Hz"
    [=[            if (output->WaitForVBlank() == S_OK)
                triggerAsyncUpdate();]=]
    [=[            if (output == nullptr)
            {
                Thread::sleep (16);
                triggerAsyncUpdate();
            }
            else if (output->WaitForVBlank() == S_OK)
            {
                triggerAsyncUpdate();
            }]=])
