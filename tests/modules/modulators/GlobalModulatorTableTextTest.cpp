// The tables of a global modulator container's source show their values in the terms of the
// global modulator that reads them, and drop its value text once the reader is gone.

#include "../generators/GlobalModulationTestHelpers.h"

#include "support/MessageLoop.h"

namespace kobu::test
{

class GlobalModulatorTableTextTest : public GlobalModulationTest {};

TEST_F (GlobalModulatorTableTextTest, ASourcesTablesDropTheTextOfADeletedReader)
{
    auto* container = addContainer();
    auto* velocity = dynamic_cast<VelocityModulator*> (ProcessorHelpers::getFirstProcessorWithId (container, "Vel"));
    ASSERT_NE (velocity, nullptr);
    EXPECT_EQ (velocity->getNumYValueConverters(), 0);

    // Two readers of the velocity in two generators.
    auto* first = addReader ("First");
    addReader ("Second");

    auto* reader = dynamic_cast<GlobalVoiceStartModulator*> (ProcessorHelpers::getFirstProcessorWithId (first, "GlobalVel"));
    ASSERT_NE (reader, nullptr);
    ASSERT_TRUE (reader->isConnected());
    EXPECT_EQ (velocity->getNumYValueConverters(), 2);

    // The deleted reader's text goes soon after it; the other reader's stays.
    first->getGainChain()->getHandler()->remove (reader);
    ASSERT_TRUE (runMessageLoopUntil ("the deleted reader's value text to go", [velocity] { return velocity->getNumYValueConverters() == 1; }));
}

// The text is the reader's own: that of the chain it modulates, also for a chain it joins only
// after it connected.
TEST_F (GlobalModulatorTableTextTest, ASourcesTablesShowTheTextOfTheChainItsReaderModulates)
{
    auto* container = addContainer();
    auto* velocity = dynamic_cast<VelocityModulator*> (ProcessorHelpers::getFirstProcessorWithId (container, "Vel"));
    ASSERT_NE (velocity, nullptr);

    auto* sine = new SineSynth (&mc, "Reader", 8);
    root->getHandler()->add (sine, nullptr);

    const struct { const char* name; bool connectFirst; } cases[] = {
        { "joined the pitch chain, then connected", false },
        { "connected, then joined the pitch chain", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* reader = new GlobalVoiceStartModulator (&mc, "PitchVel", 8, Modulation::Pitch);
        reader->setIntensity (12.0f);

        if (c.connectFirst)
            storeConnection (*reader, "Globals:Vel");

        addTo (sine->getPitchChain(), reader);

        if (! c.connectFirst)
            storeConnection (*reader, "Globals:Vel");

        ASSERT_TRUE (reader->isConnected());
        ASSERT_EQ (velocity->getNumYValueConverters(), 1);

        const auto own = reader->getTable (0)->getYValueText (1.0f);
        EXPECT_NE (own, Table::defaultValueToText (1.0f)) << "a pitch chain shows its own unit";
        EXPECT_EQ (velocity->getTable (0)->getYValueText (1.0f), own);
        EXPECT_EQ (velocity->getTable (0)->getYValueText (0.25f), reader->getTable (0)->getYValueText (0.25f));

        sine->getPitchChain()->getHandler()->remove (reader);
        ASSERT_TRUE (runMessageLoopUntil ("the removed reader's value text to go", [velocity] { return velocity->getNumYValueConverters() == 0; }));
    }
}

} // namespace kobu::test
