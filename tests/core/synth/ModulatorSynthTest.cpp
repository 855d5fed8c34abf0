/*
 * Drives a synth one block at a time with hand-made events and checks the samples that come out
 * and the state of the voices afterwards. A voice of the test synth renders a constant 1.0, so at
 * unity gain a sample's value tells how many voices sound there. Voices, timers and the controller
 * clock carry over from one render to the next, so the order of the render calls within a test is
 * part of what it checks. A synth from makeDcSynth can be rendered as it comes, while a
 * TestDcSynth built by hand is prepared first, and has Gain set to 1 where its level matters.
 * Without other settings a block is 512 samples at 48 kHz.
 */
#include "SynthTestHelpers.h"

#include "core/midi/MidiProcessorChain.h"

#include <cmath>

namespace kobu::test
{

//==============================================================================
// Attributes

TEST_F (SynthTest, NewGeneratorReportsItsAttributes)
{
    // The third argument is the number of voices, which is also the starting voice limit (12 here,
    // against a default value of 64). The starting gain differs from its default value in the same
    // way: 0.25 against 1.0.
    TestDcSynth synth (&mc, "Synth", 12);

    EXPECT_FLOAT_EQ (synth.getAttribute (ModulatorSynth::Gain), 0.25f);
    EXPECT_FLOAT_EQ (synth.getDefaultValue (ModulatorSynth::Gain), 1.0f);
    EXPECT_FLOAT_EQ (synth.getAttribute (ModulatorSynth::Balance), 0.0f);
    EXPECT_FLOAT_EQ (synth.getAttribute (ModulatorSynth::VoiceLimit), 12.0f);
    EXPECT_FLOAT_EQ (synth.getDefaultValue (ModulatorSynth::VoiceLimit), 64.0f);
    EXPECT_FLOAT_EQ (synth.getAttribute (ModulatorSynth::KillFadeTime), 20.0f);

    // Index 4 is one past the last attribute: both getters answer 0 for it instead of failing.
    EXPECT_FLOAT_EQ (synth.getAttribute (4), 0.0f);
    EXPECT_FLOAT_EQ (synth.getDefaultValue (4), 0.0f);

    const std::vector<std::string> ids { "Gain", "Balance", "VoiceLimit", "KillFadeTime" };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (synth.getAttributeId (i).toString().toStdString(), ids[(size_t) i]);

    EXPECT_EQ (synth.getEditorStateId (ModulatorSynth::GainModulationShown).toString(), "GainModulationShown");
    EXPECT_EQ (synth.getNumEditorStates(), 9);
}

// The law keeps the power constant: in each row the squares of left and right add up to 2, for
// example 0.5411961² + 1.3065630² = 0.293 + 1.707. Centre therefore gives 1.0 on both sides, and a
// full turn gives the square root of 2 on one side.
TEST_F (SynthTest, BalanceFollowsThePanningLawWithinItsRange)
{
    TestDcSynth synth (&mc, "Synth", 2);

    struct Case { float balance, left, right; };

    // Values outside -1 to 1 act as the nearest end: 50 gives the same factors as 1, and -7 the
    // same as -1.
    const Case cases[] =
    {
        { 0.0f, 1.0f, 1.0f },
        { 0.5f, 0.5411961f, 1.3065630f },
        { 1.0f, 0.0f, 1.4142135f },
        { 50.0f, 0.0f, 1.4142135f },
        { -1.0f, 1.4142135f, 0.0f },
        { -7.0f, 1.4142135f, 0.0f },
    };

    for (const auto& c : cases)
    {
        synth.setAttribute (ModulatorSynth::Balance, c.balance, dispatch::dontDispatch);
        // The flag picks the channel: false is left, true is right.
        EXPECT_NEAR (synth.getBalance (false), c.left, 1.0e-5f) << c.balance;
        EXPECT_NEAR (synth.getBalance (true), c.right, 1.0e-5f) << c.balance;
    }
}

TEST_F (SynthTest, VoiceLimitIsClampedAndScaledByTheMultiplier)
{
    TestDcSynth synth (&mc, "Synth", 2);

    // The stored limit is what the attribute reports, and the effective one is what is left after
    // the multiplier has divided it.
    struct Case { int limit, multiplier, stored, effective; };

    // The stored limit is held between 2 and 256. Dividing has a floor of 8: 64 / 2 gives 32, but
    // 12 / 2 = 6 and 10 / 8 = 1 both come out as 8. That floor does not apply with a multiplier of
    // 1, where a limit of 2 stays 2. A multiplier of 3 divides nothing, so 64 stays 64.
    const Case cases[] =
    {
        { 1, 1, 2, 2 },
        { 300, 1, 256, 256 },
        { 64, 2, 64, 32 },
        { 10, 8, 10, 8 },
        { 12, 2, 12, 8 },
        { 8, 8, 8, 8 },
        { 64, 3, 64, 64 },
    };

    for (const auto& c : cases)
    {
        mc.setVoiceAmountMultiplier (c.multiplier);
        synth.setAttribute (ModulatorSynth::VoiceLimit, (float) c.limit, dispatch::dontDispatch);

        EXPECT_EQ (synth.getVoiceLimit(), c.stored) << c.limit << " x" << c.multiplier;
        EXPECT_EQ (synth.getEffectiveVoiceLimit(), c.effective) << c.limit << " x" << c.multiplier;
    }

    // The multiplier lives in the controller and not in the synth, so it is put back to 1 once the
    // cases are through.
    mc.setVoiceAmountMultiplier (1);
}

TEST_F (SynthTest, KillFadeFactorFallsBySixtyDecibelsOverTheFadeTime)
{
    TestDcSynth synth (&mc, "Synth", 2);
    prepare (synth, 44100.0, 512);

    // 20 ms at 44.1 kHz are 882 samples, and the factor is applied once per sample, so it is the
    // 882nd root of 0.001: exp (-6.9078 / 882) = 0.9922. Raising it to the power of 882 in the
    // next check leads back to 0.001, which is -60 dB.
    EXPECT_NEAR (synth.getKillFadeFactor(), 0.992198f, 1.0e-6f);
    EXPECT_NEAR (std::pow (synth.getKillFadeFactor(), 882.0f), 0.001f, 1.0e-5f);
    // The voices fade with the same factor as the synth reports, so a change of the time or the
    // sample rate has to reach both.
    EXPECT_EQ (synth.voice (0)->getKillFadeFactor(), synth.getKillFadeFactor());

    // Shorter than one sample: silent at once.
    synth.setAttribute (ModulatorSynth::KillFadeTime, 0.0f, dispatch::dontDispatch);
    EXPECT_EQ (synth.getKillFadeFactor(), 0.0f);
}

// The factor is a root of 0.001 whose degree is the fade length in samples. A negative length
// would turn it into a value above 1, and a killed voice would grow with each sample instead of
// fading, so the setter holds the time at 0 or more.
TEST_F (SynthTest, NegativeKillFadeTimeNeverMakesAKilledVoiceLouder)
{
    auto synth = makeDcSynth (2);
    synth->setAttribute (ModulatorSynth::KillFadeTime, -50.0f, dispatch::dontDispatch);

    EXPECT_EQ (synth->getAttribute (ModulatorSynth::KillFadeTime), 0.0f);
    EXPECT_LE (synth->voice (0)->getKillFadeFactor(), 1.0f);

    render (*synth, { noteOn (60, 0, 1) });
    synth->killAllVoices();

    // With a fade time of 0 the voice is silent at once, so one block is enough for it to end.
    auto out = render (*synth);
    EXPECT_LE (out.getMagnitude (0, 0, out.getNumSamples()), 1.0f);
    EXPECT_FALSE (synth->areVoicesActive());
}

TEST_F (SynthTest, ModulationValuesHaveTheirTexts)
{
    struct Case { bool gain; float value; const char* text; };

    // Gain texts are decibels with a floor: 1.0e-9 would be -180 dB but reads -100.0 dB, as does
    // 0, which has no logarithm. Pitch values count octaves, so 0.5 is 6 semitones and -1 is 12
    // down.
    const Case cases[] =
    {
        { true, 0.5f, "-6.0 dB" },
        { true, 0.0f, "-100.0 dB" },
        { true, 1.0f, "0.0 dB" },
        { true, 2.0f, "6.0 dB" },
        { true, 1.0e-9f, "-100.0 dB" },
        { false, 0.5f, "6.00 st" },
        { false, -1.0f, "-12.00 st" },
        { false, 1.0f, "12.00 st" },
    };

    for (const auto& c : cases)
    {
        const auto text = c.gain ? ModulatorSynth::getGainValueText (c.value) : ModulatorSynth::getPitchValueText (c.value);
        EXPECT_EQ (text, c.text) << c.value;
    }

    TestDcSynth synth (&mc, "Synth", 2);
    // The chains have to use these same converters, or an editor asking the chain would show
    // another text than the static functions give.
    EXPECT_EQ (synth.getGainChain()->getTextConverter() (0.5f), "-6.0 dB");
    EXPECT_EQ (synth.getPitchChain()->getTextConverter() (1.0f), "12.00 st");
}

//==============================================================================
// Children and state

TEST_F (SynthTest, InternalChainsAreTheFirstFourChildren)
{
    TestDcSynth synth (&mc, "Synth", 2);

    EXPECT_EQ (synth.getNumChildProcessors(), 4);
    EXPECT_EQ (synth.getNumInternalChains(), 4);
    // The order matters as well as the names: the chains are reached by index, and the saved state
    // is searched with the same indexes.
    EXPECT_EQ (childIds (synth), (std::vector<std::string> { "Midi Processor", "GainModulation", "PitchModulation", "FX" }));
    // An index past either end gives a null pointer, so callers can probe without asking for the
    // count first.
    EXPECT_EQ (synth.getChildProcessor (4), nullptr);
    EXPECT_EQ (synth.getChildProcessor (-1), nullptr);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (synth.getChildProcessor (i)->getCachedParent(), &synth);

    EXPECT_EQ (synth.getGainChain()->getMode(), Modulation::Gain);
    EXPECT_EQ (synth.getPitchChain()->getMode(), Modulation::Pitch);

    // The documentation is a new object that belongs to the caller. It has its own display names:
    // the chain with the id PitchModulation is shown as Pitch.
    std::unique_ptr<ProcessorDocumentation> doc (synth.createDocumentation());
    ASSERT_EQ (doc->childChains.size(), 4);
    EXPECT_EQ (doc->childChains[2].displayName, "Pitch");
    EXPECT_EQ (doc->attributes[3].id.toString(), "KillFadeTime");
}

TEST_F (SynthTest, StateHoldsAttributesMatrixAndIconColour)
{
    TestDcSynth synth (&mc, "Synth", 8);
    synth.setAttribute (ModulatorSynth::Gain, 0.5f, dispatch::dontDispatch);
    synth.setAttribute (ModulatorSynth::Balance, -0.25f, dispatch::dontDispatch);
    synth.setIconColour (0x0000FF00);

    const auto v = synth.storeAsValueTree();

    // The matrix is appended after the other children, so it is looked up from the end.
    EXPECT_EQ (v.getChild (v.getNumChildren() - 1).getType().toString(), "RoutingMatrix");
    // The colour is saved as a hex string without leading zeros: 0x0000FF00 becomes ff00, and
    // restoring has to turn that back into the same number.
    EXPECT_EQ (v["IconColour"].toString(), "ff00");
    EXPECT_DOUBLE_EQ ((double) v["Gain"], 0.5);
    EXPECT_DOUBLE_EQ ((double) v["VoiceLimit"], 8.0);

    // The first three properties are common to processors, then come the attributes in index
    // order, then the colour. Writing them in another order would change the saved form even
    // though the values stayed the same.
    const juce::StringArray order { "Type", "ID", "Bypassed", "Gain", "Balance", "VoiceLimit", "KillFadeTime", "IconColour" };

    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (v.getPropertyName (i).toString(), order[i]);

    // The copy starts with a gain of 0.25 and a centred balance, so the values found after the
    // restore can only have come from the state.
    TestDcSynth copy (&mc, "Synth", 8);
    copy.restoreFromValueTree (v);

    EXPECT_FLOAT_EQ (copy.getAttribute (ModulatorSynth::Gain), 0.5f);
    EXPECT_FLOAT_EQ (copy.getAttribute (ModulatorSynth::Balance), -0.25f);
    EXPECT_EQ (copy.getIconColour(), 0x0000FF00u);
}

// A property that is missing reads as 0. It does not keep the current value, nor does it fall back
// to the attribute's default, so a gain of 1.0 is not what comes back here.
TEST_F (SynthTest, StateWithoutPropertiesSetsEverythingToZero)
{
    TestDcSynth synth (&mc, "Synth", 8);
    // Balance and colour are moved away from 0 first, to show that the restore overwrites them.
    synth.setAttribute (ModulatorSynth::Balance, 0.5f, dispatch::dontDispatch);
    synth.setIconColour (0xff123456);

    juce::ValueTree bare ("Processor");
    bare.setProperty ("Type", "TestDcSynth", nullptr);
    bare.setProperty ("ID", "Synth", nullptr);
    synth.restoreFromValueTree (bare);

    EXPECT_EQ (synth.getAttribute (ModulatorSynth::Gain), 0.0f);
    EXPECT_EQ (synth.getAttribute (ModulatorSynth::Balance), 0.0f);
    // The balance factors are derived from the attribute, so they have to follow the restore too:
    // a balance of 0 gives 1.0 on each side.
    EXPECT_EQ (synth.getBalance (false), 1.0f);
    EXPECT_EQ (synth.getBalance (true), 1.0f);
    // The missing limit is read as 0 and then goes through the same clamp as any other value,
    // which lifts it to 2.
    EXPECT_EQ (synth.getVoiceLimit(), 2);
    EXPECT_EQ (synth.getIconColour(), 0u);
}

TEST_F (SynthTest, DefaultEnvelopeIsAddedOnlyToAGainChainWithoutOne)
{
    TestDcSynth synth (&mc, "Synth", 4);
    // Constructing a synth does not add the envelope; that takes the explicit call below.
    EXPECT_EQ (synth.getGainChain()->getNumChildProcessors(), 0);

    synth.addDefaultEnvelope();

    ASSERT_EQ (synth.getGainChain()->getNumChildProcessors(), 1);
    EXPECT_EQ (synth.getGainChain()->getChildProcessor (0)->getId(), "DefaultEnvelope");
    EXPECT_EQ (synth.getGainChain()->getChildProcessor (0)->getType().toString(), "SimpleEnvelope");
    EXPECT_TRUE (synth.getEditorState (ModulatorSynth::GainModulationShown));

    // A second call finds an envelope in the chain and leaves it as it is, so calling it
    // repeatedly does not stack envelopes.
    synth.addDefaultEnvelope();
    EXPECT_EQ (synth.getGainChain()->getNumChildProcessors(), 1);

    // A state whose gain chain is empty comes back so: only a new generator gets the default
    // envelope, a restored one holds what its state holds.
    auto v = synth.storeAsValueTree();
    // The enum value serves as the child index here, since the saved children stand in the order
    // of the internal chains.
    v.getChildWithName ("ChildProcessors").getChild (ModulatorSynth::GainModulation).getChildWithName ("ChildProcessors").removeAllChildren (nullptr);

    TestDcSynth restored (&mc, "Synth", 4);
    restored.restoreFromValueTree (v);
    // Work that the restore has posted for later runs here, so an envelope added with a delay
    // would show up in the check as well.
    dispatchPendingMessages();

    EXPECT_TRUE (childIds (*restored.getGainChain()).empty());
}

//==============================================================================
// Voices

TEST_F (SynthTest, VoicesStartOnlyWithAGainEnvelopeUnlessTheGeneratorNeedsNone)
{
    // Nothing has been put into the gain chain, so the note-on finds no envelope that could end
    // the voice, and no voice is started. The gain is raised to 1 so that a voice started by
    // mistake would be heard at full level.
    TestDcSynth withoutEnvelope (&mc, "A", 2);
    withoutEnvelope.setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
    prepare (withoutEnvelope);

    auto out = render (withoutEnvelope, { noteOn (60, 0, 1) });
    EXPECT_EQ (withoutEnvelope.getNumActiveVoices(), 0);
    EXPECT_EQ (out.getMagnitude (0, 0, blockSize), 0.0f);

    // The last two arguments are the channels of a voice and whether the generator needs a gain
    // envelope.
    TestDcSynth free (&mc, "B", 2, 2, false);
    free.setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
    prepare (free);

    // Without a gain envelope the voice ends at its first release check, after one span.
    out = render (free, { noteOn (60, 0, 1) });
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 1.0f);
    EXPECT_FALSE (free.areVoicesActive());
}

