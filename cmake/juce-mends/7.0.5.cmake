# The project's own changes to JUCE 7.0.5 (Debian 12's), applied by MendedJuce.cmake.
# Each one: the file, why, the exact text it replaces, and what replaces it.

# The VST3 client's buffer mapper copied each bus's channel mapping (a std::vector) on every
# process call: one allocation and one free on the audio thread per callback.
vesk_juce_mend(juce_audio_processors/format_types/juce_VST3Common.h
    "VST3: no copy of the channel mapping on the audio thread"
    [=[            const auto mapping = map[busIndex];]=]
    [=[            const auto& mapping = map[busIndex];]=])

# The VST3 client's mends that are the same in 7.0.5 and 8.0.6.
set(VESK_JUCE_VST3_CLIENT juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/shared/vst3-client.cmake)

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

# The X11 window system's mends that are the same in 7.0.5 and 8.0.6.
set(VESK_JUCE_X11_SOURCE juce_gui_basics/native/x11/juce_linux_XWindowSystem.cpp)
set(VESK_JUCE_X11_HEADER juce_gui_basics/native/x11/juce_linux_XWindowSystem.h)
include(${CMAKE_CURRENT_LIST_DIR}/shared/x11.cmake)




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
