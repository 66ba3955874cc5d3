# The project's own changes to JUCE 8.0.6 (Debian 13's), applied by MendedJuce.cmake.
# Each one: the file, why, the exact text it replaces, and what replaces it. Every fault
# mended for 7.0.5 was looked at again here; the developer guide lists each verdict.

# The VST3 client's mends that are the same in 7.0.5 and 8.0.6.
set(VESK_JUCE_VST3_CLIENT juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/shared/vst3-client.cmake)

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

# The X11 window system's mends that are the same in 7.0.5 and 8.0.6.
set(VESK_JUCE_X11_SOURCE juce_gui_basics/native/juce_XWindowSystem_linux.cpp)
set(VESK_JUCE_X11_HEADER juce_gui_basics/native/juce_XWindowSystem_linux.h)
include(${CMAKE_CURRENT_LIST_DIR}/shared/x11.cmake)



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


# The readers of outside data (FLAC, XML, numbers in text): the same mends in 7.0.5 and 8.0.6.
include(${CMAKE_CURRENT_LIST_DIR}/shared/readers.cmake)

# The Windows build is made on Debian 12, with JUCE 7.0.5 and its Windows mends; those have
# not been looked at on this JUCE.
if(WIN32)
    message(FATAL_ERROR "JUCE 8.0.6: Vesk's Windows build is made with JUCE 7.0.5 (Debian 12); "
                        "the Windows faults mended there have not been looked at on 8.0.6.")
endif()