TEST_F (SynthTest, EventsSplitTheBlockOnTheEightSampleGrid)
{
    auto synth = makeDcSynth();

    // 100 aligns to 96 (a remainder of 4 rounds down), 510 to 504 (512 would reach the end).
    auto out = render (*synth, { noteOn (60, 0, 1), noteOn (62, 100, 2), noteOn (64, 510, 3) });

    EXPECT_FLOAT_EQ (out.getSample (0, 95), 1.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 96), 2.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 503), 2.0f);
    // Read from the second channel: a voice of this synth writes the same value to both.
    EXPECT_FLOAT_EQ (out.getSample (1, 504), 3.0f);
    EXPECT_EQ (synth->getNumActiveVoices(), 3);

    // A note-off ends its voice at its own (aligned) position; the other voices go on.
    out = render (*synth, { noteOff (62, 205, 2) });
    // 205 lies between the grid points 200 and 208. Samples 199 and 300 are clear of both, so the
    // check does not depend on the samples right at the split.
    EXPECT_FLOAT_EQ (out.getSample (0, 199), 3.0f);
    EXPECT_NEAR (out.getSample (0, 300), 2.0f, 1.0e-6f);
    EXPECT_EQ (synth->getNumActiveVoices(), 2);
}

TEST_F (SynthTest, EngineAllNotesOffEndsTheVoicesOfEveryChannel)
{
    // The arguments of noteOn are note, position, event id and channel; without the last one the
    // note is on channel 1.
    auto synth = makeDcSynth();
    render (*synth, { noteOn (60, 0, 1, 1), noteOn (61, 0, 2, 2), noteOn (62, 0, 3, 16) });
    ASSERT_EQ (synth->getNumActiveVoices(), 3);

    const auto allOff = KobuEvent::createEngineAllNotesOff();
    // The event still carries channel 1, so code that compares channels alone would end just the
    // first of the three voices. Handlers have to ask endsEveryChannel() first.
    EXPECT_EQ (allOff.getChannel(), 1);
    EXPECT_TRUE (allOff.endsEveryChannel());

    render (*synth, { allOff });
    // A further block gives the released voices time to end before they are counted.
    render (*synth);
    EXPECT_EQ (synth->getNumActiveVoices(), 0);

    // One that came in as MIDI names its channel.
    EXPECT_FALSE (KobuEvent (KobuEvent::Type::AllNotesOff, 2, 0, 0).endsEveryChannel());
}

