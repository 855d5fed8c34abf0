// A module tree with a sine generator whose gain chain holds an AHDSR, a velocity modulator
// with its table and an LFO, stored and loaded again through the controller's load path: the
// notes it plays rise, decay and sustain with the envelope, scale with the velocity through
// the table and move with the LFO.

#include "ModulatorTestHelpers.h"

#include "complexdata/Table.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynthChain.h"
#include "modules/generators/SineSynth.h"

namespace kobu::test
{

class ModulatedTreeRenderTest : public ModulatorUnitTest
{
protected:
    void SetUp() override
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 64);
        mc.setMainSynthChain (root.get());
    }

    void TearDown() override
    {
        dispatchPendingMessages();
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    /** The stored tree: the sine generator "Sine" with, in its gain chain, an AHDSR (attack
        50 ms with a straight curve, no hold, decay 400 ms to -12 dB, release 50 ms), a
        velocity modulator whose table rises from 0.2 to 1, and a 10 Hz sine LFO at half
        intensity without fade-in or smoothing.
    */
    juce::ValueTree makeStoredTree()
    {
        auto* sine = new SineSynth (&mc, "Sine", 8);
        root->getHandler()->add (sine, nullptr);
        sine->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);

        auto* gain = sine->getGainChain();

        auto* ahdsr = new AhdsrEnvelope (&mc, "Envelope", 8, Modulation::Gain);
        gain->getHandler()->add (ahdsr, nullptr);
        set (*ahdsr, AhdsrEnvelope::Attack, 50.0f);
        set (*ahdsr, AhdsrEnvelope::AttackCurve, 0.5f);
        set (*ahdsr, AhdsrEnvelope::Hold, 0.0f);
        set (*ahdsr, AhdsrEnvelope::Decay, 400.0f);
        set (*ahdsr, AhdsrEnvelope::DecayCurve, 1.0f);
        set (*ahdsr, AhdsrEnvelope::Sustain, -12.0f);
        set (*ahdsr, AhdsrEnvelope::Release, 50.0f);

        auto* velocity = new VelocityModulator (&mc, "Velocity", 8, Modulation::Gain);
        gain->getHandler()->add (velocity, nullptr);
        set (*velocity, VelocityModulator::UseTable, 1.0f);
        const Table::GraphPoint points[] = { { 0.0f, 0.2f, 0.5f }, { 1.0f, 1.0f, 0.5f } };
        velocity->getVelocityTable()->setGraphPoints (points, 2, juce::dontSendNotification);

        auto* lfo = new LfoModulator (&mc, "LFO", Modulation::Gain);
        gain->getHandler()->add (lfo, nullptr);
        set (*lfo, LfoModulator::Frequency, 10.0f);
        set (*lfo, LfoModulator::FadeIn, 0.0f);
        set (*lfo, LfoModulator::SmoothingTime, 0.0f);
        lfo->setIntensity (0.5f);

        const auto tree = root->storeAsValueTree();
        return juce::ValueTree::fromXml (tree.toXmlString());
    }

    /** Plays one note and returns channel 0 of the first 600 ms at 48 kHz; the note ends at
        400 ms.
    */
    std::vector<float> playNote (int velocity, uint16_t eventId)
    {
        std::vector<float> samples;
        juce::AudioBuffer<float> out (2, 480);

        for (int block = 0; block < 60; ++block)
        {
            KobuEventBuffer events;

            if (block == 0)
                events.addEvent (noteOn (69, 0, eventId, 1, velocity));

            if (block == 40)
                events.addEvent (noteOff (69, 0, eventId));

            out.clear();
            root->renderWithModulators (out, events);
            mc.advanceUptime (480.0 / 48000.0);
            samples.insert (samples.end(), out.getReadPointer (0), out.getReadPointer (0) + 480);
        }

        return samples;
    }

    /** The level at a time: the peak within 3 ms around it. */
    static float levelAt (const std::vector<float>& samples, double ms)
    {
        const int centre = (int) (ms * 48.0);
        float peak = 0.0f;

        for (int i = juce::jmax (0, centre - 72); i < juce::jmin ((int) samples.size(), centre + 72); ++i)
            peak = juce::jmax (peak, std::abs (samples[(size_t) i]));

        return peak;
    }

    std::unique_ptr<ModulatorSynthChain> root;
};

TEST_F (ModulatedTreeRenderTest, LoadedTreeFollowsEnvelopeVelocityAndLfo)
{
    const auto stored = makeStoredTree();

    mc.prepareToPlay (48000.0, 480);
    mc.loadPresetInternal (stored);
    dispatchPendingMessages();

    auto* sine = dynamic_cast<SineSynth*> (ProcessorHelpers::getFirstProcessorWithId (root.get(), "Sine"));
    ASSERT_NE (sine, nullptr);
    std::vector<std::string> types;

    for (int i = 0; i < sine->getGainChain()->getNumChildProcessors(); ++i)
        types.push_back (sine->getGainChain()->getChildProcessor (i)->getType().toString().toStdString());

    // The generator's own default envelope comes first.
    EXPECT_EQ (types, (std::vector<std::string> { "SimpleEnvelope", "AHDSR", "Velocity", "LFO" }));

    const auto loud = playNote (127, 1);
    const auto soft = playNote (32, 2);

    // The LFO starts each note at its peak and is back there every 100 ms, where the
    // envelope alone sets the level: it rises over the attack, decays and sustains at -12 dB.
    EXPECT_LT (levelAt (loud, 3.0), 0.2f * levelAt (loud, 100.0));
    EXPECT_GT (levelAt (loud, 100.0), 1.5f * levelAt (loud, 300.0));
    EXPECT_NEAR (levelAt (loud, 300.0), 0.2512f, 0.01f);

    // Half-way through its cycle the LFO halves the level (intensity 0.5).
    EXPECT_NEAR (levelAt (loud, 350.0) / levelAt (loud, 300.0), 0.5f, 0.03f);

    // The velocity through the table: 0.2 + 0.8 * 32 / 127 of the loudest note.
    EXPECT_NEAR (levelAt (soft, 300.0) / levelAt (loud, 300.0), 0.2f + 0.8f * 32.0f / 127.0f, 0.01f);

    // The release ends the note.
    EXPECT_LT (levelAt (loud, 590.0), 1.0e-3f);
}

} // namespace kobu::test
