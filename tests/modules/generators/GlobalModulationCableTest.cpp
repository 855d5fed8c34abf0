// Global cables driven by the modulators of a global modulator container: a script's cable
// reference connects a modulator by id, and the container sends the modulator's value into
// the cable once per block (time-variant), per block of the voice started last (envelope) or
// when a voice starts (voice-start).

#include "GlobalModulationTestHelpers.h"

#include "scripting/api/GlobalCableReference.h"

#include <vector>

namespace kobu::test
{

class GlobalModulationCableTest : public GlobalModulationTest
{
protected:
    /** A target of the cable that keeps every value it is sent. */
    struct Recorder : public vantra::routing::GlobalRoutingManager::CableTargetBase
    {
        juce::String getTargetId() const override   { return "Recorder"; }
        void sendValue (double v) override          { values.push_back (v); }

        std::vector<double> values;
    };

    void SetUp() override
    {
        GlobalModulationTest::SetUp();
        manager = vantra::routing::GlobalRoutingManager::getOrCreate (mc);
    }

    void TearDown() override
    {
        references.clear();
        manager = nullptr;
        GlobalModulationTest::TearDown();
    }

    /** A script's reference to a cable with a recorder as its target. */
    Recorder& addCable (const juce::String& id)
    {
        references.push_back (std::make_unique<ScriptingObjects::GlobalCableReference> (*manager, id, &mc, "Script"));
        recorders.push_back (std::make_unique<Recorder>());
        references.back()->getCable()->addTarget (recorders.back().get());
        recorders.back()->values.clear();
        return *recorders.back();
    }

    ScriptingObjects::GlobalCableReference& reference (int index) { return *references[(size_t) index]; }

    vantra::routing::GlobalRoutingManager::Ptr manager;
    std::vector<std::unique_ptr<Recorder>> recorders;
    std::vector<std::unique_ptr<ScriptingObjects::GlobalCableReference>> references;
};

TEST_F (GlobalModulationCableTest, EachKindOfModulatorSendsItsValueIntoItsCable)
{
    auto* container = addContainer();
    root->prepareToPlay (48000.0, numSamples);

    auto& lfoCable = addCable ("lfo");
    auto& envCable = addCable ("env");
    auto& velCable = addCable ("vel");

    reference (0).connectToGlobalModulator ("LFO", true);
    reference (1).connectToGlobalModulator ("Env", true);
    reference (2).connectToGlobalModulator ("Vel", true);

    // The same pair twice is one record.
    reference (0).connectToGlobalModulator ("LFO", true);
    EXPECT_EQ (container->getNumCableConnections(), 3);

    renderBlock ({ noteOn (60, 0, 11, 1, 64) });

    auto* lfo = ProcessorHelpers::getFirstProcessorWithId (container, "LFO");
    auto* env = ProcessorHelpers::getFirstProcessorWithId (container, "Env");

    // Time-variant: the value at the block's first position, once per block.
    ASSERT_EQ (lfoCable.values.size(), 1u);
    EXPECT_FLOAT_EQ ((float) lfoCable.values.back(), container->getTimeVariantData (lfo)->getValues()[0]);

    // Voice-start: the note's velocity, when the voice starts.
    ASSERT_EQ (velCable.values.size(), 1u);
    EXPECT_NEAR (velCable.values.back(), 64.0 / 127.0, 1.0e-6);

    // Envelope: the value of the last started voice's slot at the block's first position.
    ASSERT_FALSE (envCable.values.empty());
    auto* envData = container->getEnvelopeData (env);
    KobuEvent e = noteOn (60, 0, 11, 1, 64);
    EXPECT_FLOAT_EQ ((float) envCable.values.back(), envData->getSlotValues (envData->getSlot (e))[0]);

    renderBlock();
    EXPECT_EQ (lfoCable.values.size(), 2u);
    EXPECT_EQ (velCable.values.size(), 1u);
    EXPECT_GT (envCable.values.back(), 0.0);

    // Removed, the cable gets nothing more.
    reference (0).connectToGlobalModulator ("LFO", false);
    EXPECT_EQ (container->getNumCableConnections(), 2);
    renderBlock();
    EXPECT_EQ (lfoCable.values.size(), 2u);
}

TEST_F (GlobalModulationCableTest, AVoiceStartModulatorWithTwoCablesServesTheFirstOnly)
{
    addContainer();
    root->prepareToPlay (48000.0, numSamples);

    auto& first = addCable ("first");
    auto& second = addCable ("second");
    reference (0).connectToGlobalModulator ("Vel", true);
    reference (1).connectToGlobalModulator ("Vel", true);

    struct Note { int number; int velocity; uint16_t eventId; };
    const Note notes[] = { { 60, 64, 11 }, { 62, 127, 12 }, { 64, 20, 13 } };

    for (const auto& n : notes)
    {
        renderBlock ({ noteOn (n.number, 0, n.eventId, 1, n.velocity) });
        ASSERT_FALSE (first.values.empty()) << n.number;
        EXPECT_NEAR (first.values.back(), n.velocity / 127.0, 1.0e-6) << "the value of the note that starts";
    }

    EXPECT_EQ (first.values.size(), 3u);
    EXPECT_TRUE (second.values.empty()) << "one cable per note start";
}

TEST_F (GlobalModulationCableTest, OnlyModulatorsOfAContainerCanDriveACable)
{
    auto* container = addContainer();
    auto* sine = addLocalSine ("Sine");
    ASSERT_NE (sine, nullptr);
    root->prepareToPlay (48000.0, numSamples);

    auto& cable = addCable ("c");

    struct Case { const char* id; };

    // An unknown id, and a modulator of an ordinary generator ("LFO" of the sine is found
    // after the container's, so the sine's own modulator gets a unique id here).
    ProcessorHelpers::getFirstProcessorWithId (sine, "LFO")->setId ("SineLFO");
    const Case cases[] = { { "NoSuchModulator" }, { "SineLFO" }, { "Sine" } };

    for (const auto& c : cases)
    {
        reference (0).connectToGlobalModulator (c.id, true);
        EXPECT_EQ (container->getNumCableConnections(), 0) << c.id;
    }

    renderBlock();
    EXPECT_TRUE (cable.values.empty());

    // A modulator deleted while connected sends 1 (the time-variant record stays).
    reference (0).connectToGlobalModulator ("LFO", true);
    container->getModulatorChain()->getHandler()->remove (ProcessorHelpers::getFirstProcessorWithId (container, "LFO"));
    renderBlock();
    ASSERT_FALSE (cable.values.empty());
    EXPECT_EQ (cable.values.back(), 1.0);
}

} // namespace kobu::test