TEST_F (SynthTest, NonEnvelopeGeneratorRendersAnyBlockLength)
{
    // None of these lengths is a multiple of the 8-sample grid: 100 is 12 * 8 + 4, and 1 and 7 are
    // shorter than one step. The last sample is checked because a remainder left out would be
    // silent there.
    for (const int n : { 1, 7, 100, 333 })
    {
        auto synth = makeDcSynth();
        auto out = render (*synth, { noteOn (60, 0, 1) }, n);

        EXPECT_FLOAT_EQ (out.getSample (0, n - 1), 1.0f) << n;
        EXPECT_EQ (synth->getNumActiveVoices(), 1) << n;
    }
}

TEST_F (SynthTest, StealingResetsTheOldestVoiceAndFadesTheOther)
{
    auto synth = makeDcSynth (4);
    // Four voices exist but two may play, so it is the limit that forces the stealing and not a
    // lack of voice objects.
    synth->setAttribute (ModulatorSynth::VoiceLimit, 2.0f, dispatch::dontDispatch);

    render (*synth, { noteOn (60, 0, 1) });
    render (*synth, { noteOn (62, 0, 2) });

    ASSERT_EQ (synth->voice (0)->getCurrentlyPlayingNote(), 60);
    ASSERT_EQ (synth->voice (1)->getCurrentlyPlayingNote(), 62);

    // No slot is free: the oldest voice is reset at once and the new note starts in it; one
    // freed voice is not more than the one sound to start, so the other held voice is flagged
    // for the kill fade too.
    render (*synth, { noteOn (64, 0, 3) }, 8);

    // The short block matters: 8 of the 960 samples that a 20 ms fade takes at 48 kHz have passed,
    // so the flagged voice can still be found playing its note.
    EXPECT_EQ (synth->voice (0)->getCurrentlyPlayingNote(), 64);
    EXPECT_FALSE (synth->voice (0)->isKilled());
    EXPECT_EQ (synth->voice (1)->getCurrentlyPlayingNote(), 62);
    EXPECT_TRUE (synth->voice (1)->isKilled());

    // The flagged voice fades out within the kill fade time (20 ms) and ends.
    renderSamples (*synth, 2048);
    // A note number of -1 means that the voice plays nothing.
    EXPECT_EQ (synth->voice (1)->getCurrentlyPlayingNote(), -1);
    EXPECT_EQ (synth->getNumActiveVoices(), 1);
}

