// The modulator chain: voice-start values by mode, voice starts with envelopes, playing state,
// bypass, mode changes (factory, constrainer, combined offsets), events and the runtime-target
// source.

#include "ModulationTestHelpers.h"

namespace kobu::test
{

namespace
{
    /** A chain owner with one chain of the mode. */
    struct OneChain
    {
        // The voice count goes to the owner; tests that check voice ranges or count resets pass a
        // small one.
        OneChain (MainController& mc, Modulation::Mode mode, int numVoices = 256)
            : owner (&mc, "Owner", numVoices)
        {
            owner.createChains ({ { "Chain", ModulatorChainList::Kind::Normal, mode } });
        }

        ModulatorChain& chain()                     { return owner.chain (0); }

        // The modulator starts in the chain's mode and gets its value from a note-on sent to it
        // directly. The chain sees no note-on, so it has no last event from this. The value is
        // pending only; it takes effect when the chain starts a voice.
        TestVoiceStart* addVoiceStart (float value, float intensity, bool bipolar = false)
        {
            // The counter gives each modulator in the chain its own id.
            auto* m = owner.add (0, new TestVoiceStart (owner.getMainController(), "V" + juce::String (++counter), chain().getMode()));
            m->setIntensity (intensity);
            m->setBipolar (bipolar);
            m->setPending (value);
            return m;
        }

