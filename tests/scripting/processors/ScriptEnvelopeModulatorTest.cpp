// The script envelope modulator: its attributes over a network's parameters, and its voices,
// which the network starts with the last note-on and ends itself.

#include "ScriptAudioModuleTestHelpers.h"

#include "ScriptVoiceProbe.h"

namespace kobu::test
{

using namespace scriptprobe;

/** The envelope, with the probe family in its networks. */
struct ProbedEnvelope : public JavascriptEnvelopeModulator
{
    // Modulation is not a direct base, so naming it here means it is a virtual base, which the
    // most derived class has to construct itself. The mode therefore goes to both initialisers.
    ProbedEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
        : Modulation (m), JavascriptEnvelopeModulator (mc, id, numVoices, m) {}

    void addExtraFactories (vantra::DspNetwork& network) override { network.addFactory (new ProbeFamily (&network)); }
};

class ScriptEnvelopeModulator : public ScriptAudioModuleTest
{
protected:
    void SetUp() override
    {
        ScriptAudioModuleTest::SetUp();
        // The log lives outside the fixture, so entries of an earlier test would still be in it.
        // Clearing it also clears its handler, so this has to come before the handler is set
        // below.
        probeLog = {};
        env = std::make_unique<ProbedEnvelope> (&mc, "Envelope", 8, Modulation::Gain);
        probeLog.handler = &env->getPolyHandler();
        env->prepareToPlay (48000.0, 512);
    }

    void TearDown() override
    {
        // The envelope was built on the fixture's main controller, so it goes first, in the
        // reverse order of SetUp.
        env.reset();
        ScriptAudioModuleTest::TearDown();
    }