TEST_F (SynthTest, StealingWithOneFreeSlotFlagsTheOldestAndKeepsItPlaying)
{
    auto synth = makeDcSynth (16);
    // Seven notes leave one of the eight slots free. The rule compares the free slots with the
    // sounds to start, and 1 is not more than 1, so a voice is flagged although the new note fits.
    // This way a slot is already being cleared for the note after it. With two slots free, as
    // before the seventh note, none is flagged.
    synth->setAttribute (ModulatorSynth::VoiceLimit, 8.0f, dispatch::dontDispatch);

    // One note per block gives the voices different ages, so voice 0 is clearly the oldest.
    for (int i = 0; i < 7; ++i)
        render (*synth, { noteOn (60 + i, 0, (uint16_t) (i + 1)) }, 8);

    render (*synth, { noteOn (80, 0, 20) }, 8);

    EXPECT_TRUE (synth->voice (0)->isKilled());
    // Being flagged does not stop a voice: it goes on sounding while it fades, and the new note
    // starts in the free slot beside it.
    EXPECT_TRUE (synth->voice (0)->isActive());

    for (int i = 1; i < 8; ++i)
        EXPECT_FALSE (synth->voice (i)->isKilled()) << i;

    EXPECT_EQ (synth->voice (7)->getCurrentlyPlayingNote(), 80);
}

TEST_F (SynthTest, StealingPrefersReleasedVoices)
{
    auto synth = makeDcSynth (8);
    // The long release keeps voice 1 sounding after its note-off. With a short one it would have
    // ended by the time the third note comes, and there would be no released voice to choose.
    setDefaultEnvelope (*synth, 0.0f, 1000.0f);
    synth->setAttribute (ModulatorSynth::VoiceLimit, 3.0f, dispatch::dontDispatch);

    render (*synth, { noteOn (60, 0, 1) }, 8);
    render (*synth, { noteOn (62, 0, 2) }, 8);
    render (*synth, { noteOff (62, 0, 2) }, 8);

    // Both conditions are needed for the case below: a voice that is released but still holds its
    // slot.
    ASSERT_TRUE (synth->voice (1)->isReleased());
    ASSERT_TRUE (synth->voice (1)->isActive());

    // One slot is free for one sound: the released voice is flagged, not the older held one.
    render (*synth, { noteOn (64, 0, 3) }, 8);

    // The held voice 0 is older, so choosing by age alone would have flagged it instead.
    EXPECT_FALSE (synth->voice (0)->isKilled());
    EXPECT_TRUE (synth->voice (1)->isKilled());
    EXPECT_EQ (synth->voice (2)->getCurrentlyPlayingNote(), 64);

    // With no slot left, a voice that is already fading is reset at once.
    render (*synth, { noteOn (65, 0, 4) }, 8);

    // Voice 1 was flagged by the previous note and is still fading, so it is the one cut off, and
    // the held note 60 survives a second time.
    EXPECT_EQ (synth->voice (1)->getCurrentlyPlayingNote(), 65);
    EXPECT_EQ (synth->voice (0)->getCurrentlyPlayingNote(), 60);
}

