#include "ClapParameters.h"
#include "VeskProcessor.h"
#include <gtest/gtest.h>
#include <thread>

// The two ways parameter changes cross between the host and the message thread, on the
// processor itself: what the faceplate or the glue changes reaches the host as a gesture with
// its values, once; what the host changes reaches the listeners and is never sent back.
namespace
{
struct Sent
{
    uint16_t type;
    clap_id id;
    double value;
    bool operator== (const Sent& o) const { return type == o.type && id == o.id && value == o.value; }
};

struct Recorder
{
    std::vector<Sent> sent;
    size_t room = 1000;
    clap_output_events list { this, [] (const clap_output_events* l, const clap_event_header* e) {
        auto& self = *static_cast<Recorder*> (l->ctx);
        if (self.sent.size() == self.room)
            return false;
        EXPECT_EQ (e->time, 0u);
        if (e->type == CLAP_EVENT_PARAM_VALUE)
        {
            EXPECT_EQ (e->size, sizeof (clap_event_param_value));
            const auto& v = reinterpret_cast<const clap_event_param_value&> (*e);
            self.sent.push_back ({ e->type, v.param_id, v.value });
        }
        else
        {
            EXPECT_EQ (e->size, sizeof (clap_event_param_gesture));
            self.sent.push_back ({ e->type, reinterpret_cast<const clap_event_param_gesture&> (*e).param_id, 0.0 });
        }
        return true;
    } };
};

struct Heard : juce::AudioProcessorParameter::Listener
{
    int changes = 0;
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}
};

struct ClapParametersOnTheProcessor : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    VeskProcessor processor;
    ClapParameters clap { processor, processor.valueTree };
    int flushRequests = 0;
    Recorder host;

    ClapParametersOnTheProcessor() { clap.requestFlush = [this] { ++flushRequests; }; }

    juce::RangedAudioParameter& parameter (vesk::params::Index i) { return *processor.valueTree.getParameter (vesk::params::ids[i]); }

    void changeAsTheGlueDoes (vesk::params::Index i, float plain)
    {
        auto& p = parameter (i);
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
        p.endChangeGesture();
    }
};
} // namespace

TEST_F (ClapParametersOnTheProcessor, ChangesMadeOnTheMessageThreadReachTheHostAsGestures)
{
    using namespace vesk::params;
    changeAsTheGlueDoes (compress, 7.5f);
    changeAsTheGlueDoes (ratio, 2.0f);
    EXPECT_GE (flushRequests, 1);
    clap.sendWaitingChanges (&host.list);
    const std::vector<Sent> expected {
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, compress, 0.0 }, { CLAP_EVENT_PARAM_VALUE, compress, 7.5 }, { CLAP_EVENT_PARAM_GESTURE_END, compress, 0.0 },
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, ratio, 0.0 }, { CLAP_EVENT_PARAM_VALUE, ratio, 2.0 }, { CLAP_EVENT_PARAM_GESTURE_END, ratio, 0.0 },
    };
    EXPECT_EQ (host.sent, expected);
    host.sent.clear();
    clap.sendWaitingChanges (&host.list);
    EXPECT_TRUE (host.sent.empty()) << "sent once";

    // A host whose list is full gets the rest, in order, with its next call.
    changeAsTheGlueDoes (mix, 40.0f);
    host.room = 2;
    clap.sendWaitingChanges (&host.list);
    host.room = 1000;
    clap.sendWaitingChanges (&host.list);
    ASSERT_EQ (host.sent.size(), 3u);
    EXPECT_EQ (host.sent[2].type, CLAP_EVENT_PARAM_GESTURE_END);

    // Neither a change made on another thread (the host's own, a restore) nor one made while
    // a state is restored goes back to the host.
    host.sent.clear();
    std::thread other ([&] { changeAsTheGlueDoes (drive, 1.0f); });
    other.join();
    {
        const ClapParameters::Silenced restoring (clap);
        changeAsTheGlueDoes (tone, 2.0f);
    }
    clap.sendWaitingChanges (&host.list);
    EXPECT_TRUE (host.sent.empty());
}

TEST_F (ClapParametersOnTheProcessor, HostValuesAreTakenAtOnceAndAnnouncedButNeverSentBack)
{
    using namespace vesk::params;
    Heard heard;
    parameter (mix).addListener (&heard);
    clap_event_param_value event {};
    event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = mix;
    event.value = 20.4;
    clap.takeEvent (event.header);
    EXPECT_EQ (parameter (mix).convertFrom0to1 (parameter (mix).getValue()), 20.0f) << "snapped as the parameter is";
    EXPECT_EQ (processor.readSnapshot().mix, 20.0f);
    EXPECT_EQ (heard.changes, 0) << "listeners hear of it on the message thread";
    clap.announceHostChanges();
    EXPECT_EQ (heard.changes, 1);
    clap.announceHostChanges();
    EXPECT_EQ (heard.changes, 1);
    parameter (mix).removeListener (&heard);

    clap.sendWaitingChanges (&host.list);
    EXPECT_TRUE (host.sent.empty());
    EXPECT_EQ (flushRequests, 0);
}
