// The three modulator kinds: voice-start values and their consumption, the envelope's
// "Monophonic" and "Retrigger" attributes with their held notes, the state properties of each
// kind, and the colours of internal chains.

#include "ModulationTestHelpers.h"

#include "core/modulation/ModulationIds.h"
#include "modules/modulators/Envelopes.h"

namespace kobu::test
{

// A voice gets its value in startVoice(), which takes whatever value is pending at that moment; a
// later change to the pending value reaches only voices started afterwards.
TEST_F (ModulationTest, VoiceStartValuesFollowTheNoteOnsAndResets)
{
    TestVoiceStart m (&mc, "V");

    // A voice that was never started reads 1.0, unlike a voice that was reset, which reads -1.0
    // further down.
    EXPECT_EQ (m.getVoiceValue (3), 1.0f);

    m.setPending (0.25f);
    m.startVoice (3);
    // Consume-once is not on yet, so the second start finds the same pending 0.25 as the first.
    m.startVoice (4);
    EXPECT_EQ (m.getVoiceValue (3), 0.25f);
    EXPECT_EQ (m.getVoiceValue (4), 0.25f);
    EXPECT_EQ (m.getDisplayValue (1), 0.25f);

    m.reset (3);
    EXPECT_EQ (m.getVoiceValue (3), -1.0f);

    // Other events leave the pending value alone.
    m.nextValue = 0.9f;
    // If either event made the modulator compute again, the pending value would become the 0.9 set
    // above instead of staying at 0.25.
    m.handleKobuEvent (KobuEvent (KobuEvent::Type::NoteOff, 1, 60, 0));
    m.handleKobuEvent (KobuEvent (KobuEvent::Type::Controller, 1, 1, 64));
    EXPECT_EQ (m.getPendingValue(), 0.25f);
    EXPECT_EQ (m.numComputed, 1);

    // With consume-once, a pending value serves one start only.
    m.setConsumeOnce (true);
    m.setPending (0.5f);
    m.startVoice (5);
    // Voice 5 has already used up the 0.5, so this start finds nothing pending and voice 6 reads
    // -1.0, the same value a reset leaves.
    m.startVoice (6);
    EXPECT_EQ (m.getVoiceValue (5), 0.5f);
    EXPECT_EQ (m.getVoiceValue (6), -1.0f);
}

TEST_F (ModulationTest, EnvelopeAttributesAndMonophonicOperation)
{
    TestEnvelope poly (&mc, "Poly", 8);
    TestEnvelope single (&mc, "Single", 1);

    EXPECT_EQ (poly.getAttributeId (EnvelopeModulator::Monophonic), ModulationIds::Monophonic);
    EXPECT_EQ (poly.getAttributeId (EnvelopeModulator::Retrigger), ModulationIds::Retrigger);
    EXPECT_EQ (poly.getAttribute (EnvelopeModulator::Monophonic), 0.0f);
    EXPECT_EQ (poly.getAttribute (EnvelopeModulator::Retrigger), 1.0f);
    // The default depends on the number of voices: 0.0 with eight, 1.0 with one.
    EXPECT_EQ (poly.getDefaultValue (EnvelopeModulator::Monophonic), 0.0f);
    EXPECT_EQ (single.getDefaultValue (EnvelopeModulator::Monophonic), 1.0f);

    // One voice is monophonic whatever the attribute says.
    single.setAttribute (EnvelopeModulator::Monophonic, 0.0f, dispatch::dontDispatch);
    EXPECT_TRUE (single.isInMonophonicMode());
    // The getter reports the mode in force, not the 0.0 that was just written.
    EXPECT_EQ (single.getAttribute (EnvelopeModulator::Monophonic), 1.0f);

    poly.setAttribute (EnvelopeModulator::Monophonic, 1.0f, dispatch::dontDispatch);
    EXPECT_TRUE (poly.isInMonophonicMode());
    // A value of 0.2 counts as off, so the switch is not a plain test for non-zero.
    poly.setAttribute (EnvelopeModulator::Retrigger, 0.2f, dispatch::dontDispatch);
    EXPECT_FALSE (poly.shouldRetrigger());

    // The states of all eight voices, up to index 7, stay available in monophonic mode. The
    // monophonic state is a separate one and carries -1 instead of a voice index.
    EXPECT_NE (poly.getVoiceState (7), nullptr);
    EXPECT_EQ (poly.getMonophonicState()->voiceIndex, -1);
}

TEST_F (ModulationTest, HeldNotesCountOnlyRealChanges)
{
    TestEnvelope e (&mc, "E", 8);
    e.setAttribute (EnvelopeModulator::Monophonic, 1.0f, dispatch::dontDispatch);

    auto send = [&e] (KobuEvent::Type t, int note) { e.handleKobuEvent (KobuEvent (t, 1, (uint8_t) note, 100)); };

    // A note-off with no key held must not take the count below zero.
    send (KobuEvent::Type::NoteOff, 60);
    EXPECT_EQ (e.getNumPressedKeys(), 0);

    send (KobuEvent::Type::NoteOn, 60);
    send (KobuEvent::Type::NoteOn, 60);
    send (KobuEvent::Type::NoteOn, 64);
    // Three note-ons arrived, but 60 came twice, so two different keys are held.
    EXPECT_EQ (e.getNumPressedKeys(), 2);

    // Note 61 was never pressed, so its note-off changes nothing.
    send (KobuEvent::Type::NoteOff, 61);
    EXPECT_EQ (e.getNumPressedKeys(), 2);

    // One note-off releases 60 although it had two note-ons: the count goes from 2 to 1, leaving
    // 64.
    send (KobuEvent::Type::NoteOff, 60);
    EXPECT_EQ (e.getNumPressedKeys(), 1);

    send (KobuEvent::Type::AllNotesOff, 0);
    EXPECT_EQ (e.getNumPressedKeys(), 0);
}

TEST_F (ModulationTest, AllNotesOffResetsEveryVoiceMonophonicOrNot)
{
    for (const bool monophonic : { false, true })
    {
        TestEnvelope e (&mc, "E", 4);
        e.setAttribute (EnvelopeModulator::Monophonic, monophonic ? 1.0f : 0.0f, dispatch::dontDispatch);
        e.handleKobuEvent (KobuEvent (KobuEvent::Type::AllNotesOff, 1, 0, 0));
        // One reset per voice is expected, so four here. The envelope is built anew in each pass,
        // which keeps the first pass out of the second count.
        EXPECT_EQ (e.numResets, 4) << monophonic;
    }
}

TEST_F (ModulationTest, EnvelopeStateRestoresRetriggerOffWhenAbsent)
{
    TestEnvelope stored (&mc, "E", 8);
    stored.setMode (Modulation::Pitch, juce::dontSendNotification);
    stored.setBipolar (false);
    stored.setIntensity (0.5f);
    stored.setAttribute (EnvelopeModulator::Retrigger, 1.0f, dispatch::dontDispatch);

    auto v = stored.storeAsValueTree();
    EXPECT_EQ ((double) v[ModulationIds::Monophonic], 0.0);
    EXPECT_EQ ((double) v[ModulationIds::Retrigger], 1.0);
    // 0.5 has an exact binary form, so it survives the trip from float to double and can be
    // compared without a tolerance.
    EXPECT_EQ ((double) v[ModulationIds::Intensity], 0.5);
    EXPECT_FALSE ((bool) v[ModulationIds::Bipolar]);

    TestEnvelope restored (&mc, "E", 8, Modulation::Pitch);
    restored.restoreFromValueTree (v);
    EXPECT_FALSE (restored.isBipolar());
    EXPECT_EQ (restored.getIntensity(), 0.5f);
    EXPECT_TRUE (restored.shouldRetrigger());

    // A fresh envelope retriggers, a restored one without the property does not.
    v.removeProperty (ModulationIds::Retrigger, nullptr);
    v.removeProperty (ModulationIds::Intensity, nullptr);
    v.removeProperty (ModulationIds::Bipolar, nullptr);
    // The first restore left retrigger on, intensity at 0.5 and bipolar off. Each expected value
    // below is the opposite or a different number, so none can pass as a leftover.
    restored.restoreFromValueTree (v);
    EXPECT_FALSE (restored.shouldRetrigger());
    EXPECT_EQ (restored.getIntensity(), 1.0f);
    EXPECT_TRUE (restored.isBipolar());
}

TEST_F (ModulationTest, BipolarDefaultsOfTheRestoreByKindAndMode)
{
    struct Case
    {
        Modulation::Mode mode;
        bool voiceStart, timeVariant, envelope;
    };

    // The bipolar flag read when the property is absent (in gain mode it is never read).
    const Case cases[] =
    {
        { Modulation::Pitch,    true,  true,  true },
        { Modulation::Pan,      true,  true,  true },
        { Modulation::Raw,      false, false, false },
        { Modulation::Offset,   true,  true,  true },
        { Modulation::Combined, true,  false, true },
    };

    for (const auto& c : cases)
    {
        TestVoiceStart vs (&mc, "V", c.mode);
        TestTimeVariant tv (&mc, "T", c.mode);
        TestEnvelope env (&mc, "E", 4, c.mode);

        // Flipping the flag first means that a restore which leaves it alone cannot pass just
        // because the constructor's default matches the table. The casts give the list one common
        // pointer type.
        for (Modulation* m : { (Modulation*) &vs, (Modulation*) &tv, (Modulation*) &env })
            m->setBipolar (! m->isBipolar());

        // These trees have a type but no properties, so each restore falls back to its own
        // default. Combined mode tells the kinds apart: the time-variant one ends up unipolar, the
        // other two bipolar.
        vs.restoreFromValueTree (juce::ValueTree (ProcessorIds::Processor));
        tv.restoreFromValueTree (juce::ValueTree (ProcessorIds::Processor));
        env.restoreFromValueTree (juce::ValueTree (ProcessorIds::Processor));

        EXPECT_EQ (vs.isBipolar(), c.voiceStart) << (int) c.mode;
        EXPECT_EQ (tv.isBipolar(), c.timeVariant) << (int) c.mode;
        EXPECT_EQ (env.isBipolar(), c.envelope) << (int) c.mode;
    }
}

TEST_F (ModulationTest, VoiceStartAndTimeVariantStateProperties)
{
    TestVoiceStart gain (&mc, "G");
    gain.setIntensity (0.3f);

    auto v = gain.storeAsValueTree();
    // 0.3 has no exact binary form and the float differs from the double, hence the tolerance.
    EXPECT_NEAR ((double) v[ModulationIds::Intensity], 0.3, 1.0e-6);
    EXPECT_FALSE (v.hasProperty (ModulationIds::Bipolar));
    EXPECT_FALSE (v.hasProperty (ModulationIds::ModulationMode));

    TestTimeVariant pan (&mc, "P", Modulation::Pan);
    pan.setBipolar (false);

    auto p = pan.storeAsValueTree();
    // A missing property would also convert to false, so its presence has to be checked before its
    // value.
    EXPECT_TRUE (p.hasProperty (ModulationIds::Bipolar));
    EXPECT_FALSE ((bool) p[ModulationIds::Bipolar]);
}

TEST_F (ModulationTest, InternalChainsGetFourFifthsOfTheAlpha)
{
    SimpleEnvelope e (&mc, "E", 8, Modulation::Gain);
    ASSERT_EQ (e.getNumChildProcessors(), 1);

    e.setColour (juce::Colour (0xC8102030));
    // The module itself keeps the full alpha of 0xC8, which is 200; only the chain's alpha is
    // scaled, and its red, green and blue stay the same.
    EXPECT_EQ (e.getColour().getARGB(), 0xC8102030u);

    auto* chain = dynamic_cast<ModulatorChain*> (e.getChildProcessor (0));
    ASSERT_NE (chain, nullptr);
    EXPECT_EQ (chain->getColour().getARGB(), 0xA0102030u);   // round (200 * 0.8) = 160
}

} // namespace kobu::test