TEST_F (SynthTest, AtALimitOf256TheLastNoteStealsInsteadOfStartingAVoiceThatNeverEnds)
{
    // The list of playing voices holds 255: with 256 voices and a limit of 256, the 256th
    // note steals the oldest voice, whether the notes come in one block or one by one. A
    // voice started past the list would sound in no render and never end.
    for (const bool oneBlock : { false, true })
    {
        SCOPED_TRACE (oneBlock ? "one block" : "a block per note");

        auto synth = makeDcSynth (256);
        synth->setAttribute (ModulatorSynth::VoiceLimit, 256.0f, dispatch::dontDispatch);
        ASSERT_EQ (synth->getEffectiveVoiceLimit(), 256);

        std::vector<KobuEvent> noteOns, noteOffs;

        for (int i = 0; i < 256; ++i)
        {
            // Note numbers end at 127, so the second half goes to channel 2: i = 128 becomes note
            // 0 on channel 2 with event id 129. On the same channel it would count as a retrigger
            // of the first note and fade that voice.
            noteOns.push_back (noteOn (i % 128, 0, (uint16_t) (i + 1), 1 + i / 128));
            noteOffs.push_back (noteOff (i % 128, 0, (uint16_t) (i + 1), 1 + i / 128));
        }

        if (oneBlock)
            render (*synth, noteOns, 8);
        else
            for (const auto& e : noteOns)
                render (*synth, { e }, 8);

        // The voices are counted one by one as well, since the synth's own count comes from its
        // list. A voice that is active but not in the list would make the two differ.
        int numActive = 0;

        for (int i = 0; i < synth->getNumVoices(); ++i)
            numActive += synth->voice (i)->isActive() ? 1 : 0;

        EXPECT_EQ (synth->getNumActiveVoices(), 255);
        EXPECT_EQ (numActive, 255);

        // The last note plays.
        bool lastNotePlays = false;

        // Looked up by event id, because the last note may have started in any of the voices.
        for (int i = 0; i < synth->getNumVoices(); ++i)
            lastNotePlays = lastNotePlays || (synth->voice (i)->isActive() && synth->voice (i)->getCurrentEvent().getEventId() == 256);

        EXPECT_TRUE (lastNotePlays);

        // The note-offs include one for the stolen note, which no voice plays any more and which
        // must do no harm.
        render (*synth, noteOffs, 8);
        // 4096 samples are well past the 960 of the kill fade, so a voice that is still active
        // here would not end by itself.
        renderSamples (*synth, 4096);

        EXPECT_EQ (synth->getNumActiveVoices(), 0);
        EXPECT_FALSE (synth->areVoicesSounding());
    }
}

TEST_F (SynthTest, RetriggeredNoteFadesTheVoiceThatPlaysIt)
{
    auto synth = makeDcSynth (8);

    render (*synth, { noteOn (60, 0, 1) }, 8);
    render (*synth, { noteOn (60, 0, 2) }, 8);

    // Seven more voices are free, so this fade comes from the repeated note and not from stealing.
    EXPECT_TRUE (synth->voice (0)->isKilled());
    EXPECT_FALSE (synth->voice (1)->isKilled());

    // Another channel is another note.
    render (*synth, { noteOn (60, 0, 3, 2) }, 8);
    EXPECT_FALSE (synth->voice (1)->isKilled());

    // With the option off, the same note may sound in several voices. Voice 1 is the one checked,
    // as it holds note 60 on channel 1 and would be flagged otherwise.
    synth->setKillRetriggeredNote (false);
    render (*synth, { noteOn (60, 0, 4) }, 8);
    EXPECT_FALSE (synth->voice (1)->isKilled());
}

TEST_F (SynthTest, KilledVoiceFadesAndEndsWhenBelowMinusSixtyDecibels)
{
    auto synth = makeDcSynth (2);
    // Prepared again with short blocks, so that the block in which the voice ends can be told more
    // closely.
    prepare (*synth, 44100.0, 64);

    render (*synth, { noteOn (60, 0, 1) });
    synth->killAllVoices();

    std::vector<float> out;

    // The limit of 20 blocks (1280 samples) ends the loop even if the voice does not.
    for (int block = 0; block < 20 && synth->getNumActiveVoices() > 0; ++block)
    {
        auto b = render (*synth);
        out.insert (out.end(), b.getReadPointer (0), b.getReadPointer (0) + b.getNumSamples());
    }

    // 882 samples of 20 ms at 44.1 kHz bring the value to 0.001; the voice ends at the end of
    // that span (the 14th block of 64).
    ASSERT_GE (out.size(), 882u);
    // The first sample after the kill is already one factor down, so index 881 has been multiplied
    // 882 times.
    EXPECT_NEAR (out[0], 0.992198f, 1.0e-5f);
    EXPECT_NEAR (out[881], 0.001f, 1.0e-5f);
    EXPECT_EQ (out.size(), 896u);
    EXPECT_EQ (synth->getNumActiveVoices(), 0);
}

TEST_F (SynthTest, ResettingVoicesThatAreNotActiveLeavesTheCountsInStep)
{
    // Loading work resets every voice, playing or not: only the playing ones may leave.
    auto synth = makeDcSynth (4);
    prepare (*synth, 44100.0, 64);

    // One of four voices plays, so three of the four resets below meet a voice that is not in the
    // list. If each reset lowered the count, it would fall to -3.
    render (*synth, { noteOn (60, 0, 1) });
    ASSERT_EQ (synth->getNumActiveVoices(), 1);

    for (int i = 0; i < synth->getNumVoices(); ++i)
        synth->voice (i)->resetVoice();

    EXPECT_EQ (synth->getNumActiveVoices(), 0);
    EXPECT_EQ (synth->getNumFreeVoices(), 4);

    // An empty block and then a new note show that starting voices still works from the counts the
    // resets have left behind.
    render (*synth);
    render (*synth, { noteOn (61, 0, 2) });
    EXPECT_EQ (synth->getNumActiveVoices(), 1);
    EXPECT_EQ (synth->getNumFreeVoices(), 3);
}

