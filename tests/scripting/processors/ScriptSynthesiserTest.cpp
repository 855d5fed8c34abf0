// The script synthesiser: made by the sound-generator factory, its extra chains and its
// attributes over a network's parameters, voices played through the network, and voices that
// render silence when the network cannot run. A root parameter that the extra chains drive
// starts from its own value.

#include "ScriptAudioModuleTestHelpers.h"

#include "ScriptVoiceProbe.h"
#include "../../core/synth/SynthTestHelpers.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynthChainFactoryType.h"
#include "modules/generators/JavascriptSynthesiser.h"
#include "modules/modulators/VantraVoiceKiller.h"

namespace kobu::test
{

using namespace scriptprobe;

/** The synthesiser, with the probe family in its networks. */
struct ProbedSynth : public JavascriptSynthesiser
{
    using JavascriptSynthesiser::JavascriptSynthesiser;

    void addExtraFactories (vantra::DspNetwork& network) override { network.addFactory (new ProbeFamily (&network)); }
};

class ScriptSynthesiser : public ScriptAudioModuleTest
{
protected:
    void SetUp() override
    {
        ScriptAudioModuleTest::SetUp();
        probeLog = {};
        synth = std::make_unique<ProbedSynth> (&mc, "Script Synth", 8);
        probeLog.handler = &synth->getPolyHandler();
        synth->prepareToPlay (48000.0, blockSize);
    }

    void TearDown() override
    {
        synth.reset();
        ScriptAudioModuleTest::TearDown();
    }

    /** Fills voice 0's buffer with old samples, renders a block and tells whether it is silent. */
    bool rendersSilence()
    {
        auto& b = synth->getVoiceAt (0)->getVoiceBuffer();
        EXPECT_EQ (b.getNumChannels(), 2);
        EXPECT_GE (b.getNumSamples(), blockSize);
        fill (b, 0.75f);
        synth->getVoiceAt (0)->calculateBlock (0, blockSize);

        for (int c = 0; c < b.getNumChannels(); ++c)
            if (! channelIs (b, c, 0.0f))
                return false;

        return true;
    }