        TestChainOwner owner;
        int counter = 0;
    };
} // namespace

TEST_F (ModulationTest, VoiceStartValueByMode)
{
    struct Case
    {
        const char* name;
        Modulation::Mode mode;
        std::vector<std::tuple<float, float, bool>> modulators;   // value, intensity, bipolar
        float expected;
    };

    // Gain multiplies (1 - intensity) + value * intensity: 0.5 * 1 = 0.5 for the pair at half
    // intensity. Bipolar values become 2 * value - 1, so pitch gives 2 to the power of 1, 0 and
    // -1. Offset ignores the bipolar flag: 0.25 + 0.5 * 0.5 = 0.5, where a bipolar first term
    // would make it -0.25. Pan sums 1 * 0.5 and -1 * 0.25 to 0.25. Without modulators each mode
    // gives its neutral value.
    const std::vector<Case> cases =
    {
        { "gain without modulators",        Modulation::Gain,   {}, 1.0f },
        { "pan without modulators",         Modulation::Pan,    {}, 0.0f },
        { "offset without modulators",      Modulation::Offset, {}, 0.0f },
        { "gain, two at half intensity",    Modulation::Gain,   { { 0.0f, 0.5f, false }, { 1.0f, 0.5f, false } }, 0.5f },
        { "gain, value 0.5 at full",        Modulation::Gain,   { { 0.5f, 1.0f, false } }, 0.5f },
        { "bipolar pitch, value 1",         Modulation::Pitch,  { { 1.0f, 1.0f, true } }, 2.0f },
        { "bipolar pitch, value 0.5",       Modulation::Pitch,  { { 0.5f, 1.0f, true } }, 1.0f },
        { "bipolar pitch, value 0",         Modulation::Pitch,  { { 0.0f, 1.0f, true } }, 0.5f },
        { "offset adds, never bipolar",     Modulation::Offset, { { 0.25f, 1.0f, true }, { 0.5f, 0.5f, false } }, 0.5f },
        { "bipolar pan sums",               Modulation::Pan,    { { 1.0f, 0.5f, true }, { 0.0f, 0.25f, true } }, 0.25f },
        { "raw is a power of two",          Modulation::Raw,    { { 1.0f, 1.0f, false } }, 4.0f },
    };

    for (const auto& c : cases)
    {
        // A new chain for each case, so no modulator or stored voice value carries over.
        OneChain o (mc, c.mode);

        for (const auto& [value, intensity, bipolar] : c.modulators)
            o.addVoiceStart (value, intensity, bipolar);

        // The modulators' pending values are combined and stored for this voice here; the getter
        // then reads the stored result.
        o.chain().startVoice (7);
        EXPECT_NEAR (o.chain().getVoiceStartValue (7), c.expected, 1.0e-5f) << c.name;
    }
}

TEST_F (ModulationTest, CombinedVoiceStartSplitsGainAndOffset)
{
    OneChain o (mc, Modulation::Combined);
    // The combined offsets get their storage in the preparation. Without this call the pointer
    // checked below would be null.
    o.chain().prepareToPlay (48000.0, 64);

    auto* gain = o.addVoiceStart (0.5f, 1.0f);
    // The helper created the modulator in the chain's mode, Combined, so each one needs its own
    // mode to decide which part it goes to.
    gain->setMode (Modulation::Gain, juce::dontSendNotification);
    auto* offset = o.addVoiceStart (0.5f, 0.5f);
    offset->setMode (Modulation::Offset, juce::dontSendNotification);
    // A value of 0 at full intensity would pull the gain product to 0 if it counted as gain. The
    // results below show that it goes into neither the gain nor the offset.
    auto* pitch = o.addVoiceStart (0.0f, 1.0f);
    pitch->setMode (Modulation::Pitch, juce::dontSendNotification);

    o.chain().startVoice (0);
    EXPECT_FLOAT_EQ (o.chain().getVoiceStartValue (0), 0.5f);
    ASSERT_NE (o.chain().getCombinedOffsets(), nullptr);
    // The offset part is kept beside the gain instead of being mixed in: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ (o.chain().getCombinedOffsets()->voiceStartOffset, 0.25f);
}

TEST_F (ModulationTest, VoiceStartsCombineThePolyphonicEnvelopesAndKeepTheMonophonicTerm)
{
    OneChain o (mc, Modulation::Gain, 4);
    auto& chain = o.chain();

    auto* poly = o.owner.add (0, new TestEnvelope (&mc, "Poly", 4));
    auto* mono = o.owner.add (0, new TestEnvelope (&mc, "Mono", 1));
    // Only voice 2 differs from the default of 1, so a wrong voice index shows up in the results.
    poly->values[2] = 0.5f;
    mono->values[2] = 0.25f;
    poly->setIntensity (1.0f);
    mono->setIntensity (0.5f);

    // The returned value holds the polyphonic envelope alone. With the monophonic term multiplied
    // in, it would be 0.5 * 0.625 = 0.3125.
    EXPECT_FLOAT_EQ (chain.startVoice (2), 0.5f);
    EXPECT_FLOAT_EQ (chain.getMonoEnvelopeStartTerm(), 0.625f);   // (1 - 0.5) + 0.25 * 0.5
    EXPECT_EQ (poly->getLastStartedVoice(), 2);
    // The monophonic envelope also notes the voice that started it, although it has just one voice
    // of its own.
    EXPECT_EQ (mono->getLastStartedVoice(), 2);
    EXPECT_EQ (chain.getLastStartedVoice(), 2);
    EXPECT_TRUE (chain.isVoiceActive (2));
}

TEST_F (ModulationTest, PlayingStateComesFromEnvelopesOrActiveVoices)
{
    OneChain o (mc, Modulation::Gain, 8);
    auto& chain = o.chain();

    // Without envelopes the active voices answer.
    EXPECT_FALSE (chain.isPlaying (3));
    chain.startVoice (3);
    EXPECT_TRUE (chain.isPlaying (3));
    // Indices below zero and beyond the chain's 8 voices answer false.
    EXPECT_FALSE (chain.isPlaying (-1));
    EXPECT_FALSE (chain.isPlaying (200));
    chain.reset (3);
    EXPECT_FALSE (chain.isPlaying (3));

    // With polyphonic envelopes, every one of them must still play.
    auto* a = o.owner.add (0, new TestEnvelope (&mc, "A", 8));
    auto* b = o.owner.add (0, new TestEnvelope (&mc, "B", 8));

    // The voice starts after the envelopes were added, since from now on their playing state
    // decides instead of the active voices.
    chain.startVoice (5);
    EXPECT_TRUE (chain.isPlaying (5));
    // One stopped envelope is enough to end the voice, even though A still plays it.
    b->stopVoice (5);
    EXPECT_FALSE (chain.isPlaying (5));
    a->stopVoice (5);

    // A bypassed chain plays nothing and gives its initial value.
    o.addVoiceStart (0.0f, 1.0f);
    chain.startVoice (6);
    // The bypass works at once, without any notification being dispatched.
    chain.setBypassed (true, dispatch::dontDispatch);
    EXPECT_FALSE (chain.isPlaying (6));
    EXPECT_EQ (chain.getVoiceStartValue (6), 1.0f);

    const int resetsBefore = a->numResets;
    chain.resetAllVoices();
    // Resetting all voices of a bypassed chain does not reach its envelopes, so the count stays as
    // it was.
    EXPECT_EQ (a->numResets, resetsBefore);
}

TEST_F (ModulationTest, EventsReachModulatorsInUseAndTheHook)
{
    OneChain o (mc, Modulation::Gain, 8);
    auto& chain = o.chain();

    auto* v = o.addVoiceStart (0.5f, 1.0f);
    auto* e = o.owner.add (0, new TestEnvelope (&mc, "E", 8));

    std::vector<Modulator*> hooked;
    // The hook runs once for each modulator in use that gets the event, which makes the recorded
    // list show both who was reached and in which order.
    chain.setEventHook ([&hooked] (Modulator* m, const KobuEvent&) { hooked.push_back (m); });

    KobuEvent noteOn (KobuEvent::Type::NoteOn, 1, 60, 100);
    noteOn.setEventId (0x1234);
    // Set directly rather than through setPending, so only the event sent to the chain can turn
    // 0.75 into the pending value; until then it is 0.5.
    v->nextValue = 0.75f;
    chain.handleKobuEvent (noteOn);

    // The slot is the low byte of the event id: 0x1234 gives 0x34, which fits the 256 event
    // states.
    EXPECT_EQ (chain.getLastNoteOnSlot(), 0x34);
    EXPECT_EQ (v->getPendingValue(), 0.75f);
    EXPECT_EQ (hooked, (std::vector<Modulator*> { v, e }));

    chain.startVoice (1);
    // Starting a voice ties it to the slot of the last note-on, so the voice can later find its
    // event's state.
    EXPECT_EQ (chain.getVoiceEventSlot (1), 0x34);
    EXPECT_EQ (chain.getEventState (0x34), 0);

    const int resetsBefore = e->numResets;
    chain.handleKobuEvent (KobuEvent (KobuEvent::Type::AllNotesOff, 1, 0, 0));
    // All notes off resets each of the 8 voices in the envelope, not just the one started above;
    // more resets than that are allowed.
    EXPECT_GE (e->numResets, resetsBefore + 8);
    EXPECT_FALSE (chain.isVoiceActive (1));
}

TEST_F (ModulationTest, StartWithoutNoteOnLeavesEventStatesAlone)
{
    OneChain o (mc, Modulation::Gain, 8);
    o.chain().startVoice (0);
    // -1 marks a voice without an event. It must not be used as an index into the event states.
    EXPECT_EQ (o.chain().getVoiceEventSlot (0), -1);

    // Checks all 256 states, as a write for the missing event could land anywhere; the assertion
    // stops at the first changed one.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (o.chain().getEventState (i), 0);
}

//==============================================================================
TEST_F (ModulationTest, SetModeReplacesTheFactoryAndSendsOnlyOnChange)
{
    OneChain o (mc, Modulation::Gain);
    auto& chain = o.chain();
    auto* v = o.addVoiceStart (1.0f, 1.0f);

    BroadcastRecorder listener;
    chain.getModeBroadcaster().addListener (listener, [] (BroadcastRecorder& l, int m) { l.modes.push_back (m); }, false);

    // This pointer is only compared later, never followed: setting the mode replaces the factory,
    // so a factory pointer must be fetched again after each call.
    auto* before = chain.getFactoryType();
    chain.setMode (Modulation::Gain, juce::sendNotificationSync);
    EXPECT_NE (chain.getFactoryType(), before);
    // Neither the registration nor setting the mode the chain already had has sent anything.
    EXPECT_TRUE (listener.modes.empty());

    chain.setMode (Modulation::Pitch, juce::sendNotificationSync);
    EXPECT_EQ (listener.modes, (std::vector<int> { (int) Modulation::Pitch }));
    // Outside combined mode, the chain passes its new mode on to the modulators it already holds.
    EXPECT_EQ (v->getMode(), Modulation::Pitch);

    // Combined keeps the modulators' modes and builds gain modulators.
    chain.setMode (Modulation::Combined, juce::sendNotificationSync);
    EXPECT_EQ (v->getMode(), Modulation::Pitch);

    auto* factory = chain.getFactoryType();
    // The new modulator never joins the chain, so the test has to own it.
    std::unique_ptr<Processor> made (factory->createProcessor (factory->getProcessorTypeIndex ("LFO"), "LFO"));
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (dynamic_cast<Modulator*> (made.get())->getModulation().getMode(), Modulation::Gain);

    chain.getModeBroadcaster().removeListener (listener);
}

TEST_F (ModulationTest, SetModeKeepsTheConstrainer)
{
    OneChain o (mc, Modulation::Gain);
    auto& chain = o.chain();

    // With true the factory owns the constrainer. Each mode change replaces that factory, so the
    // ownership has to move to the new one or the rule dies with the old.
    chain.getFactoryType()->setConstrainer (new NoGlobalEnvelopeConstrainer(), true);

    // Pitch comes twice to cover a replacement without a change of mode, then the list goes into
    // and out of combined mode.
    for (const auto mode : { Modulation::Pitch, Modulation::Pitch, Modulation::Combined, Modulation::Gain })
    {
        chain.setMode (mode, juce::dontSendNotification);

        auto* factory = chain.getFactoryType();
        ASSERT_NE (factory->getConstrainer(), nullptr) << (int) mode;
        EXPECT_FALSE (factory->allowType ("GlobalEnvelopeModulator")) << (int) mode;
        // An allowed type is checked as well, since a constrainer that refused everything would
        // pass the check above.
        EXPECT_TRUE (factory->allowType ("AHDSR")) << (int) mode;
    }

    // A constrainer owned elsewhere stays in force without changing hands.
    NoGlobalEnvelopeConstrainer external;
    chain.getFactoryType()->setConstrainer (&external, false);
    chain.setMode (Modulation::Pan, juce::dontSendNotification);
    EXPECT_EQ (chain.getFactoryType()->getConstrainer(), &external);
}

TEST_F (ModulationTest, ModulatorsInAChainKeepTheRulesOfTheirOwnChains)
{
    OneChain o (mc, Modulation::Gain);
    auto& chain = o.chain();

    auto* factory = chain.getFactoryType();
    // Until it is added the modulator belongs to the test, and again after each removal below.
    auto* lfo = dynamic_cast<Modulator*> (factory->createProcessor (factory->getProcessorTypeIndex ("LFO"), "LFO"));
    ASSERT_NE (lfo, nullptr);

    // The loop below takes children 0 and 1 as internal chains, so there must be at least two of
    // them.
    ASSERT_GE (lfo->getNumInternalChains(), 2);
    std::vector<ModulatorChain*> internalChains;

    for (int i = 0; i < 2; ++i)
    {
        internalChains.push_back (dynamic_cast<ModulatorChain*> (lfo->getChildProcessor (i)));
        ASSERT_NE (internalChains.back(), nullptr);
    }

    // The first pass adds the LFO to a chain without a rule, the second to one with its own.
    // Neither may loosen or replace what the internal chains refuse.
    for (auto* parentRule : { (FactoryType::Constrainer*) nullptr, (FactoryType::Constrainer*) new NoGlobalEnvelopeConstrainer() })
    {
        if (parentRule != nullptr)
            chain.getFactoryType()->setConstrainer (parentRule, true);

        chain.getHandler()->add (lfo, nullptr);

        // The LFO's frequency and intensity chains refuse global envelopes whatever the parent
        // chain allows.
        for (auto* internal : internalChains)
        {
            EXPECT_FALSE (internal->getFactoryType()->allowType ("GlobalEnvelopeModulator")) << internal->getId();
            EXPECT_TRUE (internal->getFactoryType()->allowType ("AHDSR")) << internal->getId();
        }

        // The modulator is kept alive, so the second pass adds the same one with whatever rules
        // the first pass left on its internal chains.
        chain.getHandler()->remove (lfo, false);
    }

    // The last removal gave the modulator back to the test.
    delete lfo;
}

TEST_F (ModulationTest, VoiceStartOnlyChainsStayVoiceStartOnlyAcrossModeChanges)
{
    TestChainOwner owner (&mc, "Owner");
    owner.createChains ({ { "Attack", ModulatorChainList::Kind::VoiceStartOnly, Modulation::Gain } });

    auto& chain = owner.chain (0);
    // The mode change builds a new factory, which has to be of the voice-start kind again and not
    // the general one.
    chain.setMode (Modulation::Pitch, juce::dontSendNotification);

    auto* factory = chain.getFactoryType();
    EXPECT_NE (factory->getProcessorTypeIndex ("Velocity"), -1);
    // An index of -1 means that the factory does not offer the type.
    EXPECT_EQ (factory->getProcessorTypeIndex ("AHDSR"), -1);
    EXPECT_EQ (factory->getProcessorTypeIndex ("LFO"), -1);
}

TEST_F (ModulationTest, CombinedModeSizesItsOffsetsWhenPrepared)
{
    // There is one control-rate value for every 8 samples: 512 / 8 = 64, while a block of 4 is too
    // short for even one.
    for (const auto& [blockSize, expectedValues] : std::vector<std::pair<int, int>> { { 512, 64 }, { 4, 0 } })
    {
        OneChain o (mc, Modulation::Gain);
        auto& chain = o.chain();

        chain.setMode (Modulation::Combined, juce::dontSendNotification);
        // Before the preparation the block size is unknown, so there is nothing to size the
        // offsets by.
        EXPECT_EQ (chain.getCombinedOffsets(), nullptr);

        chain.prepareToPlay (44100.0, blockSize);
        // Leaving combined mode and coming back must rebuild the offsets from the block size
        // remembered from the preparation.
        chain.setMode (Modulation::Gain, juce::dontSendNotification);
        chain.setMode (Modulation::Combined, juce::dontSendNotification);

        ASSERT_NE (chain.getCombinedOffsets(), nullptr);
        EXPECT_EQ (chain.getCombinedOffsets()->numValues, expectedValues) << blockSize;
        // With room for no value, the offsets still exist but hold no buffers, so users of them
        // must ask for buffers first.
        EXPECT_EQ (chain.getCombinedOffsets()->hasBuffers(), expectedValues > 0);
    }
}

TEST_F (ModulationTest, InitialValueSetter)
{
    OneChain gain (mc, Modulation::Gain);
    gain.chain().setInitialValue (0.5f);
    EXPECT_TRUE (gain.chain().hasExplicitInitialValue());
    // No voice has been started; without modulators the initial value stands in as the start
    // value.
    EXPECT_EQ (gain.chain().getVoiceStartValue (0), 0.5f);

    gain.chain().setInitialValue (1.0f);
    // 1 is the neutral value in gain mode, so setting it counts as having no explicit initial
    // value.
    EXPECT_FALSE (gain.chain().hasExplicitInitialValue());

    // In pitch mode the value is in semitones.
    OneChain pitch (mc, Modulation::Pitch);
    pitch.chain().setInitialValue (12.0f);
    // The value is kept as a frequency ratio: 12 semitones are one octave, 2 to the power of 12 /
    // 12 = 2.
    EXPECT_FLOAT_EQ (pitch.chain().getInitialValue(), 2.0f);
    pitch.chain().setInitialValue (0.0f);
    // 0 semitones give the ratio 1, which is neutral in pitch mode.
    EXPECT_FALSE (pitch.chain().hasExplicitInitialValue());
}

TEST_F (ModulationTest, ChainIdentityColourAndState)
{
    OneChain gain (mc, Modulation::Gain);
    OneChain pitch (mc, Modulation::Pitch);

    EXPECT_EQ (gain.chain().getType().toString(), "ModulatorChain");
    EXPECT_EQ (gain.chain().getName(), "Modulator Chain");
    EXPECT_EQ (gain.chain().getColour().getARGB(), 0xFFBE952Cu);
    // The colour comes from the mode, as the two chains differ in nothing else.
    EXPECT_EQ (pitch.chain().getColour().getARGB(), 0xFF7559A4u);
    EXPECT_FALSE (gain.chain().getEditorState (Processor::Visible));
    EXPECT_EQ (gain.chain().getAttribute (0), -1.0f);

    gain.chain().setIntensity (0.25f);
    auto v = gain.chain().storeAsValueTree();
    EXPECT_FALSE (v.hasProperty ("Monophonic"));

    // Restoring into a second chain shows that the intensity travels in the stored tree.
    OneChain restored (mc, Modulation::Gain);
    restored.chain().restoreFromValueTree (v);
    EXPECT_EQ (restored.chain().getIntensity(), 0.25f);
}

TEST_F (ModulationTest, GainOriginReachesEveryModulator)
{
    OneChain o (mc, Modulation::Gain);
    auto* before = o.addVoiceStart (1.0f, 1.0f);
    // Set between the two adds: the first modulator gets the origin from the call, the second when
    // it joins the chain.
    o.chain().setGainOrigin (0.5f);
    auto* after = o.addVoiceStart (1.0f, 1.0f);

    EXPECT_EQ (before->getGainOrigin(), 0.5f);
    EXPECT_EQ (after->getGainOrigin(), 0.5f);
}

//==============================================================================
TEST_F (ModulationTest, RuntimeTargetHashAndConnections)
{
    TestSoundGeneratorOwner generator (&mc, "Synth");
    generator.createChains ({ { "Zero", ModulatorChainList::Kind::Normal, Modulation::Gain },
                              { "Gain", ModulatorChainList::Kind::Normal, Modulation::Gain },
                              { "Pitch", ModulatorChainList::Kind::Normal, Modulation::Pitch } });

    TestChainOwner effect (&mc, "Effect");
    effect.createChains ({ { "Param", ModulatorChainList::Kind::Normal, Modulation::Gain } });

    // In a sound generator the chains at index 1 and 2 have hashes of their own. The chain at
    // index 0 shares the general one with the chain of an effect.
    EXPECT_EQ (generator.chain (1).getRuntimeTargetSource().computeTargetHash(), 90002);
    EXPECT_EQ (generator.chain (2).getRuntimeTargetSource().computeTargetHash(), 90001);
    EXPECT_EQ (generator.chain (0).getRuntimeTargetSource().computeTargetHash(), 5000);
    EXPECT_EQ (effect.chain (0).getRuntimeTargetSource().computeTargetHash(), 5000);

    // It is given the effect but is not among the effect's chains, so no index can be found for it
    // and the hash is -1.
    ModulatorChain stray (&mc, "Stray", 1, Modulation::Gain, &effect);
    EXPECT_EQ (stray.getRuntimeTargetSource().computeTargetHash(), -1);

    auto& source = effect.chain (0).getRuntimeTargetSource();
    // The preparation has to come before the connection, because the signal describes the prepared
    // rate and block: 48000 / 8 = 6000 and 512 / 8 = 64.
    effect.prepareToPlay (48000.0, 512);

    auto signal = source.connect();
    EXPECT_EQ (signal.controlRate, 6000.0);
    EXPECT_EQ (signal.numValuesPerBlock, 64);
    EXPECT_EQ (source.getPublishedLength(), 64);
    EXPECT_EQ (source.getNumPublishedValues(), 64);

    const auto pulled = signal.pull();
    EXPECT_EQ (pulled.kind, 3);
    // The pulled data points to the length rather than holding a copy of it.
    EXPECT_EQ (*pulled.numValues, 64);
    EXPECT_NE (pulled.eventStates, nullptr);

    source.disconnect();
    // A second disconnect without a connection must leave the count at 0. If it went to -1, the
    // next connection would bring it to 0 instead of 1.
    source.disconnect();
    EXPECT_EQ (source.getNumConnections(), 0);
    EXPECT_EQ (source.getPublishedLength(), 0);

    source.connect();
    EXPECT_EQ (source.getNumConnections(), 1);
    source.disconnect();
}

} // namespace kobu::test