TEST_F (SynthTest, VolumeFadesChangeTheEventGain)
{
    auto synth = makeDcSynth (2);

    auto fade = [] (int decibels, int milliseconds, uint16_t id)
    {
        KobuEvent e (KobuEvent::Type::VolumeFade, 1, 0, 0);
        // The fade finds its voice by the event id, so it has to be the id given to the note-on.
        e.setEventId (id);
        e.setGain (decibels);
        e.setFadeTime (milliseconds);
        return e;
    };

    render (*synth, { noteOn (60, 0, 1) });

    // -6 dB over 10 ms (480 samples): a linear ramp from 1 to 0.501.
    auto out = render (*synth, { fade (-6, 10, 1) });
    // Index 239 is the 240th of 480 steps, so half the way to 10^(-6 / 20) = 0.5011872 is done: 1
    // - 0.5 * 0.4988 = 0.7506. Index 479 is the last step and reaches the target, which is then
    // held to the end of the block.
    EXPECT_NEAR (out.getSample (0, 239), 1.0f - 0.5f * (1.0f - 0.5011872f), 1.0e-3f);
    EXPECT_NEAR (out.getSample (0, 479), 0.5011872f, 1.0e-5f);
    EXPECT_NEAR (out.getSample (0, 511), 0.5011872f, 1.0e-5f);

    // -100 dB at once: silent from here, and the voice is flagged for the kill fade at its
    // next render, so it ends after that fade.
    out = render (*synth, { fade (-100, 0, 1) });
    // The event's own gain makes the block silent at once, while the flag is what lets the voice
    // end: without it a silent voice would go on holding its slot.
    EXPECT_EQ (out.getMagnitude (0, 0, blockSize), 0.0f);
    EXPECT_TRUE (synth->voice (0)->isKilled());

    renderSamples (*synth, 2048);
    EXPECT_EQ (synth->getNumActiveVoices(), 0);
}

TEST_F (SynthTest, EventGainAndDetuneAreTakenFromTheNoteOn)
{
    auto synth = makeDcSynth (2);

    auto e = noteOn (60, 0, 1);
    e.setGain (-6);
    e.setCoarseDetune (12);

    auto out = render (*synth, { e });

    EXPECT_NEAR (out.getSample (0, 0), 0.5011872f, 1.0e-5f);
    // Twelve semitones are one octave, a factor of 2. The voice's step per sample is its own step
    // of 1 times that factor.
    EXPECT_DOUBLE_EQ (synth->voice (0)->getEventPitchFactor(), 2.0);
    EXPECT_DOUBLE_EQ (synth->voice (0)->getUptimeDelta(), 2.0);
}

TEST_F (SynthTest, OneChannelVoiceAddsOnlyToTheFirstOutputChannel)
{
    // One channel per voice. No envelope is needed, so the voice ends after its first span, but
    // sample 10 lies within that span.
    TestDcSynth synth (&mc, "Mono", 2, 1, false);
    synth.setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
    prepare (synth);

    auto out = render (synth, { noteOn (60, 0, 1) });

    EXPECT_FLOAT_EQ (out.getSample (0, 10), 1.0f);
    // The single channel is not copied to the right one, so it stays silent there.
    EXPECT_FLOAT_EQ (out.getSample (1, 10), 0.0f);
}

TEST_F (SynthTest, GainAndBalanceScaleTheMixThroughTheMatrix)
{
    auto synth = makeDcSynth (2);
    synth->setAttribute (ModulatorSynth::Gain, 0.5f, dispatch::dontDispatch);
    synth->setAttribute (ModulatorSynth::Balance, 1.0f, dispatch::dontDispatch);

    auto out = render (*synth, { noteOn (60, 0, 1) });
    // The balance factors apply after the voices are mixed, on top of the gain: fully right gives
    // 0 on the left and 0.5 * 1.4142 = 0.7071 on the right.
    EXPECT_NEAR (out.getSample (0, 100), 0.0f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (1, 100), 0.5f * 1.4142135f, 1.0e-6f);

    // Channel 1 sent past the output's channels is added nowhere; an unconnected one neither.
    synth->setAttribute (ModulatorSynth::Balance, 0.0f, dispatch::dontDispatch);
    // The destinations are raised to 4 first, so that 3 is a valid target for the matrix although
    // the output has two channels. The new connection takes the place of the old one from channel
    // 1, which is why the right side falls silent.
    synth->getMatrix().setNumDestinationChannels (4);
    synth->getMatrix().addConnection (1, 3);

    out = render (*synth);
    EXPECT_FLOAT_EQ (out.getSample (0, 100), 0.5f);
    EXPECT_FLOAT_EQ (out.getSample (1, 100), 0.0f);

    synth->getMatrix().removeConnection (0, 0);
    out = render (*synth);
    // This form of getMagnitude looks at all channels. The voice itself still plays; it is just no
    // longer routed anywhere.
    EXPECT_EQ (out.getMagnitude (0, blockSize), 0.0f);
}

TEST_F (SynthTest, DelayedVoiceStartsWaitForTheirBlock)
{
    auto synth = makeDcSynth (4);
    auto* collector = new TestSoundCollector (*synth);
    // The record is used for each note this collector starts, so the second note below is delayed
    // by 700 samples as well.
    collector->record.delaySamples = 700.0;
    synth->setSoundCollector (collector);

    auto out = render (*synth, { noteOn (60, 0, 1) });
    EXPECT_EQ (out.getMagnitude (0, blockSize), 0.0f);
    // A start that is still waiting does not count as an active voice.
    EXPECT_EQ (synth->getNumActiveVoices(), 0);

    // 700 - 512 = 188 samples into the next block, aligned to 184.
    out = render (*synth);
    EXPECT_FLOAT_EQ (out.getSample (0, 183), 0.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 184), 1.0f);

    // A note-off before its delayed start drops the start.
    render (*synth, { noteOn (62, 0, 2) });
    // Note 62 would start at 184 of this block, and its note-off comes at 8. The one voice left is
    // note 60; if the start were kept, it would begin after its own note-off and have nothing to
    // end it.
    render (*synth, { noteOff (62, 8, 2) });
    EXPECT_EQ (synth->getNumActiveVoices(), 1);
}

