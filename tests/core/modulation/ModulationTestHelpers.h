#pragma once

// Modulators with chosen values, and a small owner of modulation chains that stands in for a
// sound generator in the chain and buffer tests.

#include "../modules/ModuleTestHelpers.h"

#include "core/modulation/ModulationBuffers.h"
#include "core/modulation/ModulationQuery.h"
#include "core/modulation/ModulatorChain.h"
#include "core/modulation/ModulatorFactories.h"
#include "support/MessageLoop.h"

#include <bitset>
#include <vector>

namespace kobu::test
{

//==============================================================================
/** A voice-start modulator whose next note-on value is chosen by the test. */
class TestVoiceStart : public VoiceStartModulator
{
public:
    TestVoiceStart (MainController* mc, const juce::String& id, Modulation::Mode m = Modulation::Gain, int numVoices = 256)
        : Modulation (m),
          VoiceStartModulator (mc, id, numVoices, m)
    {
    }

    juce::Identifier getType() const override               { return "TestVoiceStart"; }
    juce::String getDescription() const override            { return "a test voice-start modulator"; }
    float getAttribute (int) const override                 { return 0.0f; }
    void setInternalAttribute (int, float) override         {}

    float computeStartValue (const KobuEvent&) override     { ++numComputed; return nextValue; }

    /** Makes the value the pending value, as a note-on would. */
    void setPending (float v)
    {
        nextValue = v;
        handleKobuEvent (KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));
    }

    float nextValue = 1.0f;
    int numComputed = 0;
};

//==============================================================================
/** A time-variant modulator that writes a chosen value into every control-rate index. Its
    intensity is set when it is made, so it does not glide in from 0 after its preparation.
*/
class TestTimeVariant : public TimeVariantModulator
{
public:
    TestTimeVariant (MainController* mc, const juce::String& id, Modulation::Mode m = Modulation::Gain,
                     bool setIntensityNow = true)
        : Modulation (m),
          TimeVariantModulator (mc, id)
    {
        if (setIntensityNow)
            setIntensity (getIntensity());
    }

    juce::Identifier getType() const override               { return "TestTimeVariant"; }
    juce::String getDescription() const override            { return "a test time-variant modulator"; }
    float getAttribute (int) const override                 { return 0.0f; }
    void setInternalAttribute (int, float) override         {}
    void handleKobuEvent (const KobuEvent&) override        {}

    void calculateBlock (int startIndex, int numValues) override
    {
        for (int i = 0; i < numValues; ++i)
            getComputedValues()[startIndex + i] = value;

        ++numBlocks;
    }

    float value = 1.0f;
    int numBlocks = 0;
};

//==============================================================================
/** An envelope with a chosen value per voice; a voice plays from its start until it is
    stopped or reset.
*/
class TestEnvelope : public EnvelopeModulator
{
public:
    TestEnvelope (MainController* mc, const juce::String& id, int numVoices = 256, Modulation::Mode m = Modulation::Gain)
        : Modulation (m),
          EnvelopeModulator (mc, id, numVoices)
    {
        values.assign (256, 1.0f);
        createVoiceStates();
    }

    juce::Identifier getType() const override               { return "TestEnvelope"; }
    juce::String getDescription() const override            { return "a test envelope"; }

    ModulatorState* createVoiceState (int voiceIndex) const override { return new ModulatorState (voiceIndex); }

    bool isPlaying (int v) const override                   { return playing.test ((size_t) v); }
    float startVoice (int v) override                       { playing.set ((size_t) v); ++numStarts; return values[(size_t) v]; }
    void stopVoice (int v) override                         { EnvelopeModulator::stopVoice (v); playing.reset ((size_t) v); }
    void reset (int v) override                             { playing.reset ((size_t) v); ++numResets; }

    /** While steady is set, every voice's run counts as steady at its value. */
    bool getSteadyValue (int v, float& value) const noexcept override
    {
        if (! steady || ! juce::isPositiveAndBelow (v, (int) values.size()))
            return false;

        value = values[(size_t) v];
        return true;
    }

    void calculateBlock (int startIndex, int numValues) override
    {
        const int v = juce::jmax (0, getCurrentVoice());

        for (int i = 0; i < numValues; ++i)
            getComputedValues()[startIndex + i] = values[(size_t) v];

        ++numBlocks;
    }

    std::vector<float> values;
    bool steady = false;
    std::bitset<256> playing;
    int numStarts = 0, numResets = 0, numBlocks = 0;
};

//==============================================================================
/** A module that owns declared modulation chains, as a sound generator or an effect does.
    Its children are its chains.
*/
class TestChainOwner : public Processor
{
public:
    TestChainOwner (MainController* mc, const juce::String& id, int numVoices = 256)
        : Processor (mc, id, numVoices)
    {
    }

    /** Declares the chains and creates them. */
    void createChains (std::initializer_list<std::tuple<const char*, ModulatorChainList::Kind, Modulation::Mode>> declarations)
    {
        for (const auto& d : declarations)
            chains.addDeclaration (this, std::get<0> (d), std::get<1> (d), std::get<2> (d));

        chains.createChains();
    }

    juce::Identifier getType() const override                   { return "TestChainOwner"; }
    juce::String getDescription() const override                { return "a test owner of modulation chains"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    Processor* getChildProcessor (int index) override           { return chains.getChain (index); }
    const Processor* getChildProcessor (int index) const override { return chains.getChain (index); }
    int getNumChildProcessors() const override                  { return chains.size(); }

    void prepareToPlay (double sampleRate, int blockSize) override
    {
        Processor::prepareToPlay (sampleRate, blockSize);
        chains.prepareToPlay (sampleRate, blockSize);
    }

    ModulatorChain& chain (int index)                           { return *chains[index].getChain(); }
    ModulatorChain::ModulationBuffers& record (int index)       { return chains[index]; }

    /** Adds a modulator to a chain through its handler and returns it. */
    template <typename ModulatorType>
    ModulatorType* add (int chainIndex, ModulatorType* m)
    {
        chain (chainIndex).getHandler()->add (m, nullptr);
        return m;
    }

    ModulatorChainList chains;
};

/** A chain owner that counts as a sound generator. */
class TestSoundGeneratorOwner : public TestChainOwner,
                                public ModulatedSoundGenerator
{
public:
    using TestChainOwner::TestChainOwner;

    juce::Identifier getType() const override                   { return "TestSoundGeneratorOwner"; }

    int getNumActiveVoices() const override                     { return numActiveVoices; }
    int getNumModulatedVoices() const override                  { return getVoiceAmount(); }
    bool isFirstVoiceRenderedInBlock (int v) const override     { return v == firstVoiceInBlock; }

    int numActiveVoices = 0;
    int firstVoiceInBlock = 0;
};

/** Receives the values of a modulation's broadcasters. */
struct BroadcastRecorder
{
    ~BroadcastRecorder()                                        { masterReference.clear(); }

    std::vector<int> modes;
    std::vector<float> intensities;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BroadcastRecorder)
};

/** The values [first, first + count) of a buffer. */
inline std::vector<float> valuesOf (const float* data, int first, int count)
{
    return std::vector<float> (data + first, data + first + count);
}

/** A fixture with a main controller whose chains are destroyed before it. */
class ModulationTest : public ModuleTreeTest
{
};

} // namespace kobu::test
