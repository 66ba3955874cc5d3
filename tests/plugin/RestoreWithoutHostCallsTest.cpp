// A host restores a state (a preset, a reopened project) by handing it to the component
// (setState) and then to the edit controller (setComponentState, setState). Hosts hold
// their own locks around those calls, so the controller must not call them back from inside:
// Ardour 7.3 waited forever for its own lock when the controller asked it, from inside
// setComponentState, to read the values again. The controller takes the values at once and
// says so by returning kResultOk; the host reads them back after its call has returned.
#include "BareVst3Host.h"
#include "ChunkTools.h"
#include "HostedVesk.h"
#include "VeskUnderTest.h"
#include <gtest/gtest.h>
#include <array>
#include <mutex>
#include <thread>
#include <vector>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wunused-parameter", "-Wnon-virtual-dtor", "-Wextra-semi")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

using namespace Steinberg;
using vesk::params::count;
using vesk::params::ids;

namespace
{
using Values = std::array<float, count>;

// Two settings away from the defaults and from each other in every parameter, and the defaults.
const Values settingsA { 2, 8.5f, -3, 2, 12, 1.5f, 4, 1, 1, 25, 0, 3.5f, 6, 60, 1, 1, -12, 1, 0 };
const Values settingsB { 1, 1.5f, 4.5f, 6, 2, 0.1f, 1, 0, 0, 80, 7.5f, -2, 2, 20, 0, 2, -22, 0, 1 };

Values defaults()
{
    Values v {};
    for (int i = 0; i < count; ++i)
    {
        auto& p = VeskUnderTest::reference (i);
        v[(size_t) i] = p.convertFrom0to1 (p.getDefaultValue());
    }
    return v;
}

juce::MemoryBlock stateOf (const Values& values)
{
    std::map<juce::String, juce::String> params;
    for (int i = 0; i < count; ++i)
        params[ids[(size_t) i]] = juce::String (values[(size_t) i]);
    return chunk::wrap (chunk::stateXml (params, "2.5"));
}

// The calls the controller makes to the host on the host's thread while the host is inside
// one of its restoring calls.
struct HostCalls
{
    void operator() (const char* call)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (restoring.load() && std::this_thread::get_id() == restoringThread)
            fromInside.emplace_back (call);
    }

    void enter()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        fromInside.clear();
        restoringThread = std::this_thread::get_id();
        restoring = true;
    }
    void leave() { restoring = false; }

    std::vector<std::string> inside()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return fromInside;
    }

    std::mutex mutex;
    std::vector<std::string> fromInside;
    std::atomic<bool> restoring { false };
    std::thread::id restoringThread;
};

// The host's transport: stopped, or playing (the controller then leaves the processor's
// values to the host's parameter changes).
enum class Transport { stopped, playing };

// One block of silence with the transport in the given state.
void processOneBlock (Vst::IComponent& component, Transport transport)
{
    Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (component.queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)), kResultOk);
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 48000.0 };
    ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
    component.setActive (true);
    processor->setProcessing (true);

    constexpr int32 frames = 64;
    std::array<std::array<float, frames>, 4> audio {};
    std::array<float*, 2> ins { audio[0].data(), audio[1].data() }, outs { audio[2].data(), audio[3].data() };
    Vst::AudioBusBuffers input {}, output {};
    input.numChannels = output.numChannels = 2;
    input.channelBuffers32 = ins.data();
    output.channelBuffers32 = outs.data();
    Vst::ProcessContext context {};
    context.state = transport == Transport::playing ? Vst::ProcessContext::kPlaying : 0;
    context.sampleRate = 48000.0;
    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    data.processContext = &context;
    EXPECT_EQ (processor->process (data), kResultOk);
    processor->release();
}

class RestoreWithoutHostCalls : public ::testing::TestWithParam<Transport>
{
protected:
    HostCalls calls;
    bare::Vesk vesk { hosted::bundle(), [this] (const char* call) { calls (call); } };

    // What a host does to load a preset or reopen a project: the state to the component,
    // the same state to the controller, then the controller's own state (Vesk has none).
    tresult restore (const juce::MemoryBlock& state)
    {
        auto* stream = bare::newStream (state);
        calls.enter();
        EXPECT_EQ (vesk.component().setState (stream), kResultOk);
        stream->seek (0, IBStream::kIBSeekSet, nullptr);
        const auto result = vesk.controller().setComponentState (stream);
        auto* empty = bare::newStream ({});
        vesk.controller().setState (empty);
        calls.leave();
        empty->release();
        stream->release();
        return result;
    }

    // The value the controller gives the host for each parameter, by its position.
    std::array<double, count> controllerValues()
    {
        std::array<double, count> values {};
        for (int i = 0; i < count; ++i)
        {
            Vst::ParameterInfo info {};
            EXPECT_EQ (vesk.controller().getParameterInfo (i, info), kResultOk);
            values[(size_t) i] = vesk.controller().getParamNormalized (info.id);
        }
        return values;
    }
};
} // namespace

TEST_P (RestoreWithoutHostCalls, TheControllerNeverCallsTheHostFromInsideARestoreAndHoldsTheValuesAfterIt)
{
    ASSERT_TRUE (vesk.loaded());
    processOneBlock (vesk.component(), GetParam());

    for (const auto& [name, values] : { std::pair { "settings A", settingsA }, std::pair { "settings B", settingsB },
                                        std::pair { "the defaults", defaults() } })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (restore (stateOf (values)), kResultOk) << "the controller must say that it took the component's state";

        const auto inside = calls.inside();
        std::string names;
        for (const auto& call : inside)
            names += (names.empty() ? "" : ", ") + call;
        EXPECT_TRUE (inside.empty()) << "the controller called the host from inside the host's restore: " << names;

        // Right after the host's calls, the controller already holds what the host will read.
        const auto read = controllerValues();
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR (read[(size_t) i], VeskUnderTest::reference (i).convertTo0to1 (values[(size_t) i]), 1.0e-6)
                << ids[(size_t) i];
    }
}

INSTANTIATE_TEST_SUITE_P (Transport, RestoreWithoutHostCalls, ::testing::Values (Transport::stopped, Transport::playing),
                          [] (const auto& info) { return std::string (info.param == Transport::stopped ? "Stopped" : "Playing"); });