TEST_F (SynthTest, StartRecordsFadeInAndStopAtTheirPosition)
{
    auto synth = makeDcSynth (2);
    auto* collector = new TestSoundCollector (*synth);
    collector->record.fadeInSeconds = 0.1;
    collector->record.targetGain = 0.5;
    // The position is compared with the voice's uptime. At a step of 1 per sample it stands at 512
    // after the first block and 1024 after the second, so 1000 is passed in the second.
    collector->record.stopPosition = 1000.0;
    synth->setSoundCollector (collector);

    const auto out = renderSamples (*synth, 48000 / 2, { noteOn (60, 0, 1) });

    // A 4800-sample fade-in (0.1 s) towards 0.5.
    EXPECT_NEAR (out[0], 0.5f / 4800.0f, 1.0e-6f);
    EXPECT_NEAR (out[511], 0.5f * 512.0f / 4800.0f, 1.0e-5f);

    // The uptime passes 1000 while the second block renders: a 4800-sample fade to 0 starts
    // with that span, from where the fade-in had come to; silent, the voice is killed and ends.
    const float reached = 0.5f * 512.0f / 4800.0f;
    // 2400 of 4800 steps are done, so half of the level reached is left: 0.0533 * 0.5 = 0.0267. A
    // fade that started from the target gain of 0.5 would jump up here.
    EXPECT_NEAR (out[512 + 2399], reached * (1.0f - 2400.0f / 4800.0f), 1.0e-4f);
    EXPECT_NEAR (out[512 + 4799], 0.0f, 1.0e-6f);
    EXPECT_EQ (out[512 + 4800 + 1024], 0.0f);
    EXPECT_EQ (synth->getNumActiveVoices(), 0);
}

//==============================================================================
// Events of the block

TEST_F (SynthTest, TimersAddEventsOnTheGrid)
{
    TestDcSynth synth (&mc, "Synth", 2);
    prepare (synth, 44100.0, 512);

    // The recorder sits in the midi chain and counts the events it is given. The test keeps the
    // pointer to read them and does not delete it.
    auto* recorder = new TestMidiProcessor (&mc, "Recorder", "TestA");
    synth.getMidiProcessorChain()->getHandler()->add (recorder, nullptr);

    // 1 ms at 44.1 kHz is 44.1 samples. 512 / 44.1 = 11.6, so a block gets 11 or 12 ticks
    // depending on where the grid falls.
    synth.setTimerInterval (0, 0.001);

    for (int block = 0; block < 4; ++block)
    {
        recorder->numSeen = 0;
        render (synth);

        EXPECT_GE (recorder->numSeen, 11) << block;
        EXPECT_LE (recorder->numSeen, 12) << block;

        for (int i = 0; i < recorder->numSeen; ++i)
        {
            // Timer events are made by the synth and not played by anyone, so they are marked
            // artificial.
            EXPECT_TRUE (recorder->seen[i].isTimerEvent());
            EXPECT_TRUE (recorder->seen[i].isArtificial());
            EXPECT_EQ (recorder->seen[i].getTimestamp() % 8, 0);
        }
    }

    // An all-notes-off stops the timers.
    recorder->numSeen = 0;
    render (synth, { KobuEvent (KobuEvent::Type::AllNotesOff, 1, 0, 0) });
    // Ticks from the block that carried the all-notes-off are thrown away; the next block is the
    // one that has to be empty.
    recorder->numSeen = 0;
    render (synth);
    EXPECT_EQ (recorder->numSeen, 0);
    EXPECT_EQ (synth.getTimerInterval (0), 0.0);
}

TEST_F (SynthTest, ATimerThatFellBehindFiresOnceAtTheBlockStartAndKeepsItsGrid)
{
    // The clock moves on without the synth rendering (silent blocks while another thread holds
    // the audio lock): for a timer of 1 ms, a few ticks missed, or many more than a block holds.
    for (const double missedSeconds : { 0.0035, 0.1, 2.0 })
    {
        SCOPED_TRACE (missedSeconds);
        TestDcSynth synth (&mc, "Synth", 2);
        prepare (synth, 44100.0, 512);

        auto* recorder = new TestMidiProcessor (&mc, "Recorder", "TestA");
        synth.getMidiProcessorChain()->getHandler()->add (recorder, nullptr);

        synth.setTimerInterval (0, 0.001);
        render (synth);
        // The three steps skip about 3, 100 and 2000 ticks, while a block holds about 12. If each
        // missed tick were made up for, the last two would flood the blocks that follow.
        mc.advanceUptime (missedSeconds);

        for (int block = 0; block < 3; ++block)
        {
            recorder->numSeen = 0;
            render (synth);

            ASSERT_GE (recorder->numSeen, 11) << block;
            // One more than for a timer that runs on time, as the first block may hold the overdue
            // tick besides its regular 12.
            ASSERT_LE (recorder->numSeen, 13) << block;

            if (block == 0)
            {
                EXPECT_EQ (recorder->seen[0].getTimestamp(), 0) << "the overdue tick";
            }

            for (int i = 0; i < recorder->numSeen; ++i)
            {
                EXPECT_LT (recorder->seen[i].getTimestamp(), 512) << block << " / " << i;

                // After the overdue tick the next one comes on the timer's own grid.
                if (i > (block == 0 ? 1 : 0))
                {
                    // Both positions are rounded to the grid by up to 4 samples, so their distance
                    // may be off by 8: a gap of 44.1 shows as 40 or 48. The first gap after the
                    // overdue tick is left out, since that tick lies at the block start and not on
                    // the timer's grid.
                    EXPECT_NEAR (recorder->seen[i].getTimestamp() - recorder->seen[i - 1].getTimestamp(), 44.1, 8.0) << block << " / " << i;
                }
            }
        }

        synth.setTimerInterval (0, 0.0);
    }
}

