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

} // namespace kobu::test
