// The filter description that a script gives an "Effect" handle: kept by the modules with custom
// filter statistics, whose statistics follow it, and ignored by every other module.

#include "ModuleHandleTestHelpers.h"

#include "core/effects/ProcessorWithCustomFilterStatistics.h"
#include "modules/effects/CurveEq.h"
#include "modules/effects/PolyFilterEffect.h"
#include "scripting/objects/ScriptingEffect.h"

#include <thread>

namespace kobu::test
{

namespace
{
    struct FilterDataCase
    {
        const char* id;
        bool keepsDescription;      ///< a module with custom filter statistics
        bool statisticsMadeFirst;   ///< the statistics exist before the script runs
    };

    const FilterDataCase filterDataCases[] = {
        { "Filter", true,  true },      // the polyphonic filter, its display already open
        { "Filter", true,  false },     // ... and one whose statistics are made afterwards
        { "Slot 1", true,  false },     // a network host
        { "Holder", true,  true },      // a script effect
        { "EQ",     false, true },      // statistics of its own bands
        { "Gain",   false, false },     // no statistics at all
    };

    // Three bands of (Freq, Q) from attribute 2 on, two type names, DragX changes Q.
    const char* const filterDescriptionCode =
        "const var desc = { \"NumFilterBands\": 3, \"FilterDataSlot\": 0, \"FirstBandOffset\": 2,"
        " \"TypeList\": [\"Low\", \"High\"], \"ParameterOrder\": [\"Freq\", \"Q\"],"
        " \"DragActions\": { \"DragX\": \"Q\", \"DragY\": \"Freq\" } };\n";

    void expectFollowsDescription (ProcessorFilterStatistics& stats, const char* id)
    {
        using S = ProcessorFilterStatistics;
        EXPECT_EQ (stats.getNumFilterBands(), 3) << id;
        EXPECT_EQ (stats.getFilterModes(), juce::StringArray ({ "Low", "High" })) << id;
        EXPECT_EQ (stats.getFilterTypeName (1), "High") << id;
        EXPECT_EQ (stats.getParameterForDragAction (S::DragX), (int) S::QParameter) << id;
        EXPECT_EQ (stats.getParameterForDragAction (S::DragY), (int) S::FrequencyParameter) << id;
        EXPECT_EQ (stats.getAttributeIndex (1, S::QParameter), 2 + 1 + 2 * 1) << id;
        EXPECT_EQ (stats.getAttributeIndex (0, S::GainParameter), -1) << id;
    }
}

class EffectFilterDataTest : public ModuleHandleTest
{
protected:
    void SetUp() override
    {
        ModuleHandleTest::SetUp();

        filter = new PolyFilterEffect (&mc, "Filter", 8);
        sine->getEffectChain()->getHandler()->add (filter, nullptr);
        eq = addEffect (new CurveEq (&mc, "EQ"));
        eq->addBand (-1, 1000.0, 0.5);
        mc.prepareToPlay (44100.0, 512);
    }

    Processor* find (const juce::String& id)
    {
        return ProcessorHelpers::getFirstProcessorWithId (root.get(), id);
    }