    static constexpr int blockSize = 128;
    std::unique_ptr<ProbedSynth> synth;
};

TEST_F (ScriptSynthesiser, TheFactoryMakesItWithItsExtraChains)
{
    std::unique_ptr<Processor> made (SoundGeneratorTypes::create (ModulatorSynthChainFactoryType::ScriptSynth, &mc, "made", 4));
    ASSERT_NE (dynamic_cast<JavascriptSynthesiser*> (made.get()), nullptr);
    EXPECT_EQ (made->getType().toString(), "ScriptSynth");
    EXPECT_EQ (made->getDescription(), "A polyphonic scriptable synthesiser.");

    EXPECT_EQ (synth->getNumChildProcessors(), 6);
    ASSERT_NE (synth->getChildProcessor (4), nullptr);
    ASSERT_NE (synth->getChildProcessor (5), nullptr);
    EXPECT_EQ (synth->getChildProcessor (4)->getId(), "Extra1");
    EXPECT_EQ (synth->getChildProcessor (5)->getId(), "Extra2");
    EXPECT_EQ (synth->getChildProcessor (6), nullptr);
}

TEST_F (ScriptSynthesiser, AttributesAreTheGeneratorsThenTheNetworksParameters)
{
    EXPECT_EQ (synth->getNumParameters(), 4);
    ASSERT_NE (synth->addNetwork (makeThreeParameterNetwork()), nullptr);

    EXPECT_EQ (synth->getNumParameters(), 7);

    const struct
    {
        const char* name;
        int index;
    } names[] = { { "Gain", 0 }, { "Balance", 1 }, { "VoiceLimit", 2 }, { "KillFadeTime", 3 },
                  { "Attack", 4 }, { "Hold", 5 }, { "Release", 6 } };

    for (const auto& n : names)
    {
        SCOPED_TRACE (n.name);
        EXPECT_EQ (synth->getParameterIndex (n.name), n.index);
        EXPECT_EQ (synth->getParameterName (n.index).toString(), n.name);
    }

    EXPECT_EQ (synth->getParameterIndex ("Decay"), -1);
}

TEST_F (ScriptSynthesiser, TheAttributesCountTheNetworksParametersOnlyWhileItForwardsTheControls)
{
    ASSERT_NE (synth->addNetwork (makeThreeParameterNetwork()), nullptr);

    struct Case { bool forward; int numAttributes; };

    // The generator's four, then the network's three parameters or the two interface controls.
    const Case cases[] = { { true, 7 }, { false, 6 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.forward ? "forwarding" : "not forwarding");
        const auto r = compileTwoControlsAndNetworkThree (*synth, c.forward);
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

        EXPECT_EQ (synth->getNumAttributes(), c.numAttributes);
        EXPECT_EQ (synth->getNumParameters(), 7) << "the parameters are the network's either way";
    }
}

TEST_F (ScriptSynthesiser, VoicesPlayThroughTheNetwork)
{
    ASSERT_NE (synth->addNetwork (makeProbeNetwork()), nullptr);
    synth->prepareToPlay (48000.0, blockSize);
    ASSERT_TRUE (synth->getActiveNetwork()->isPrepared());
    probeLog.resets.clear();

    // A start only marks the voice (the generator sets its note first): the network hears of
    // it in the voice's first block, after its root was reset for the voice.
    const KobuEvent notes[] = { makeNote (Type::NoteOn, 1, 60, 21), makeNote (Type::NoteOn, 1, 62, 22) };

    for (int i = 0; i < 2; ++i)
    {
        synth->getVoiceAt (i)->setCurrentEvent (notes[i]);
        synth->prepareVoiceStart (i, notes[i]);
    }

    EXPECT_TRUE (probeLog.resets.empty());
    EXPECT_EQ (synth->getNetworkVoices().getNumActiveVoices(), 0);

    probeLog.events.clear();

    for (int i = 0; i < 2; ++i)
        synth->getVoiceAt (i)->calculateBlock (0, blockSize);

    EXPECT_EQ (probeLog.resets, (std::vector<int> { 0, 1 }));
    EXPECT_EQ (synth->getNetworkVoices().getNumActiveVoices(), 2);
    EXPECT_EQ (sortedEvents(), (std::vector<Delivery> { { 0, Type::NoteOn, 21, 100 }, { 1, Type::NoteOn, 22, 100 } }));
    probeLog.processedVoices.clear();

    probeLog.events.clear();
    synth->preKobuEventCallback (makeNote (Type::NoteOff, 1, 62, 22));
    EXPECT_EQ (sortedEvents(), (std::vector<Delivery> { { 1, Type::NoteOff, 22, 100 } }));

    EXPECT_TRUE (rendersSilence()) << "the probe halves the cleared buffer";
    EXPECT_EQ (probeLog.processedVoices, (std::vector<int> { 0 }));

    synth->getVoiceAt (1)->resetVoice();
    EXPECT_EQ (synth->getNetworkVoices().getNumActiveVoices(), 1);
}

TEST_F (ScriptSynthesiser, EventsThatMeetANetworkChangeReachTheVoiceAfterIt)
{
    ASSERT_NE (synth->addNetwork (makeProbeNetwork()), nullptr);
    synth->prepareToPlay (48000.0, blockSize);

    const auto note = makeNote (Type::NoteOn, 1, 60, 21);
    synth->getVoiceAt (0)->setCurrentEvent (note);
    synth->prepareVoiceStart (0, note);
    synth->getVoiceAt (0)->calculateBlock (0, blockSize);
    ASSERT_EQ (synth->getNetworkVoices().getNumActiveVoices(), 1);
    probeLog.events.clear();

    KobuEvent pedal (Type::Controller, 1, 64, 0);
    pedal.setEventId (40);

    {
        WriterThread writer (synth->getNetworkLock());

        while (! writer.holding.load())
            std::this_thread::yield();

        synth->preKobuEventCallback (pedal);
        synth->preKobuEventCallback (makeNote (Type::NoteOff, 1, 60, 21));
        EXPECT_TRUE (probeLog.events.empty()) << "the audio thread does not wait for the writer";
    }

    // The voice's next block hands the network the released pedal, then the note's end.
    synth->getVoiceAt (0)->calculateBlock (0, blockSize);
    EXPECT_EQ (probeLog.events, (std::vector<Delivery> { { 0, Type::Controller, 40, 0 }, { 0, Type::NoteOff, 21, 100 } }));
}

TEST_F (ScriptSynthesiser, AVoiceRendersSilenceWhenTheNetworkCannotRun)
{
    EXPECT_TRUE (rendersSilence()) << "without a network";

    ASSERT_NE (synth->addNetwork (makeProbeNetwork()), nullptr);
    synth->prepareToPlay (48000.0, blockSize);
    auto* n = synth->getActiveNetwork();

    {
        WriterThread writer (synth->getNetworkLock());

        while (! writer.holding.load())
            std::this_thread::yield();

        EXPECT_TRUE (rendersSilence()) << "while another thread changes the network";
    }

    vantra::Error e;
    e.code = vantra::Error::ChannelCountDiffers;
    n->addError (n->getRootNode(), e);

    EXPECT_TRUE (rendersSilence()) << "with network errors";
    EXPECT_TRUE (probeLog.processedVoices.empty());
}

TEST_F (ScriptSynthesiser, TheVoicesAndTheNetworkTakeTheChannelsOfTheRouting)
{
    ASSERT_NE (synth->addNetwork (makeProbeNetwork()), nullptr);
    synth->prepareToPlay (48000.0, blockSize);
    auto* n = synth->getActiveNetwork();
    ASSERT_EQ (n->getCurrentSpecs().numChannels, 2);

    for (const int numChannels : { 4, 1, 2 })
    {
        SCOPED_TRACE (numChannels);
        synth->getMatrix().setNumSourceChannels (numChannels);

        EXPECT_EQ (n->getCurrentSpecs().numChannels, numChannels) << "the network plays what the routing gives the generator";
        EXPECT_TRUE (n->isPrepared());

        for (int i = 0; i < synth->getNumVoices(); ++i)
        {
            const auto& b = synth->getVoiceAt (i)->getVoiceBuffer();
            EXPECT_EQ (b.getNumChannels(), numChannels) << "voice " << i;
            EXPECT_GE (b.getNumSamples(), blockSize) << "voice " << i;
        }
    }
}

//==============================================================================
/** The synthesiser as a sound generator plays it: prepared, fed with notes and rendered. */
class ScriptSynthesiserModulation : public SynthTest
{
protected:
    /** A root parameter "P" (0 to 2, at 0.25) with the mode that adds it to every sample,
        and the network's modulation block size.
    */
    static juce::ValueTree makeNetwork (const juce::String& mode, int modulationBlockSize = 0)
    {
        auto network = juce::ValueTree::fromXml (R"(
<Network ID="offset">
  <Node ID="offset" FactoryPath="container.chain">
    <Nodes>
      <Node ID="add" FactoryPath="math.add">
        <Parameters>
          <Parameter ID="Value" MinValue="0.0" MaxValue="2.0" Value="0.0"/>
        </Parameters>
      </Node>
    </Nodes>
    <Parameters>
      <Parameter ID="P" MinValue="0.0" MaxValue="2.0" Value="0.25">
        <Connections><Connection NodeId="add" ParameterId="Value"/></Connections>
      </Parameter>
    </Parameters>
  </Node>
</Network>)");

        network.getChildWithName ("Node").getChildWithName ("Parameters").getChild (0).setProperty ("ExternalModulation", mode, nullptr);
        network.setProperty ("ModulationBlockSize", modulationBlockSize, nullptr);
        return network;
    }

