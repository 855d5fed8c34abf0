// A script thread that keeps replacing a filter's description through its "Effect" handle while
// the message thread reads the statistics as a filter display does: no data race, and the
// statistics end with the last description.

#include "ModuleHandleTestHelpers.h"

#include "core/effects/ProcessorWithCustomFilterStatistics.h"
#include "modules/effects/PolyFilterEffect.h"
#include "scripting/objects/ScriptingEffect.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

class EffectFilterDataStress : public ModuleHandleTest
{
protected:
    void SetUp() override
    {
        ModuleHandleTest::SetUp();

        filter = new PolyFilterEffect (&mc, "Filter", 8);
        sine->getEffectChain()->getHandler()->add (filter, nullptr);
        mc.prepareToPlay (44100.0, 512);
    }

    PolyFilterEffect* filter = nullptr;
};

TEST_F (EffectFilterDataStress, ADescriptionReplacedOnAnotherThreadWhileADisplayReadsIt)
{
    compileOnInit ("const var fx = Synth.getEffect(\"Filter\");\n"
                   "const var two = { \"NumFilterBands\": 2, \"TypeList\": [\"A\", \"B\"], \"ParameterOrder\": [\"Freq\"] };\n"
                   "const var five = { \"NumFilterBands\": 5, \"TypeList\": [\"C\"], \"ParameterOrder\": [\"Gain\", \"Q\"],"
                   " \"DragActions\": { \"DragX\": \"Q\" } };\n");

    auto* handle = dynamic_cast<ScriptingObjects::ScriptingEffect*> (eval ("fx").getObject());
    ASSERT_NE (handle, nullptr);
    const juce::var descriptions[] = { eval ("two"), eval ("five") };

    auto stats = filter->getFilterStatistics();
    constexpr int numSettings = 4000;
    std::atomic<int> settingsMade { 0 };
    std::atomic<int> badReads { 0 };

    std::thread scriptThread ([&]
    {
        for (int i = 0; i < numSettings; ++i)
        {
            handle->setDraggableFilterData (descriptions[i % 2]);
            const int bands = (int) handle->getDraggableFilterData()["NumFilterBands"];

            if (bands != 2 && bands != 5)
                badReads.fetch_add (1);

            settingsMade.store (i + 1);
        }
    });

    // The display's side: the queries of a paint and a drag, between the hand-overs.
    while (settingsMade.load() < numSettings)
    {
        const int bands = stats->getNumFilterBands();

        if (bands != 1 && bands != 2 && bands != 5)
            badReads.fetch_add (1);

        juce::ignoreUnused (stats->getFilterModes(), stats->getFilterTypeName (0),
                            stats->getAttributeIndex (1, ProcessorFilterStatistics::GainParameter),
                            stats->getParameterForDragAction (ProcessorFilterStatistics::DragX));
        dispatchPendingMessages();
    }

    scriptThread.join();

    // The last setting ("five") is the one the statistics end with.
    EXPECT_TRUE (runMessageLoopUntil ("the statistics to follow the last description",
                                      [&] { return stats->getNumFilterBands() == 5; }));
    EXPECT_EQ (stats->getFilterModes(), juce::StringArray ({ "C" }));
    EXPECT_EQ (stats->getParameterForDragAction (ProcessorFilterStatistics::DragX), (int) ProcessorFilterStatistics::QParameter);
    EXPECT_EQ (badReads.load(), 0);
}

} // namespace kobu::test
