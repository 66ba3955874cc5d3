/*
 * Connects the host to the compressor engine, the parameters, the saved state and the glue
 * analysis. Normal and bypassed blocks share runBlock, which hands the untouched input to the
 * glue, takes a snapshot of the parameters and lets the engine process the buffer in place. The
 * glue's analysis calls the same readSnapshot, so it works from the same parameter mapping as the
 * audio. Saving and restoring involve the engine as well as the value tree, because the auto gain
 * level belongs to the state.
 */
#include "VeskProcessor.h"
#include "GlueDecision.h"
#include "StateChunk.h"
#include "VeskEditor.h"
#include <cmath>

namespace
{
// Clamping comes before rounding so that the result fits 32 bits, and a value that is not finite
// becomes index 0.
int32_t roundedIndex (float v) noexcept
{
    return std::isfinite (v) ? static_cast<int32_t> (std::lround (juce::jlimit (-1.0e6f, 1.0e6f, v))) : 0;
}
} // namespace

VeskProcessor::VeskProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTree (*this, nullptr, juce::Identifier ("CORVALEVESK"), vesk::params::createLayout())
{
    // Lookups by ID happen once, here, so the audio thread only reads through stored pointers. The
    // table follows the order of ids, which is what lets readSnapshot index it with the Index
    // enum.
    for (size_t i = 0; i < liveValues.size(); ++i)
        liveValues[i] = LiveParameter (valueTree.getParameter (vesk::params::ids[i]));
    bypassParameter = valueTree.getParameter ("bypass");

    engine.prepare (48000.0);   // usable before the host's first prepareToPlay
    if (getLatencySamples() != kLatencySamples)
        setLatencySamples (kLatencySamples);

    // The glue analyses with the settings in force when its worker starts.
    glue.analyse = [this] (const juce::AudioBuffer<float>& audio, double rate)
    { return corvale::autoreglage::analyseCapture (audio, rate, readSnapshot()); };
}

VeskProcessor::~VeskProcessor() = default;

const juce::String VeskProcessor::getName() const { return "Vesk"; }

void VeskProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
    if (getLatencySamples() != kLatencySamples)
        setLatencySamples (kLatencySamples);
    monoInput.store (getTotalNumInputChannels() < 2);
    glue.prepareCapture (sampleRate, getTotalNumInputChannels());
}

void VeskProcessor::releaseResources() {}

void VeskProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, false);
}

void VeskProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The engine keeps running and crossfades to its delayed dry path, so the latency
    // stays the same and switching back is seamless.
    runBlock (buffer, true);
}

void VeskProcessor::runBlock (juce::AudioBuffer<float>& buffer, bool forceBypass) noexcept
{
    // Flush-to-zero and denormals-are-zero for this block; the host's mode comes back after.
    juce::ScopedNoDenormals noDenormals;

    const int inputs = getTotalNumInputChannels();
    // Output channels without a matching input may hold leftover data from the host, so they are
    // silenced before anything can return early.
    for (int c = inputs; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    const int n = juce::jmin (buffer.getNumChannels(), inputs, 2);
    if (n < 1 || buffer.getNumSamples() < 1)
        return;

    // This has to come before the engine, which overwrites the buffer: the glue needs the
    // uncompressed input. Bypassed blocks are captured too.
    glue.captureBlock (buffer.getArrayOfReadPointers(), n, buffer.getNumSamples(), buffer.hasBeenCleared());

    ParameterSnapshot snapshot = readSnapshot();
    // The host's bypass call wins over the bypass parameter, which is left unchanged.
    if (forceBypass)
        snapshot.active = false;
    engine.process (buffer.getArrayOfWritePointers(), n, buffer.getNumSamples(), snapshot);
}

// Called for each block and again by the glue's analysis. Choices become rounded indexes and
// switches are compared with 0.5; the number passed to plain applies only when the parameter was
// not found or has another type. The meter choice has no field here.
ParameterSnapshot VeskProcessor::readSnapshot() const noexcept
{
    using namespace vesk::params;
    ParameterSnapshot s;
    s.model = roundedIndex (liveValues[model].plain (0.0f));
    s.compress = liveValues[compress].plain (3.0f);
    s.makeup = liveValues[makeup].plain (0.0f);
    s.timing = roundedIndex (liveValues[timing].plain (0.0f));
    s.attack = liveValues[attack].plain (10.0f);
    s.recovery = liveValues[recovery].plain (0.4f);
    s.ratio = roundedIndex (liveValues[ratio].plain (0.0f));
    s.density = liveValues[density].plain (0.0f) > 0.5f;
    s.xfmr = liveValues[xfmr].plain (0.0f) > 0.5f;
    s.punch = liveValues[punch].plain (0.0f);
    s.drive = liveValues[drive].plain (3.0f);
    s.tone = liveValues[tone].plain (0.0f);
    s.schpf = roundedIndex (liveValues[schpf].plain (0.0f));
    s.mix = liveValues[mix].plain (100.0f);
    s.dual = roundedIndex (liveValues[channel].plain (0.0f)) == 1;
    s.cal = liveValues[cal].plain (-18.0f);
    s.agc = liveValues[agc].plain (0.0f) > 0.5f;
    // The sense is inverted: bypass at 0 means the compressor is active.
    s.active = liveValues[bypass].plain (0.0f) < 0.5f;
    return s;
}

double VeskProcessor::getTailLengthSeconds() const { return 0.0; }
bool VeskProcessor::acceptsMidi() const { return false; }
bool VeskProcessor::producesMidi() const { return false; }
void VeskProcessor::reset() { engine.reset(); }
juce::AudioProcessorParameter* VeskProcessor::getBypassParameter() const { return bypassParameter; }

juce::AudioProcessorEditor* VeskProcessor::createEditor() { return new VeskEditor (*this); }
bool VeskProcessor::hasEditor() const { return true; }

int VeskProcessor::getNumPrograms() { return 1; }
int VeskProcessor::getCurrentProgram() { return 0; }
void VeskProcessor::setCurrentProgram (int) {}
// The one program is the whole state; it has a name because hosts that list programs
// (and the VST3 program list the wrapper publishes) show an unnamed entry otherwise.
const juce::String VeskProcessor::getProgramName (int) { return "Default"; }
void VeskProcessor::changeProgramName (int, const juce::String&) {}

void VeskProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    vesk::state::save (valueTree, engine, destData);
}

void VeskProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The result can be dropped because a rejected chunk leaves the parameters and the engine as
    // they were.
    vesk::state::restore (valueTree, engine, data, sizeInBytes);
}

// Input and output must match, so mono to mono and stereo to stereo pass while mono to stereo is
// refused. A disabled main bus is neither mono nor stereo and is refused as well.
bool VeskProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    if (layouts.getMainInputChannelSet() != output)
        return false;
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}
