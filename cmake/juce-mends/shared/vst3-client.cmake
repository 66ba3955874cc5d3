# Mends of JUCE's VST3 plug-in client, the same text in every JUCE version the project builds
# with; each version's set names the client's source (VESK_JUCE_VST3_CLIENT: JUCE moved it) and
# includes this.

# Host parameter changes arrive on the audio thread, where the VST3 client notified each
# parameter's listeners at once: under the parameter's listener lock, the value tree
# adapter's lock and the processor's listener lock, which the message thread holds while it
# notifies (state restores, the editor, the edit controller), so the audio thread could wait
# for it. The parameter now takes its new value at once (the processor reads it from there)
# and its listeners hear of it on the message thread, within a timer tick, or before the
# state is saved or restored. Hosts see the same values; nothing is announced back to them
# that was not before.
vesk_juce_mend(${VESK_JUCE_VST3_CLIENT}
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

vesk_juce_mend(${VESK_JUCE_VST3_CLIENT}
    "VST3: host changes without listener locks on the audio thread (process)"
    [=[                        setValueAndNotifyIfChanged (*param, (float) change->value);]=]
    [=[                        audioThreadChanges.set (*param, (float) change->value);]=])

vesk_juce_mend(${VESK_JUCE_VST3_CLIENT}
    "VST3: host changes without listener locks on the audio thread (state saved)"
    [=[    void getStateInformation (MemoryBlock& destData)
    {
        pluginInstance->getStateInformation (destData);]=]
    [=[    void getStateInformation (MemoryBlock& destData)
    {
        audioThreadChanges.flush();
        pluginInstance->getStateInformation (destData);]=])

vesk_juce_mend(${VESK_JUCE_VST3_CLIENT}
    "VST3: host changes without listener locks on the audio thread (state restored)"
    [=[    void setStateInformation (const void* data, int sizeAsInt)
    {
        bool unusedState = false;]=]
    [=[    void setStateInformation (const void* data, int sizeAsInt)
    {
        audioThreadChanges.flush();
        bool unusedState = false;]=])

# A stepped parameter's plain value is its step index in VST3 (0 to stepCount): hosts build
# their own dialogs and automation on it (Qtractor's spin boxes, typing 2 into RATIO's for
# 4:1). The VST3 client gave the normalised value as the plain one, so hosts could reach only
# the first and last choice. Plain values are step indices now, and convert back to exactly
# the normalised value of that step (i / stepCount, what the parameter itself holds for it).
# From the normalised side, the step is the one the parameter reads there: the plain value
# always names the choice in force. Continuous parameters keep the identity.
vesk_juce_mend(${VESK_JUCE_VST3_CLIENT}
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
vesk_juce_mend(${VESK_JUCE_VST3_CLIENT}
    "VST3 Linux: one unregistration per registration (registered)"
    [=[            for (auto& fd : LinuxEventLoopInternal::getRegisteredFds())
                loop->registerEventHandler (handler, fd);
        }]=]
    [=[            for (auto& fd : LinuxEventLoopInternal::getRegisteredFds())
                if (loop->registerEventHandler (handler, fd) == kResultOk)
                    ++registrations;
        }]=])

vesk_juce_mend(${VESK_JUCE_VST3_CLIENT}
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