    /** The peak of a note's first block, with the network in the mode; a value of P other
        than -1 is set through the module's attribute (as a knob sets it) once it plays.
    */
    float playNote (const juce::String& mode, float valueOfP = -1.0f, int modulationBlockSize = 0)
    {
        JavascriptSynthesiser synth (&mc, "Script Synth", 8);
        synth.addDefaultEnvelope();
        synth.setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
        auto* network = synth.addNetwork (makeNetwork (mode, modulationBlockSize));
        EXPECT_NE (network, nullptr);
        prepare (synth);

        if (network != nullptr && modulationBlockSize > 0)
        {
            EXPECT_EQ (network->getCurrentSpecs().blockSize, modulationBlockSize) << "prepared for the slices";
        }
        setDefaultEnvelope (synth, 0.0f, 0.0f);

        if (valueOfP >= 0.0f && network != nullptr)
        {
            network->setForwardControlsToParameters (true);
            render (synth);
            const int index = synth.getParameterIndex ("P");
            EXPECT_GE (index, 0);
            synth.setAttribute (index, valueOfP, dispatch::dontDispatch);
            EXPECT_FLOAT_EQ (synth.getAttribute (index), valueOfP);
        }

        render (synth);
        const auto out = render (synth, { noteOn (60, 0, 1) });
        return out.getMagnitude (0, 256, out.getNumSamples() - 256);
    }
};

TEST_F (ScriptSynthesiserModulation, VoicesLeaveTheNetworkWhenTheGeneratorRefusesOrResetsThem)
{
    // Without a gain envelope the generator refuses every voice at its start: none may stay in
    // the network's voices (which hold 255 at most).
    {
        JavascriptSynthesiser synth (&mc, "Script Synth", 8);
        ASSERT_NE (synth.addNetwork (makeNetwork ("")), nullptr);
        prepare (synth);

        for (int i = 0; i < 300; ++i)
            render (synth, { noteOn (36 + i % 48, 0, (uint16_t) (i + 1)) });

        EXPECT_EQ (synth.getNetworkVoices().getNumActiveVoices(), 0);
    }

    // A reset of all voices ends every voice of the generator, not only the network's list.
    JavascriptSynthesiser synth (&mc, "Script Synth", 8);
    synth.addDefaultEnvelope();
    ASSERT_NE (synth.addNetwork (makeNetwork ("")), nullptr);
    prepare (synth);
    setDefaultEnvelope (synth, 0.0f, 1000.0f);

    render (synth, { noteOn (60, 0, 1), noteOn (64, 0, 2) });
    ASSERT_EQ (synth.getNetworkVoices().getNumActiveVoices(), 2);

    const auto playing = [&synth]
    {
        int n = 0;

        for (int i = 0; i < synth.getNumVoices(); ++i)
            n += synth.getVoiceAt (i)->isActive() ? 1 : 0;

        return n;
    };

    ASSERT_EQ (playing(), 2);
    synth.onVoiceReset (true, -1);
    EXPECT_EQ (playing(), 0);
    EXPECT_EQ (synth.getNetworkVoices().getNumActiveVoices(), 0);

    // A new note after that plays through the network again.
    render (synth, { noteOn (67, 0, 3) });
    EXPECT_EQ (synth.getNetworkVoices().getNumActiveVoices(), 1);
    EXPECT_EQ (playing(), 1);
}

TEST_F (ScriptSynthesiserModulation, ARestoreLinksTheVoiceKillerOfTheGainChainUntilThePreparation)
{
    JavascriptSynthesiser stored (&mc, "Script Synth", 8);
    stored.getGainChain()->getHandler()->add (new VantraVoiceKiller (&mc, "Killer", 8, Modulation::Gain), nullptr);

    JavascriptSynthesiser restored (&mc, "Script Synth", 8);
    restored.restoreFromValueTree (stored.storeAsValueTree());

    auto* killer = dynamic_cast<VantraVoiceKiller*> (ProcessorHelpers::getFirstProcessorWithId (&restored, "Killer"));
    ASSERT_NE (killer, nullptr);
    EXPECT_EQ (restored.getVoiceResetter(), killer);
    EXPECT_EQ (restored.getPolyHandler().getVoiceResetter(), killer);

    // Once a network plays, the preparation makes the synthesiser the resetter again.
    ASSERT_NE (restored.addNetwork (makeNetwork ("")), nullptr);
    prepare (restored);
    EXPECT_EQ (restored.getVoiceResetter(), &restored);
    EXPECT_EQ (restored.getPolyHandler().getVoiceResetter(), &restored);
}

TEST_F (ScriptSynthesiserModulation, ARootParameterTheEmptyExtraChainDrivesKeepsItsValue)
{
    const auto unmodulated = playNote ("Disabled");
    ASSERT_GT (unmodulated, 0.01f);

    // Extra1 has no modulator: it passes on the value it starts from, the parameter's own.
    for (const auto* mode : { "Gain", "Combined", "Offset" })
    {
        SCOPED_TRACE (mode);
        EXPECT_NEAR (playNote (mode) / unmodulated, 1.0f, 1.0e-3f);
    }
}

TEST_F (ScriptSynthesiserModulation, TheModeOfARootParameterShapesTheChainThatDrivesIt)
{
    // A "Gain" parameter is driven by a chain that only multiplies; a "Pan" parameter by one
    // that combines around the centre of its range; the other modes combine around 0.
    struct Case
    {
        const char* mode;
        Modulation::Mode chainMode;
        float origin;
    };

    const Case cases[] = {
        { "Gain",     Modulation::Gain,     0.0f },
        { "Pan",      Modulation::Combined, 0.5f },
        { "Offset",   Modulation::Combined, 0.0f },
        { "Combined", Modulation::Combined, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);

        JavascriptSynthesiser synth (&mc, "Script Synth", 8);
        ASSERT_NE (synth.addNetwork (makeNetwork (c.mode)), nullptr);
        prepare (synth);

        auto* extra = dynamic_cast<ModulatorChain*> (synth.getChildProcessor (4));
        ASSERT_NE (extra, nullptr);
        EXPECT_FALSE (extra->isBypassed()) << "the slot of P is connected";
        EXPECT_EQ (extra->isGainOnly(), c.chainMode == Modulation::Gain);
        EXPECT_EQ (extra->getMode(), c.chainMode);
        EXPECT_EQ (extra->getGainOrigin(), c.origin);
    }
}

TEST_F (ScriptSynthesiserModulation, AValueTheKnobSetsIsWhereTheChainOfTheParameterStarts)
{
    const auto unmodulated = playNote ("Disabled", 1.0f);
    ASSERT_GT (unmodulated, 0.01f);
    ASSERT_GT (unmodulated / playNote ("Disabled"), 1.5f) << "P at 1.0 plays louder than at 0.25";

    for (const auto* mode : { "Gain", "Combined", "Offset" })
    {
        SCOPED_TRACE (mode);
        EXPECT_NEAR (playNote (mode, 1.0f) / unmodulated, 1.0f, 1.0e-3f);
    }
}

TEST_F (ScriptSynthesiserModulation, VoicesRunInSlicesOfTheModulationBlockSize)
{
    const auto whole = playNote ("Offset");
    ASSERT_GT (whole, 0.01f);

    // The network is prepared for 64 samples; the generator's blocks of 512 still play.
    for (const auto* mode : { "Gain", "Offset" })
    {
        SCOPED_TRACE (mode);
        EXPECT_NEAR (playNote (mode, -1.0f, 64) / playNote (mode), 1.0f, 1.0e-3f);
    }
}

} // namespace kobu::test