    PolyFilterEffect* filter = nullptr;
    CurveEq* eq = nullptr;
};

TEST_F (EffectFilterDataTest, TheDescriptionReachesOnlyModulesWithCustomFilterStatistics)
{
    for (const auto& c : filterDataCases)
    {
        SCOPED_TRACE (c.id);
        auto* module = find (c.id);
        ASSERT_NE (module, nullptr);

        auto* statsHolder = dynamic_cast<ProcessorFilterStatistics::Holder*> (module);
        ProcessorFilterStatistics::Ptr before;
        int bandsBefore = 0;

        if (c.statisticsMadeFirst && statsHolder != nullptr)
        {
            before = statsHolder->getFilterStatistics();
            bandsBefore = before->getNumFilterBands();
        }

        compileOnInit (juce::String (filterDescriptionCode)
                       + "const var fx = Synth.getEffect(\"" + c.id + "\");\n"
                       + "fx.setDraggableFilterData(desc);\n"
                       + "const var back = fx.getDraggableFilterData();\n");

        EXPECT_EQ (takeConsole(), "");

        if (c.keepsDescription)
        {
            EXPECT_EQ ((int) eval ("back.NumFilterBands"), 3);
            EXPECT_EQ (eval ("back.DragActions.DragX").toString(), "Q");

            auto* custom = dynamic_cast<ProcessorWithCustomFilterStatistics*> (module);
            ASSERT_NE (custom, nullptr);
            EXPECT_EQ ((int) custom->getCustomStatisticsData()["FirstBandOffset"], 2);

            auto stats = custom->getFilterStatistics();
            ASSERT_NE (stats, nullptr);

            if (before != nullptr)
            {
                EXPECT_EQ (stats.get(), before.get());  // the open display's statistics follow
            }

            expectFollowsDescription (*stats, c.id);
        }
        else
        {
            EXPECT_TRUE (eval ("back").isVoid());

            if (before != nullptr)
            {
                EXPECT_EQ (before->getNumFilterBands(), bandsBefore);
            }
        }
    }
}

TEST_F (EffectFilterDataTest, AHandleWhoseModuleWasRemovedIgnoresTheDescription)
{
    compileOnInit (juce::String (filterDescriptionCode)
                   + "const var fx = Synth.getEffect(\"Slot 2\");\n");

    removeAndDelete (root->getEffectChain(), slot2);
    slot2 = nullptr;

    eval ("fx.setDraggableFilterData(desc)");
    EXPECT_TRUE (eval ("fx.getDraggableFilterData()").isVoid());
    EXPECT_EQ (takeConsole(), "");
}

TEST_F (EffectFilterDataTest, ANewDescriptionReplacesTheDefaultGesturesOfTheFilter)
{
    // Before the script the filter's gestures are the default ones; the description names no
    // "ShiftDrag", so that gesture is Q again, and "RightClick" none.
    compileOnInit (juce::String (filterDescriptionCode)
                   + "const var fx = Synth.getEffect(\"Filter\");\n"
                   + "const var defaultBands = fx.getDraggableFilterData().NumFilterBands;\n"
                   + "fx.setDraggableFilterData(desc);\n");

    EXPECT_EQ ((int) eval ("defaultBands"), 1);

    using S = ProcessorFilterStatistics;
    auto stats = filter->getFilterStatistics();
    EXPECT_EQ (stats->getParameterForDragAction (S::ShiftDrag), (int) S::QParameter);
    EXPECT_EQ (stats->getParameterForDragAction (S::RightClick), (int) S::noParameter);
}

TEST_F (EffectFilterDataTest, SetOnAnotherThreadTheStatisticsFollowOnTheMessageThread)
{
    // A script callback on the script thread sets the description while a filter display
    // reads the statistics on the message thread: the description is there at once, the
    // statistics change only on the message thread, and a later setting wins.
    compileOnInit (juce::String (filterDescriptionCode)
                   + "const var fx = Synth.getEffect(\"Filter\");\n"
                   + "const var other = { \"NumFilterBands\": 7 };\n");

    auto stats = filter->getFilterStatistics();
    ASSERT_EQ (stats->getNumFilterBands(), 1);

    auto* handle = dynamic_cast<ScriptingObjects::ScriptingEffect*> (eval ("fx").getObject());
    ASSERT_NE (handle, nullptr);
    const auto desc = eval ("desc");
    const auto other = eval ("other");

    std::thread scriptThread ([&] { handle->setDraggableFilterData (other); handle->setDraggableFilterData (desc); });
    scriptThread.join();

    EXPECT_EQ ((int) handle->getDraggableFilterData()["NumFilterBands"], 3);
    EXPECT_EQ (stats->getNumFilterBands(), 1) << "changed off the message thread";

    EXPECT_TRUE (runMessageLoopUntil ("the statistics to follow the description", [&] { return stats->getNumFilterBands() == 3; }));
    expectFollowsDescription (*stats, "Filter");
    EXPECT_EQ (takeConsole(), "");
}

TEST_F (EffectFilterDataTest, AHandOverForAModuleRemovedMeanwhileDoesNothing)
{
    compileOnInit (juce::String (filterDescriptionCode) + "const var fx = Synth.getEffect(\"Filter\");\n");

    filter->getFilterStatistics();
    auto* handle = dynamic_cast<ScriptingObjects::ScriptingEffect*> (eval ("fx").getObject());
    ASSERT_NE (handle, nullptr);
    const auto desc = eval ("desc");

    std::thread scriptThread ([&] { handle->setDraggableFilterData (desc); });
    scriptThread.join();

    removeAndDelete (sine->getEffectChain(), filter);
    filter = nullptr;
    dispatchPendingMessages();

    EXPECT_TRUE (handle->getDraggableFilterData().isVoid());
}

} // namespace kobu::test
