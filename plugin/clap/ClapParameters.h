#pragma once
#include "ClapAbi.h"
#include "Parameters.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>

// The nineteen parameters as CLAP parameters. A parameter's CLAP ID is its position in
// vesk::params::ids (0 to 18), which never changes (a parameter added later takes the next
// number). Values are plain: a number in its own unit, a choice's index, a switch's 0 or 1;
// texts and parsing are the parameters' own.
//
// Both ways cross threads without a lock. A host's value is taken by the parameter on the
// thread that delivers it (the processor reads it from there at once) and announced to the
// listeners — the value tree, the faceplate — on the message thread at the next timer tick.
// A change made on the message thread (the faceplate, the glue) waits in a queue for the next
// process or flush call, which hands it to the host as gesture and value events.
class ClapParameters : private juce::Timer,
                       private juce::AudioProcessorListener
{
public:
    ClapParameters (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters);
    ~ClapParameters() override;

    // Called on the message thread when a change is waiting, so that the host calls flush.
    std::function<void()> requestFlush;

    // Main thread.
    bool info (uint32_t index, clap_param_info& out) const;
    bool value (clap_id id, double& out) const;
    bool valueToText (clap_id id, double value, char* out, uint32_t capacity) const;
    bool textToValue (clap_id id, const char* text, double& out) const;

    // The thread of process or flush: one of the host's events (others are ignored), and the
    // changes waiting for the host.
    void takeEvent (const clap_event_header& event) noexcept;
    void sendWaitingChanges (const clap_output_events* out) noexcept;

    // Whatever sets every parameter at once (a restored state) holds this: the host rescans
    // instead of hearing nineteen changes.
    struct Silenced
    {
        explicit Silenced (ClapParameters& p) : owner (p) { owner.silenced.store (true); }
        ~Silenced() { owner.silenced.store (false); }
        ClapParameters& owner;
    };

    // The message thread, or a thread that holds it (a state about to be saved).
    void announceHostChanges();

private:
    struct Change
    {
        uint16_t type = 0;   // value, gesture begin or gesture end
        clap_id id = 0;
        double value = 0.0;
    };

    juce::RangedAudioParameter* find (clap_id id) const noexcept;
    void send (Change change);

    void timerCallback() override { announceHostChanges(); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float normalised) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    bool fromFaceplateOrGlue (int index) const;

    juce::AudioProcessor& processor;
    std::array<juce::RangedAudioParameter*, vesk::params::count> parameters {};
    std::array<std::atomic<bool>, vesk::params::count> unannounced {};
    bool announcingHostChange = false;
    std::atomic<bool> silenced { false };

    static constexpr int queueSize = 512;
    juce::AbstractFifo queue { queueSize };
    std::array<Change, queueSize> changes {};
};
