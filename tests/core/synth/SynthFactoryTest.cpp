/*
 * Tests the factory that a synth chain uses to create sound generators, and then the silent
 * generator with its voices. The factory tests turn a type identifier or enum value into an index,
 * create a processor from it and inspect the result. A created processor is not added to the owner
 * chain; a unique_ptr declared after the owner holds it, so it is destroyed while its owner still
 * exists. The silent-synth tests build the generator directly and prepare it before they touch
 * voices or buffers. Those about ringing tails then render block by block and watch the number of
 * active voices.
 */
#include "SynthTestHelpers.h"

#include "core/synth/ModulatorSynthChainFactoryType.h"
#include "core/synth/ModulatorSynthSound.h"
#include "core/synth/SilentVoice.h"
#include "modules/generators/AudioLooper.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "modules/generators/MacroModulationSource.h"
#include "modules/generators/SilentSynth.h"
#include "modules/generators/WaveSynth.h"

#include <cmath>

namespace kobu::test
{

// The position in the list is the index that createProcessor takes, so moving an entry changes
// which type an index creates. An identifier that is not in the list gives -1.
TEST_F (SynthTest, FactoryListsTheGeneratorTypesInTheirFixedOrder)
{
    ModulatorSynthChainFactoryType factory (64, nullptr);

    struct Case { const char* id; int index; };

    const Case cases[] =
    {
        { "StreamingSampler", 0 }, { "SineSynth", 1 }, { "SynthChain", 2 }, { "Noise", 5 },
        { "SendContainer", 11 }, { "SilentSynth", 12 }, { "HardcodedSynth", 13 },
        { "Sampler", -1 }, { "NoiseSynth", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (factory.getProcessorTypeIndex (c.id), c.index) << c.id;

    // With 14 entries the valid indexes run from 0 to 13, and HardcodedSynth at 13 is the last
    // one.
    EXPECT_EQ (factory.getTypeNames().size(), 14);
    // The list holds a display name beside the identifier: the lookup above finds "Noise" at index
    // 5, while the name there is "Noise Generator".
    EXPECT_EQ (factory.getTypeNames()[5].name, "Noise Generator");
    EXPECT_EQ (factory.getTypeNames()[9].name, "Vantra Synthesiser");

    // A factory without an owner creates nothing.
    EXPECT_EQ (factory.createProcessor (1, "Sine"), nullptr);
}

TEST_F (SynthTest, FactoryCreatesGeneratorsWithItsVoiceCount)
{
    ModulatorSynthChain owner (&mc, "Owner", 64);
    auto* factory = owner.getFactoryType();

    // Both ends of the range are tried: 14 is one past the last index, and -1 is what a failed
    // identifier lookup returns. A failed lookup can therefore go straight into createProcessor
    // and yields null.
    EXPECT_EQ (factory->createProcessor (14, "X"), nullptr);
    EXPECT_EQ (factory->createProcessor (-1, "X"), nullptr);

    struct Case { const char* type; int numVoices; };

    // The owner has 64 voices. The number in each case is the count of voice objects the new
    // generator should hold, which is 0 for the two container types.
    for (const auto& c : { Case { "SineSynth", 64 }, Case { "Noise", 64 }, Case { "SilentSynth", 64 }, Case { "SynthChain", 0 },
                           Case { "SendContainer", 0 }, Case { "SynthGroup", 64 } })
    {
        // createProcessor hands back a raw pointer that the caller must delete, so it goes into a
        // unique_ptr at once and dies at the end of each pass.
        std::unique_ptr<Processor> p (factory->createProcessor (factory->getProcessorTypeIndex (c.type), "Made"));
        ASSERT_NE (p, nullptr) << c.type;

        auto* synth = dynamic_cast<ModulatorSynth*> (p.get());
        ASSERT_NE (synth, nullptr) << c.type;
        EXPECT_EQ (synth->getType().toString(), c.type);
        EXPECT_EQ (synth->getId(), "Made");
        EXPECT_EQ (synth->getNumVoices(), c.numVoices) << c.type;
        // The voice amount is a separate value from the number of voice objects. A SynthChain has
        // 0 voices but an amount of 64, and a SendContainer has 0 voices and an amount of 1.
        EXPECT_EQ (synth->getVoiceAmount(), juce::String (c.type) == "SendContainer" ? 1 : 64) << c.type;
        EXPECT_EQ (synth->getMainController(), &mc);
    }
}

TEST_F (SynthTest, GeneratorsCreatedByTypeHaveTheirSetUp)
{
    ModulatorSynthChain owner (&mc, "Owner", 4);
    auto* factory = owner.getFactoryType();

    std::unique_ptr<Processor> noise (factory->createProcessor (ModulatorSynthChainFactoryType::Noise, "Noise"));
    std::unique_ptr<Processor> silent (factory->createProcessor (ModulatorSynthChainFactoryType::SilentSynth, "Silent"));

    auto* n = dynamic_cast<ModulatorSynth*> (noise.get());
    auto* s = dynamic_cast<ModulatorSynth*> (silent.get());

    EXPECT_TRUE (n->getPitchChain()->isBypassed());
    EXPECT_FALSE (n->getGainChain()->isBypassed());
    EXPECT_EQ (n->getName(), "Noise Generator");
    EXPECT_EQ (n->getDescription(), "A simple noise generator.");

    EXPECT_TRUE (s->getPitchChain()->isBypassed());
    EXPECT_TRUE (s->getGainChain()->isBypassed());
    EXPECT_FALSE (s->requiresEnvelope());
    EXPECT_EQ (s->getName(), "Silent Synth");

    // The call must leave a generator that requires no envelope unchanged, so its gain chain stays
    // empty.
    s->addDefaultEnvelope();
    EXPECT_EQ (s->getGainChain()->getNumChildProcessors(), 0);

    // Neither stores anything of its own.
    EXPECT_EQ (n->storeAsValueTree().getNumProperties(), 8);
    // getNumProperties counts the properties of the top node alone, not those in child trees. A
    // property added to what both types store moves both counts away from 8.
    EXPECT_EQ (s->storeAsValueTree().getNumProperties(), 8);
}

TEST_F (SynthTest, ExtraModulationChainsOfCreatedGeneratorsCarryTheirColours)
{
    ModulatorSynthChain owner (&mc, "Owner", 4);
    auto* factory = owner.getFactoryType();

    struct Case { const char* type; const char* chainId; juce::uint32 colour; };

    // Colours are written as alpha, red, green, blue: 0xff880022 is opaque with red 0x88, green
    // 0x00 and blue 0x22. A type appears once for each extra chain, so SynthGroup and ScriptSynth
    // are created twice.
    const Case cases[] =
    {
        { "SynthGroup", "Detune Mod", 0xff880022 },
        { "SynthGroup", "Spread Mod", 0xff22aa88 },
        { "WaveSynth", "Mix Modulation", 0xff4d54b3 },
        { "ScriptSynth", "Extra1", 0xff888888 },
        { "ScriptSynth", "Extra2", 0xff888888 },
        { "GlobalModulatorContainer", "Global Modulators", 0xff88a3a8 },
    };

    for (const auto& c : cases)
    {
        std::unique_ptr<Processor> p (factory->createProcessor (factory->getProcessorTypeIndex (c.type), "Made"));
        ASSERT_NE (p, nullptr) << c.type;

        const Processor* chain = nullptr;

        // Extra chains are found by their id among the child processors, not by a fixed position.
        // The loop stops at the first match and skips null children.
        for (int i = 0; i < p->getNumChildProcessors() && chain == nullptr; ++i)
            if (auto* child = p->getChildProcessor (i); child != nullptr && child->getId() == c.chainId)
                chain = child;

        ASSERT_NE (chain, nullptr) << c.type << " " << c.chainId;
        EXPECT_EQ (chain->getColour(), juce::Colour (c.colour)) << c.type << " " << c.chainId;
    }
}

//==============================================================================
template <class SoundType>
bool isSoundOf (const juce::SynthesiserSound* s)
{
    // A dynamic_cast of a null pointer gives null, so a missing sound counts as no match. A class
    // derived from SoundType would match as well.
    return dynamic_cast<const SoundType*> (s) != nullptr;
}

TEST_F (SynthTest, GeneratorsThatPlayWhateverTheyAreGivenOwnOneSoundOfTheirOwnThatAcceptsEveryNote)
{
    ModulatorSynthChain owner (&mc, "Owner", 64);
    auto* factory = owner.getFactoryType();

    struct Case
    {
        const char* type;
        // Each instance of isSoundOf has the same signature, which lets one table hold a check for
        // a different sound class in each row.
        bool (*isOwnSound) (const juce::SynthesiserSound*);
    };

    const Case cases[] =
    {
        { "SineSynth",                isSoundOf<SineWaveSound> },
        { "Noise",                    isSoundOf<NoiseSound> },
        { "WaveSynth",                isSoundOf<WaveSound> },
        { "SilentSynth",              isSoundOf<SilentSound> },
        { "AudioLooper",              isSoundOf<AudioLooperSound> },
        { "MacroModulationSource",    isSoundOf<MacroModulationSourceSound> },
        { "GlobalModulatorContainer", isSoundOf<GlobalModulatorContainerSound> },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        std::unique_ptr<Processor> p (factory->createProcessor (factory->getProcessorTypeIndex (c.type), "Made"));
        auto* synth = dynamic_cast<ModulatorSynth*> (p.get());
        ASSERT_NE (synth, nullptr);
        // This has to hold before getSound (0) is read below.
        ASSERT_EQ (synth->getNumSounds(), 1);

        // The raw pointer stays valid through the pass because the synth, held by p, keeps its
        // sound.
        auto* sound = dynamic_cast<ModulatorSynthSound*> (synth->getSound (0).get());
        ASSERT_NE (sound, nullptr);
        EXPECT_TRUE (c.isOwnSound (sound));

        // The two ends of the MIDI note range stand for all the notes between them.
        for (const int note : { 0, 127 })
            EXPECT_TRUE (sound->appliesToNote (note));

        EXPECT_TRUE (sound->appliesToChannel (16));
        EXPECT_TRUE (sound->appliesToVelocity (0));
    }
}

TEST_F (SynthTest, SilentVoiceClearsOnlyWhileItsBufferMayHoldData)
{
    SilentSynth synth (&mc, "Silent", 2);
    prepare (synth, 48000.0, 256);

    auto* voice = dynamic_cast<SilentVoice*> (synth.getVoiceAt (0));
    ASSERT_NE (voice, nullptr);

    // AudioBuffer drops its cleared flag whenever getWritePointer is called, so each write below
    // also marks the buffer as possibly holding data. Reading with getSample leaves the flag
    // alone.
    auto& buffer = voice->getVoiceBuffer();

    // Rendered over the whole buffer, it is marked clear and stays so.
    buffer.getWritePointer (0)[3] = 0.5f;
    voice->calculateBlock (0, 256);
    EXPECT_TRUE (buffer.hasBeenCleared());
    EXPECT_EQ (buffer.getSample (0, 3), 0.0f);

    // Over half the buffer it clears that half and does not claim the buffer is clear.
    buffer.getWritePointer (0)[3] = 0.5f;
    // Sample 200 lies beyond the 128 samples rendered next and sample 3 lies within them, so one
    // must survive and the other must not.
    buffer.getWritePointer (0)[200] = 0.5f;
    voice->calculateBlock (0, 128);
    EXPECT_FALSE (buffer.hasBeenCleared());
    EXPECT_EQ (buffer.getSample (0, 3), 0.0f);
    EXPECT_EQ (buffer.getSample (0, 200), 0.5f);
}

TEST_F (SynthTest, SilentSynthFollowsItsChannelCount)
{
    SilentSynth synth (&mc, "Silent", 2);
    auto* effect = new TestMasterEffect (&mc, "Fx");
    synth.getEffectChain()->getHandler()->add (effect, nullptr);
    prepare (synth);

    // The channel count changes after prepare, and no second prepare follows. The matrix change
    // alone has to resize the voice buffers and the internal buffer and reach the effect in the
    // chain.
    synth.getMatrix().setNumSourceChannels (4);

    EXPECT_EQ (synth.getVoiceAt (0)->getVoiceBuffer().getNumChannels(), 4);
    // Only the number of channels may change; the length stays at the prepared block size.
    EXPECT_EQ (synth.getVoiceAt (0)->getVoiceBuffer().getNumSamples(), blockSize);
    EXPECT_EQ (synth.getInternalBuffer().getNumChannels(), 4);
    EXPECT_EQ (effect->getMatrix().getNumSourceChannels(), 4);
    EXPECT_EQ (effect->getMatrix().getNumDestinationChannels(), 4);
}

TEST_F (SynthTest, SilentVoicesLiveOnlyWhileTheirVoiceEffectsRing)
{
    SilentSynth synth (&mc, "Silent", 2);
    auto* effect = new TestVoiceEffect (&mc, "Ring", 2);
    effect->tail = true;
    synth.getEffectChain()->getHandler()->add (effect, nullptr);
    prepare (synth);

    // Its voices start without a gain envelope and end at the first release check.
    render (synth, { noteOn (60, 0, 1) });
    // The tail is not active yet, so the note starts and ends within this single block.
    EXPECT_EQ (synth.getNumActiveVoices(), 0);

    // A voice effect whose tail rings keeps the voice.
    effect->setTailActive (true);
    render (synth, { noteOn (60, 0, 2) });
    EXPECT_EQ (synth.getNumActiveVoices(), 1);

    // No note-off is sent: once the tail is silent, the next block's release check is enough to
    // end the voice.
    effect->setTailActive (false);
    render (synth);
    EXPECT_EQ (synth.getNumActiveVoices(), 0);
}

TEST_F (SynthTest, AKilledSilentVoiceEndsOnceItsFadeIsInaudibleEvenWhileATailRings)
{
    SilentSynth synth (&mc, "Silent", 2);
    auto* effect = new TestVoiceEffect (&mc, "Ring", 2);
    effect->tail = true;
    effect->setTailActive (true);
    synth.getEffectChain()->getHandler()->add (effect, nullptr);
    prepare (synth);

    render (synth, { noteOn (60, 0, 1) });
    ASSERT_EQ (synth.getNumActiveVoices(), 1) << "the ringing tail keeps the voice";

    auto* voice = synth.getVoiceAt (0);
    voice->killVoice();

    // The kill fade runs over the kill-fade time (20 ms); the voice lasts until it is below
    // 0.001 in magnitude, then goes although the tail still rings.
    int numBlocks = 0;

    // The limit of 100 blocks, about 1.07 s at 512 samples and 48 kHz, ends the loop if the voice
    // never stops, and the expectation after it then fails.
    while (synth.getNumActiveVoices() > 0 && numBlocks < 100)
    {
        render (synth);
        ++numBlocks;

        if (synth.getNumActiveVoices() > 0)
        {
            ASSERT_GE (std::abs (voice->getKillFadeValue()), 0.001f)
                << "block " << numBlocks << ": the killed voice lives on after its fade became inaudible";
        }
    }

    EXPECT_EQ (synth.getNumActiveVoices(), 0) << "a killed voice must not ring on with its tail";
    // One block lasts 512 / 48000 s, about 10.7 ms, which is roughly half of the 20 ms fade. A
    // voice gone after the first block would have been cut off.
    EXPECT_GT (numBlocks, 1) << "the voice fades before it ends";
}

} // namespace kobu::test
