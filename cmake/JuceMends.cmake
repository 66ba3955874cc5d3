# The project's own changes to the installed JUCE 7.0.5 (applied by MendedJuce.cmake).
# Each one: the file, why, the exact text it replaces, and what replaces it.

# The VST3 client's buffer mapper copied each bus's channel mapping (a std::vector) on every
# process call: one allocation and one free on the audio thread per callback.
vesk_juce_mend(juce_audio_processors/format_types/juce_VST3Common.h
    "VST3: no copy of the channel mapping on the audio thread"
    [=[            const auto mapping = map[busIndex];]=]
    [=[            const auto& mapping = map[busIndex];]=])

# The LV2 client wrote each choice and switch parameter's range and default in plain values
# but its scale points in normalised ones, so hosts labelled and sent wrong values.
vesk_juce_mend(juce_audio_plugin_client/LV2/juce_LV2_Client.cpp
    "LV2: scale points in plain values"
    [=[                    os << (i != 0 ? ", " : "") << "[\n"
                          "\t\trdfs:label \"" << text << "\" ;\n"
                          "\t\trdf:value " << value << " ;\n"]=]
    [=[                    // Scale points carry plain values, like the range and default above.
                    const auto* ranged = dynamic_cast<const RangedAudioParameter*> (&param);
                    const auto plainValue = ranged != nullptr ? ranged->convertFrom0to1 (value) : value;

                    os << (i != 0 ? ", " : "") << "[\n"
                          "\t\trdfs:label \"" << text << "\" ;\n"
                          "\t\trdf:value " << plainValue << " ;\n"]=])

# The LV2 client declared every effect only as lv2:Plugin; a plug-in may name its class
# (JucePlugin_LV2Class) so that hosts list it under its category.
vesk_juce_mend(juce_audio_plugin_client/LV2/juce_LV2_Client.cpp
    "LV2: the plug-in's class"
    [=[             #if JucePlugin_IsSynth
              "lv2:InstrumentPlugin"
             #else]=]
    [=[             #if JucePlugin_IsSynth
              "lv2:InstrumentPlugin"
             #elif defined (JucePlugin_LV2Class)
              JucePlugin_LV2Class
             #else]=])

# Host parameter changes arrive on the audio thread, where both clients notified each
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

    ~AudioThreadParameterChanges() override { stopTimer(); }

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

vesk_juce_mend(juce_audio_plugin_client/LV2/juce_LV2_Client.cpp
    "LV2: host changes without listener locks on the audio thread"
    [=[            if (scaledValue != param->getValue())
            {
                ScopedValueSetter<bool> scope (ignoreCallbacks, true);
                param->setValueNotifyingHost (scaledValue);
            }
        }
    }
]=]
    [=[            setFromAudioThread (*param, scaledValue, false);
        }
    }

    // A change made on the audio thread: the parameter takes the value at once, its
    // listeners hear of it on the message thread (flush), so the audio thread never waits
    // for a listener lock that the message thread holds while it notifies. A change the
    // host did not send as a parameter (bypass, from the enabled port) is announced back.
    void setFromAudioThread (AudioProcessorParameter& param, float value, bool announce) noexcept
    {
        const auto index = param.getParameterIndex();

        if (param.getValue() == value || ! isPositiveAndBelow (index, legacyParameters.getNumParameters()))
            return;

        param.setValue (value);
        pending[(size_t) index].fetch_or (announce ? announceChange : quietChange, std::memory_order_acq_rel);
    }

    // Tells the listeners of every change still pending.
    void flush()
    {
        for (int i = 0; i < legacyParameters.getNumParameters(); ++i)
        {
            const auto bits = pending[(size_t) i].exchange (0, std::memory_order_acq_rel);

            if (bits == 0)
                continue;

            auto* param = legacyParameters.getParamForIndex (i);
            ScopedValueSetter<bool> scope (ignoreCallbacks, (bits & announceChange) == 0);
            param->sendValueChangedMessageToListeners (param->getValue());
        }
    }
]=])
vesk_juce_mend(juce_audio_plugin_client/LV2/juce_LV2_Client.cpp
    "LV2: host changes without listener locks on the audio thread (class)"
    [=[class ParameterStorage : private AudioProcessorListener
{]=]
    [=[class ParameterStorage : private AudioProcessorListener,
                         private Timer
{]=])
vesk_juce_mend(juce_audio_plugin_client/LV2/juce_LV2_Client.cpp
    "LV2: host changes without listener locks on the audio thread (timer)"
    [=[        processor.addListener (this);
    }

    ~ParameterStorage() override
    {
        processor.removeListener (this);
    }]=]
    [=[        processor.addListener (this);
        startTimer (20);
    }

    ~ParameterStorage() override
    {
        stopTimer();
        processor.removeListener (this);
    }

    void timerCallback() override { flush(); }]=])
vesk_juce_mend(juce_audio_plugin_client/LV2/juce_LV2_Client.cpp
    "LV2: host changes without listener locks on the audio thread (members)"
    [=[    FlaggedFloatCache<3> stateCache { (size_t) legacyParameters.getNumParameters() };
    bool ignoreCallbacks = false;]=]
    [=[    FlaggedFloatCache<3> stateCache { (size_t) legacyParameters.getNumParameters() };
    bool ignoreCallbacks = false;
    static constexpr uint8_t quietChange = 1, announceChange = 2;
    std::unique_ptr<std::atomic<uint8_t>[]> pending { new std::atomic<uint8_t>[(size_t) legacyParameters.getNumParameters()]() };]=])
vesk_juce_mend(juce_audio_plugin_client/LV2/juce_LV2_Client.cpp
    "LV2: host changes without listener locks on the audio thread (bypass)"
    [=[                    param->setValueNotifyingHost (isEnabled ? 0.0f : 1.0f);]=]
    [=[                    parameters.setFromAudioThread (*param, isEnabled ? 0.0f : 1.0f, true);]=])
vesk_juce_mend(juce_audio_plugin_client/LV2/juce_LV2_Client.cpp
    "LV2: host changes without listener locks on the audio thread (state saved)"
    [=[        MemoryBlock block;
        processor->getStateInformation (block);]=]
    [=[        parameters.flush();
        MemoryBlock block;
        processor->getStateInformation (block);]=])
vesk_juce_mend(juce_audio_plugin_client/LV2/juce_LV2_Client.cpp
    "LV2: host changes without listener locks on the audio thread (state restored)"
    [=[        block.fromBase64Encoding (text);
        processor->setStateInformation (block.getData(), (int) block.getSize());]=]
    [=[        block.fromBase64Encoding (text);
        parameters.flush();
        processor->setStateInformation (block.getData(), (int) block.getSize());]=])

# The LV2 client resized its audio buffer for every block keeping the previous contents,
# which reallocates whenever a block is longer than the one before (an allocation and a
# free on the audio thread). Nothing needs keeping: the inputs are copied in afterwards, so
# the buffer now takes each block's length within the room made for the largest one.
vesk_juce_mend(juce_audio_plugin_client/LV2/juce_LV2_Client.cpp
    "LV2: no reallocation of the audio buffer when blocks grow"
    [=[        audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), true, false, true);]=]
    [=[        audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), false, false, true);]=])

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
