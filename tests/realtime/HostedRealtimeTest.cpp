#include "AudioThreadGuard.h"
#include "HostLikeRun.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <dlfcn.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

// Vesk as hosts load it: the built Vesk.vst3 and Vesk.lv2 through JUCE's own hosting, driven
// like a busy session — random block sizes, rates from 8 kHz to 192 kHz, mono and stereo
// where the format allows, host automation of every parameter, host bypass, and the state
// saved and restored from the message thread while audio runs. The guard counts what the
// audio thread does inside the plug-in's module: the wrapper, the processor and the library
// code they call, but not the host's own work.
namespace
{
struct HostRun
{
    long processCalls = 0;
    audioguard::Counts counts;
    // The wrapper's callback lock: one mutex per plug-in instance (a host may make a new
    // instance when the rate changes), taken once around each process call.
    long callbackLockTaken = 0, callbackLockWaits = 0;
    std::int64_t callbackLockLongestWaitNs = 0;
    std::vector<std::string> otherLocks;
    std::string firstEventStack;
};

// Adds one run's counts to the total, sorting its locks into the callback lock and others.
void collect (HostRun& total, long callsThisRun)
{
    const auto c = audioguard::counts();
    total.counts.allocations += c.allocations;
    total.counts.locks += c.locks;
    total.counts.systemCalls += c.systemCalls;
    if (total.firstEventStack.empty())
        total.firstEventStack = audioguard::describeFirstEventStack();

    audioguard::LockRecord records[audioguard::maxLockRecords];
    const int n = audioguard::lockRecords (records);
    bool callbackLockSeen = false;
    for (int i = 0; i < n; ++i)
    {
        const auto& r = records[i];
        if (! callbackLockSeen && r.taken == callsThisRun)
        {
            callbackLockSeen = true;
            total.callbackLockTaken += r.taken;
            total.callbackLockWaits += r.waits;
            total.callbackLockLongestWaitNs = std::max (total.callbackLockLongestWaitNs, r.longestWaitNs);
        }
        else
        {
            total.otherLocks.push_back ("taken " + std::to_string (r.taken) + " times, waited " + std::to_string (r.waits)
                                        + " times (longest " + std::to_string (r.longestWaitNs / 1000) + " us)");
        }
    }
    audioguard::resetCounts();
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, identifier);
    if (types.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found for " << identifier;
        return nullptr;
    }
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 4096, error);
    if (instance == nullptr)
        ADD_FAILURE() << "cannot instantiate " << identifier << ": " << error;
    return instance;
}

bool setChannels (juce::AudioPluginInstance& instance, int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return instance.setBusesLayout (layout);
}

// Runs the plug-in on an audio thread while this (the message) thread keeps saving and
// restoring its state, as a host does for undo and autosave.
HostRun runLikeAHost (juce::AudioPluginInstance& instance, const char* moduleFileName, long calls)
{
    HostRun result;
    std::mt19937 rng (20261214);
    const double rates[] = { 8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000 };
    const int runs = 20;
    auto& parameters = instance.getParameters();
    auto* bypass = instance.getBypassParameter();

    for (int run = 0; run < runs; ++run)
    {
        instance.releaseResources();
        const int channels = (rng() % 2 == 0 && setChannels (instance, 1)) ? 1 : (setChannels (instance, 2), 2);
        instance.prepareToPlay (rates[rng() % std::size (rates)], 4096);
        if (! audioguard::onlyCallsFrom (moduleFileName))
        {
            ADD_FAILURE() << moduleFileName << " is not loaded";
            return result;
        }
        audioguard::resetCounts();

        const long callsThisRun = calls / runs + (run == runs - 1 ? calls % runs : 0);
        std::atomic<bool> audioDone { false };
        std::atomic<long> nonFinite { 0 };
        const unsigned seed = rng();

        std::thread audioThread ([&] {
            std::mt19937 audioRng (seed);
            juce::AudioBuffer<float> buffer (channels, 4096);
            juce::MidiBuffer midi;
            std::uniform_real_distribution<float> unit (0.0f, 1.0f);
            long phase = 0;
            for (long i = 0; i < callsThisRun; ++i)
            {
                const int n = hostlike::randomBlockSize (audioRng, 4096);
                buffer.setSize (channels, n, false, false, true);
                hostlike::fillMusicLike (buffer, n, audioRng, phase);

                // Host automation and bypass, sent with the next process call.
                if (audioRng() % 4 == 0)
                    parameters[int (audioRng() % unsigned (parameters.size()))]->setValue (unit (audioRng));
                if (bypass != nullptr && audioRng() % 64 == 0)
                    bypass->setValue (bypass->getValue() < 0.5f ? 1.0f : 0.0f);

                {
                    audioguard::ScopedAudioCall audioCall;
                    instance.processBlock (buffer, midi);
                }
                for (int c = 0; c < channels; ++c)
                    for (int s = 0; s < n; ++s)
                        if (! std::isfinite (buffer.getSample (c, s)))
                            ++nonFinite;
            }
            audioDone = true;
        });

        juce::MemoryBlock state;
        while (! audioDone.load())
        {
            instance.getStateInformation (state);
            instance.setStateInformation (state.getData(), (int) state.getSize());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }
        audioThread.join();
        EXPECT_EQ (nonFinite.load(), 0) << "run " << run;
        result.processCalls += callsThisRun;
        collect (result, callsThisRun);
    }
    instance.releaseResources();
    audioguard::countEveryCall();
    return result;
}