    std::unique_ptr<ProbedEnvelope> env;
};

TEST_F (ScriptEnvelopeModulator, AttributesAreTheEnvelopesThenTheNetworksParameters)
{
    EXPECT_EQ (env->getName(), "Script Envelope Modulator");
    EXPECT_EQ (env->getNumParameters(), 2) << "without a network or controls";

    ASSERT_NE (env->addNetwork (makeThreeParameterNetwork()), nullptr);

    EXPECT_EQ (env->getNumParameters(), 5);
    EXPECT_EQ (env->getNumAttributes(), 5);

    const struct
    {
        const char* name;
        // The envelope's own two parameters keep 0 and 1, and a network parameter follows at 2
        // plus its position: "Hold", the network's second, is 2 + 1 = 3.
        int index;
    } names[] = { { "Monophonic", 0 }, { "Retrigger", 1 }, { "Attack", 2 }, { "Hold", 3 }, { "Release", 4 } };

    for (const auto& n : names)
    {
        SCOPED_TRACE (n.name);
        EXPECT_EQ (env->getParameterIndex (n.name), n.index);
        EXPECT_EQ (env->getParameterName (n.index).toString(), n.name);
    }

    // An unknown name gives -1, which cannot be mistaken for "Monophonic" at 0.
    EXPECT_EQ (env->getParameterIndex ("Decay"), -1);
    EXPECT_FLOAT_EQ (env->getAttribute (3), 0.2f);
    EXPECT_EQ (env->getAttribute (5), 0.0f) << "past the last parameter";
}

TEST_F (ScriptEnvelopeModulator, TheAttributesCountTheNetworksParametersOnlyWhileItForwardsTheControls)
{
    ASSERT_NE (env->addNetwork (makeThreeParameterNetwork()), nullptr);

    struct Case { bool forward; int numAttributes; };

    // Two controls of the interface, and the network's three parameters.
    const Case cases[] = { { true, 5 }, { false, 4 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.forward ? "forwarding" : "not forwarding");
        // The network added above stays through both compiles. Forwarding counts 2 + 3 = 5
        // attributes; otherwise the two interface controls take the place of the network's three
        // parameters, 2 + 2 = 4.
        const auto r = compileTwoControlsAndNetworkThree (*env, c.forward);
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

        EXPECT_EQ (env->getNumAttributes(), c.numAttributes);
        EXPECT_EQ (env->getNumParameters(), 5) << "the parameters are the network's either way";
    }
}

TEST_F (ScriptEnvelopeModulator, TheNetworkStartsItsVoicesWithTheLastNoteOnAndEndsThem)
{
    ASSERT_NE (env->addNetwork (makeProbeNetwork()), nullptr);
    // SetUp prepared the envelope before it had a network, so it is prepared again. Resets logged
    // up to here are dropped, so that those counted below come from the voice starts alone.
    env->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (env->getActiveNetwork()->isPrepared());
    probeLog.resets.clear();

    // The order matters: startVoice is given no event, so each note-on must come directly before
    // the start of its voice. Voice 0 takes the event with ID 5, voice 1 the one with ID 6.
    env->handleKobuEvent (makeNote (Type::NoteOn, 1, 60, 5));
    env->startVoice (0);
    env->handleKobuEvent (makeNote (Type::NoteOn, 1, 64, 6));
    env->startVoice (1);

    EXPECT_EQ (probeLog.resets, (std::vector<int> { 0, 1 }));
    EXPECT_EQ (sortedEvents(), (std::vector<Delivery> { { 0, Type::NoteOn, 5, 100 }, { 1, Type::NoteOn, 6, 100 } }));

    // A note-off reaches its voice only; the voice plays on until the network ends it.
    probeLog.events.clear();
    // Stopping the voice does not end it, and the note-off finds voice 0 by its event ID 5, so
    // voice 1 gets nothing.
    env->stopVoice (0);
    env->handleKobuEvent (makeNote (Type::NoteOff, 1, 60, 5));
    EXPECT_EQ (sortedEvents(), (std::vector<Delivery> { { 0, Type::NoteOff, 5, 100 } }));
    EXPECT_TRUE (env->isPlaying (0));

    // The test plays the network's part here: the reset message ends the voice whose index is set,
    // so only voice 0 stops. Setting -1 afterwards leaves no voice selected.
    env->getPolyHandler().setVoiceIndex (0);
    env->getPolyHandler().sendVoiceResetMessage (false);
    env->getPolyHandler().setVoiceIndex (-1);
    EXPECT_FALSE (env->isPlaying (0));
    EXPECT_TRUE (env->isPlaying (1));
    EXPECT_EQ (env->getNetworkVoices().getNumActiveVoices(), 1);

    // An all-notes-off reaches the stored voice as a note-off; a reset of every voice ends it.
    probeLog.events.clear();
    env->handleKobuEvent (KobuEvent (Type::AllNotesOff, 1, 0, 0));
    EXPECT_EQ (sortedEvents(), (std::vector<Delivery> { { 1, Type::NoteOff, 6, 0 } }));

    // With the flag set the index does not choose the voice: 5 was never started, yet voice 1
    // ends.
    env->onVoiceReset (true, 5);
    EXPECT_FALSE (env->isPlaying (1));
    EXPECT_EQ (env->getNumActiveVoices(), 0);
    EXPECT_EQ (env->getNetworkVoices().getNumActiveVoices(), 0);
}

TEST_F (ScriptEnvelopeModulator, ItsEventsMoveNoKeysOfItsSynthObject)
{
    setCallback (*env, JavascriptEnvelopeModulator::onInit, "var x = 0;");
    ASSERT_TRUE (compile (*env).r.wasOk());

    // Unlike the voice-start and time-variant modulators, the envelope keeps no key tracking:
    // its events only reach its network.
    env->handleKobuEvent (makeNote (Type::NoteOn, 1, 60, 5));
    env->handleKobuEvent (makeNote (Type::NoteOn, 1, 64, 6));

    // Two notes are held at this point, so a modulator that tracked its keys would answer 2.
    EXPECT_EQ ((int) get (*env, "Synth.getNumPressedKeys()"), 0);
    EXPECT_FALSE ((bool) get (*env, "Synth.isKeyDown(60)"));
    EXPECT_TRUE ((bool) get (*env, "Synth.isLegatoInterval()")) << "no key down";
}

} // namespace kobu::test