TEST_F (SynthTest, RootChainGetsTransportEvents)
{
    ModulatorSynthChain root (&mc, "Root", 4);
    // The root is made the main chain before it is prepared.
    mc.setMainSynthChain (&root);
    prepare (root, 48000.0, 512);
    root.setClockGridExponent (2);

    auto* recorder = new TestMidiProcessor (&mc, "Recorder", "TestA");
    root.getMidiProcessorChain()->getHandler()->add (recorder, nullptr);

    // Recorded on the audio path: the record may not grow there.
    std::vector<std::pair<int, KobuEvent>> seen;
    seen.reserve (256);
    // The uptime in samples is where the block starts; adding 0.5 rounds it, so that a product
    // just below a whole number is not cut to the one before.
    recorder->onEvent = [&seen, this] (KobuEvent& e) { seen.push_back ({ (int) (mc.getUptime() * 48000.0 + 0.5), e }); };

    mc.setHostBpm (120.0);
    double ppq = 0.0;

    for (int block = 0; block < 50; ++block)
    {
        // The host position is set before each render, since the block reads it for its own start.
        mc.setHostTransport (true, ppq);
        render (root);
        // 120 bpm are 2 quarters per second, so a block of 512 samples moves the position on by
        // about 0.0213 quarters.
        ppq += 512.0 / 48000.0 * 2.0;
    }

    // The position stays and just the playing flag changes. The second block shows that the stop
    // is reported once and not again while the transport rests.
    mc.setHostTransport (false, ppq);
    render (root);
    render (root);

    std::vector<int> songPositions;
    int numStarts = 0, numStops = 0;

    for (const auto& [blockStart, e] : seen)
    {
        if (e.getType() == KobuEvent::Type::SongPosition)
            songPositions.push_back (blockStart + e.getTimestamp());

        numStarts += e.getType() == KobuEvent::Type::MidiStart ? 1 : 0;
        numStops += e.getType() == KobuEvent::Type::MidiStop ? 1 : 0;
    }

    EXPECT_EQ (numStarts, 1);
    EXPECT_EQ (numStops, 1);

    // One grid step every 6000 samples (a sixteenth at 120 bpm), placed on the 8-sample grid.
    ASSERT_GE (songPositions.size(), 4u);

    // A quarter lasts 24000 samples and has four steps. The 50 blocks cover 25600 samples, enough
    // for steps at 6000, 12000, 18000 and 24000. The start of the song itself is not reported,
    // hence i + 1.
    for (size_t i = 0; i < songPositions.size(); ++i)
        EXPECT_NEAR (songPositions[i], 6000 * (int) (i + 1), 8) << i;
}

TEST_F (SynthTest, EventsAreDroppedExceptAllNotesOffWhileVoicesTakeNoNotes)
{
    auto synth = makeDcSynth (4);
    render (*synth, { noteOn (60, 0, 1) });

    // While processing is suspended, the note-on is dropped and not kept for later. An
    // all-notes-off still passes, or a voice that plays at that time could not be ended.
    mc.setProcessingSuspended (true);
    render (*synth, { noteOn (62, 0, 2) });
    EXPECT_EQ (synth->getNumActiveVoices(), 1);

    render (*synth, { KobuEvent (KobuEvent::Type::AllNotesOff, 1, 0, 0) });
    EXPECT_EQ (synth->getNumActiveVoices(), 0);

    // The flag belongs to the controller, so it is taken back at the end.
    mc.setProcessingSuspended (false);
}

TEST_F (SynthTest, SustainPedalHoldsReleasedNotes)
{
    auto synth = makeDcSynth (4);

    // Controller 64 is the sustain pedal. It is pressed at 0 and the note comes at 8, so the pedal
    // is already down when the note starts.
    render (*synth, { KobuEvent (KobuEvent::Type::Controller, 1, 64, 127), noteOn (60, 8, 1) });
    render (*synth, { noteOff (60, 0, 1) });
    // The note-off has arrived but is held back by the pedal; releasing the pedal below is what
    // ends the voice.
    EXPECT_EQ (synth->getNumActiveVoices(), 1);

    render (*synth, { KobuEvent (KobuEvent::Type::Controller, 1, 64, 0) });
    EXPECT_EQ (synth->getNumActiveVoices(), 0);
}

//==============================================================================
// Effects

TEST_F (SynthTest, MasterEffectTailKeepsTheGeneratorActiveAfterAKill)
{
    auto synth = makeDcSynth (2);
    auto* effect = new TestMasterEffect (&mc, "Tail");
    effect->tail = true;
    synth->getEffectChain()->getHandler()->add (effect, nullptr);

    render (*synth, { noteOn (60, 0, 1) });
    synth->killAllVoices();

    // The length is asked from the chain after the effect was added, as the effect is what gives
    // it a tail.
    const auto tailLength = synth->getEffectChain()->getTailLength();
    ASSERT_GT (tailLength, 0);

    int renderedWhileActive = 0;

    for (int block = 0; block < 100 && synth->areVoicesActive(); ++block)
    {
        render (*synth);
        renderedWhileActive += blockSize;
    }

    // The tail is counted in whole blocks, so it is rounded up: a tail of 1000 samples would keep
    // the generator active for 1024. Ending earlier would cut the effect off, ending later would
    // render silence.
    EXPECT_GE (renderedWhileActive, tailLength);
    EXPECT_LT (renderedWhileActive, tailLength + blockSize);
    EXPECT_FALSE (synth->areVoicesActive());

    // Killing again while no tail runs starts another.
    synth->killAllVoices();
    EXPECT_TRUE (synth->areVoicesActive());
    // A reset ends the tail at once, unlike a kill, which lets it ring out.
    synth->resetAllVoices();
    EXPECT_FALSE (synth->areVoicesActive());
}

TEST_F (SynthTest, VoiceEffectsProcessEachVoiceAndSeeItsLife)
{
    auto synth = makeDcSynth (2);
    CallLog log;
    auto* effect = new TestVoiceEffect (&mc, "Poly", 2, &log);
    synth->getEffectChain()->getHandler()->add (effect, nullptr);

    // Adding the effect may already have written to the log, so the counts start from here.
    log.clear();
    render (*synth, { noteOn (60, 0, 1) });
    render (*synth, { noteOff (60, 0, 1) });

    auto count = [&log] (const std::string& what) { return std::count (log.begin(), log.end(), "Poly:" + what); };

    // Start and stop come once per note. For resets and rendered spans just a minimum is asked,
    // since their number depends on how the blocks are split and when the voice ends.
    EXPECT_EQ (count ("start"), 1);
    EXPECT_EQ (count ("stop"), 1);
    EXPECT_GE (count ("reset"), 1);
    EXPECT_GE (count ("voice"), 1);
}

} // namespace kobu::test