// Nothing but, where the wrapper has one, the callback lock, which JUCE's VST3 wrapper takes
// once around each process call and which must never make the audio thread wait. Vesk's own
// LV2 wrapper takes no lock at all: LV2 never runs a plug-in concurrently with its state
// restore or activation, and values cross threads through atomics.
void expectClean (const HostRun& run, const char* format, bool callbackLock)
{
    std::printf ("%s: %ld process calls; inside the plug-in on the audio thread: %ld allocations or frees, "
                 "%ld locks, %ld system calls\n"
                 "  the callback lock: taken %ld times, waited %ld times (longest %.1f us); other locks: %zu\n",
                 format, run.processCalls, run.counts.allocations, run.counts.locks, run.counts.systemCalls,
                 run.callbackLockTaken, run.callbackLockWaits, double (run.callbackLockLongestWaitNs) / 1000.0,
                 run.otherLocks.size());
    EXPECT_EQ (run.counts.allocations, 0) << format << ", the first from:\n" << run.firstEventStack;
    EXPECT_EQ (run.counts.systemCalls, 0) << format << ", the first from:\n" << run.firstEventStack;
    EXPECT_EQ (run.callbackLockTaken, callbackLock ? run.processCalls : 0) << format;
    EXPECT_EQ (run.callbackLockWaits, 0) << format << ": the callback lock was contended while audio ran";
    EXPECT_EQ (run.counts.locks, run.callbackLockTaken) << format;
    for (const auto& other : run.otherLocks)
        ADD_FAILURE() << format << ": a lock other than the callback lock, " << other;
}

struct JuceRuntime : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

using HostedRealtime = JuceRuntime;

TEST_F (HostedRealtime, GuardCountsWhatAModuleDoesAndNothingElse)
{
    void* module = dlopen (VESK_PLANTED_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();
    auto allocate = reinterpret_cast<void (*)()> (dlsym (module, "plantedAllocation"));
    auto lock = reinterpret_cast<void (*)()> (dlsym (module, "plantedLock"));
    auto mutex = reinterpret_cast<pthread_mutex_t* (*)()> (dlsym (module, "plantedMutex"));
    ASSERT_TRUE (allocate != nullptr && lock != nullptr && mutex != nullptr);
    ASSERT_TRUE (audioguard::onlyCallsFrom ("vesk_planted_module"));
    audioguard::resetCounts();

    // Another thread holds the module's lock for a while: the audio thread must wait.
    std::atomic<bool> held { false };
    std::thread holder ([&] {
        pthread_mutex_lock (mutex());
        held = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        pthread_mutex_unlock (mutex());
    });
    while (! held.load())
        std::this_thread::yield();
    {
        audioguard::ScopedAudioCall audioCall;
        allocate();
        lock();
        std::unique_ptr<int> hostsOwn (new int (3));   // the host's work: not the module's
        std::mutex hostLock;
        const std::lock_guard<std::mutex> hostGuard (hostLock);
    }
    holder.join();
    audioguard::countEveryCall();

    const auto c = audioguard::counts();
    EXPECT_EQ (c.allocations, 2);   // the planted new and delete
    EXPECT_EQ (c.locks, 1);
    // A failing check names where the first event came from.
    EXPECT_NE (audioguard::describeFirstEventStack().find ("vesk_planted_module.so +0x"), std::string::npos)
        << audioguard::describeFirstEventStack();
    audioguard::LockRecord records[audioguard::maxLockRecords];
    ASSERT_EQ (audioguard::lockRecords (records), 1);
    EXPECT_EQ (records[0].mutex, mutex());
    EXPECT_EQ (records[0].waits, 1);
    EXPECT_GT (records[0].longestWaitNs, 1000000);
}

TEST_F (HostedRealtime, Vst3AudioThreadNeverAllocatesLocksOrCallsTheSystem)
{
    juce::VST3PluginFormat format;
    auto instance = instantiate (format, juce::File (VESK_VST3_BUNDLE).getFullPathName());
    ASSERT_NE (instance, nullptr);
    expectClean (runLikeAHost (*instance, "Vesk.vst3/", hostlike::callsToRun()), "VST3", true);
}

TEST_F (HostedRealtime, Lv2AudioThreadNeverAllocatesLocksOrCallsTheSystem)
{
    juce::LV2PluginFormat format;
    const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (juce::File (VESK_LV2_FOLDER).getFullPathName()), false);
    const auto vesk = uris.indexOf ("https://corvale.audio/plugins/vesk");
    ASSERT_GE (vesk, 0) << uris.joinIntoString (", ").toStdString();
    auto instance = instantiate (format, uris[vesk]);
    ASSERT_NE (instance, nullptr);
    expectClean (runLikeAHost (*instance, "Vesk.lv2/", hostlike::callsToRun()), "LV2", false);
}
