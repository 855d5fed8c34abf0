// The filter display panel: the curve of a filter module kept in step by its timer, the
// equaliser's bands following its change messages, its settings in the layout JSON, and its
// picture.

#include "ProcessorPanelTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/effects/ProcessorFilterStatistics.h"
#include "modules/effects/CurveEq.h"
#include "modules/effects/PolyFilterEffect.h"
#include "support/ReferenceImage.h"
#include "modules/effects/ui/FilterGraphPanel.h"
#include "plugin/ui/ProcessorPanels.h"

namespace kobu::test
{

// Connects filter display panels to two live modules, a PolyFilterEffect on the sine's effect
// chain and a CurveEq on the root's, and checks that the graph agrees with them. A panel is tied
// to a module by id through a layout object, or directly with setContentWithUndo. Changes made
// while a panel is connected reach the graph later, so the tests run the message loop until it
// matches. Expected curves are read back from the module's own filter data or statistics, never
// from fixed numbers. The base fixture supplies the controller and both synths, so it is set up
// first and torn down last.
class FilterGraphPanelTest : public ProcessorPanelTest
{
protected:
    void SetUp() override
    {
        ProcessorPanelTest::SetUp();
        ProcessorPanels::installInterfaceCreators();

        // The ids given here and to the equaliser below are the names the tests use to connect a
        // panel and to search its module list.
        filter = new PolyFilterEffect (&mc, "Filter", 8);
        sine->getEffectChain()->getHandler()->add (filter, nullptr);

        eq = new CurveEq (&mc, "EQ");
        root->getEffectChain()->getHandler()->add (eq, nullptr);
        stats = eq->getFilterStatistics();
    }

    void TearDown() override
    {
        // Let go of the statistics before the base fixture takes the modules down. The plain
        // pointers filter and eq are not cleared and must not be used after this.
        stats = nullptr;
        ProcessorPanelTest::TearDown();
    }

    // Compares the five numbers exactly and ignores whatever else the structs hold. That suits
    // curves that are copied from module to graph; a curve worked out a second time could differ
    // in the last bit and count as changed.
    static bool sameCoefficients (const FilterDataObject::CoefficientData& a, const FilterDataObject::CoefficientData& b)
    {
        for (int i = 0; i < 5; ++i)
            if (a.coefficients.coefficients[i] != b.coefficients.coefficients[i])
                return false;

        return true;
    }

    // Starts from the bare connection to the module and sets each property on the same object,
    // since a var refers to its DynamicObject. An empty list therefore gives a connection with no
    // settings, which makes the panel use its defaults.
    static juce::var layout (const juce::String& moduleId, const std::vector<std::pair<const char*, juce::var>>& properties)
    {
        auto obj = connection (moduleId, -1);

        for (const auto& [key, value] : properties)
            obj.getDynamicObject()->setProperty (key, value);

        return obj;
    }

    PolyFilterEffect* filter = nullptr;
    CurveEq* eq = nullptr;
    ProcessorFilterStatistics::Ptr stats;
};

TEST_F (FilterGraphPanelTest, IsMadeByTheRegistryWithItsFourSettings)
{
    FloatingTile tile (&mc);
    EXPECT_NE (dynamic_cast<FilterGraph::Panel*> (tile.getPanelFactory().createContent ("FilterDisplay", &tile).get()), nullptr);

    FilterGraph::Panel panel (&mc, nullptr);
    // The panel's own four settings come last, at 14 - 4 = 10 to 13. A property added to its base
    // class would shift the 10 used below.
    ASSERT_EQ (panel.getNumDefaultableProperties(), 14);

    const std::pair<const char*, juce::var> expected[] = { { "ShowLines", false }, { "GainRange", 24.0 },
                                                           { "PathMargin", 3.0 }, { "PathType", "StrokeFullWidth" } };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (panel.getDefaultablePropertyId (10 + i).toString(), juce::String (expected[i].first));
        EXPECT_EQ (panel.getDefaultProperty (10 + i), expected[i].second) << expected[i].first;
    }

    juce::StringArray ids;
    panel.fillModuleList (ids);
    EXPECT_TRUE (ids.contains ("Filter"));
    EXPECT_TRUE (ids.contains ("EQ"));
    // The sine carries the filter in its effect chain but is not offered itself: the list names
    // the modules that have a curve.
    EXPECT_FALSE (ids.contains ("Sine"));
}

TEST_F (FilterGraphPanelTest, FollowsTheFilterModulesCurveAndBypass)
{
    FilterGraph::Panel panel (&mc, nullptr);
    panel.setSize (300, 150);
    panel.fromDynamicObject (connection ("Filter", -1));

    auto* graph = panel.getGraph();
    ASSERT_NE (graph, nullptr);
    ASSERT_EQ (graph->getNumBands(), 1);

    // Fetched once and read in both waits below, so the graph is compared with the module's
    // current curve each time.
    auto* data = filter->getFilterData (0);
    ASSERT_NE (data, nullptr);

    // Without the isOff() test this could succeed at once, with both sides still holding the same
    // unset curve.
    ASSERT_TRUE (runMessageLoopUntil ("the graph to show the module's curve", [&]
    {
        return ! data->getCoefficients (0).isOff() && sameCoefficients (graph->getBandCoefficients (0), data->getCoefficients (0));
    }));

    // A block rendered after a change publishes the new curve.
    const auto before = graph->getBandCoefficients (0);
    // The sample rate and block size have to be known before a block is rendered. The buffer is
    // silent because only the coefficients matter here, not the sound.
    filter->prepareToPlay (44100.0, 512);
    filter->setAttribute (PolyFilterEffect::Frequency, 500.0f, dispatch::dontDispatch);
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    filter->renderNextBlock (block, 0, 512);

    // Both halves are needed: right after the change graph and module might still agree on the old
    // curve, and a curve that merely differs from the old one need not be the module's.
    ASSERT_TRUE (runMessageLoopUntil ("the graph to show the new curve", [&]
    {
        return ! sameCoefficients (graph->getBandCoefficients (0), before)
            && sameCoefficients (graph->getBandCoefficients (0), data->getCoefficients (0));
    }));

    // Set without a dispatch, so no message announces it and the graph has to find the new state
    // by itself, in both directions.
    filter->setBypassed (true, dispatch::dontDispatch);
    EXPECT_TRUE (runMessageLoopUntil ("the graph to look bypassed", [&] { return graph->isBypassed(); }));
    filter->setBypassed (false, dispatch::dontDispatch);
    EXPECT_TRUE (runMessageLoopUntil ("the graph to look active again", [&] { return ! graph->isBypassed(); }));
}

TEST_F (FilterGraphPanelTest, FollowsTheEqualisersBands)
{
    // The gain is a linear factor, hence the conversion: 6 dB is about 2.0 and -6 dB about 0.5.
    // These two bands exist before the panel connects, so they are expected at once, without a
    // wait.
    stats->addFilterBand (-1, 200.0, juce::Decibels::decibelsToGain (6.0));
    stats->addFilterBand (-1, 2000.0, juce::Decibels::decibelsToGain (-6.0));

    FilterGraph::Panel panel (&mc, nullptr);
    panel.setSize (300, 150);
    panel.fromDynamicObject (connection ("EQ", -1));

    auto* graph = panel.getGraph();
    ASSERT_NE (graph, nullptr);
    ASSERT_EQ (graph->getNumBands(), 2);
    EXPECT_TRUE (sameCoefficients (graph->getBandCoefficients (1), stats->getCoefficients (1)));

    stats->addFilterBand (-1, 8000.0, juce::Decibels::decibelsToGain (3.0));
    ASSERT_TRUE (runMessageLoopUntil ("the third band", [&] { return graph->getNumBands() == 3; }));
    EXPECT_TRUE (sameCoefficients (graph->getBandCoefficients (2), stats->getCoefficients (2)));

    // The equaliser keeps the parameters of all bands in one list of attributes; the statistics
    // turn a band and a parameter into the index in that list.
    const int enabled = stats->getAttributeIndex (0, ProcessorFilterStatistics::EnabledParameter);
    eq->setAttribute (enabled, 0.0f, dispatch::dispatchAsync);
    EXPECT_TRUE (runMessageLoopUntil ("the first band to be off", [&] { return ! graph->isBandEnabled (0); }));

    // A copy, not a reference, so it keeps the old curve while the graph moves on.
    const auto before = graph->getBandCoefficients (1);
    const int gain = stats->getAttributeIndex (1, ProcessorFilterStatistics::GainParameter);
    eq->setAttribute (gain, 12.0f, dispatch::dispatchAsync);
    EXPECT_TRUE (runMessageLoopUntil ("the second band's new curve", [&]
    {
        return ! sameCoefficients (graph->getBandCoefficients (1), before)
            && sameCoefficients (graph->getBandCoefficients (1), stats->getCoefficients (1));
    }));

    stats->removeFilterBand (0);
    EXPECT_TRUE (runMessageLoopUntil ("two bands again", [&] { return graph->getNumBands() == 2; }));
}

TEST_F (FilterGraphPanelTest, KeepsItsSettingsInTheLayout)
{
    struct Case { const char* pathType; int stroked; bool minimal; };

    for (const auto& tc : { Case { "FillMinimal", FilterGraph::FilledPath, true },
                            Case { "StrokeFullWidth", FilterGraph::StrokedPath, false },
                            Case { "StrokeMinimal", FilterGraph::StrokedPath, true },
                            Case { "nonsense", FilterGraph::FilledPath, false } })
    {
        FilterGraph::Panel panel (&mc, nullptr);
        panel.fromDynamicObject (layout ("EQ", { { "GainRange", 30.0 }, { "ShowLines", true }, { "PathMargin", 5.0 }, { "PathType", tc.pathType } }));

        auto* graph = panel.getGraph();
        ASSERT_NE (graph, nullptr);
        EXPECT_EQ (graph->pathType, tc.stroked) << tc.pathType;
        EXPECT_EQ (graph->minimalPath, tc.minimal) << tc.pathType;
        EXPECT_FLOAT_EQ (graph->gainRange, 24.0f) << "the range less 6 dB";
        // Nine lines fit one every 6 dB from -24 to 24: 48 / 6 + 1 = 9. The default below fits as
        // well, with 36 / 6 + 1 = 7.
        EXPECT_EQ (graph->numGridLines, 9);
        EXPECT_TRUE (graph->showLines);
        EXPECT_FLOAT_EQ (graph->pathMargin, 5.0f);

        const auto saved = panel.toDynamicObject();
        // The saved range is the 30 that was loaded, not the graph's 24, so the 6 dB are added
        // back on saving and repeated loading does not shrink the range.
        EXPECT_EQ ((double) saved["GainRange"], 30.0);
        EXPECT_EQ ((bool) saved["ShowLines"], true);
        EXPECT_EQ ((double) saved["PathMargin"], 5.0);
        // For the unknown name the layout gets the name of the look the graph fell back to, not
        // the text that was loaded.
        EXPECT_EQ (saved["PathType"].toString(), FilterGraph::Panel::getPathType (*graph));
    }

    // The default range, 24, gives 18 dB with 7 lines; a new graph after a change of module
    // starts from the graph's own look.
    FilterGraph::Panel panel (&mc, nullptr);
    panel.fromDynamicObject (layout ("EQ", {}));
    auto* restored = panel.getGraph();
    ASSERT_NE (restored, nullptr);
    EXPECT_FLOAT_EQ (restored->gainRange, 18.0f);
    EXPECT_EQ (restored->numGridLines, 7);
    EXPECT_EQ (FilterGraph::Panel::getPathType (*restored), "StrokeFullWidth");

    panel.setContentWithUndo (filter, -1);
    // Asked for again because the change of module replaced the graph; the pointer in restored
    // must not be used from here on.
    auto* fresh = panel.getGraph();
    ASSERT_NE (fresh, nullptr);
    EXPECT_EQ (FilterGraph::Panel::getPathType (*fresh), "FillMinimal");
    EXPECT_FLOAT_EQ (fresh->pathMargin, 0.0f);
    EXPECT_FALSE (fresh->showLines);

    // Without a module the panel writes no settings.
    FilterGraph::Panel empty (&mc, nullptr);
    EXPECT_FALSE (empty.toDynamicObject().hasProperty ("GainRange"));
}

TEST_F (FilterGraphPanelTest, LooksAsBefore)
{
    // Comes before the bands are added, so that their curves are worked out for this sample rate.
    eq->prepareToPlay (44100.0, 512);
    stats->addFilterBand (-1, 120.0, juce::Decibels::decibelsToGain (9.0));
    stats->addFilterBand (-1, 1500.0, juce::Decibels::decibelsToGain (-8.0));
    stats->addFilterBand (-1, 7000.0, juce::Decibels::decibelsToGain (5.0));

    FilterGraph::Panel panel (&mc, nullptr);
    // GainRange is left at its default, so the graph shows 18 dB either way and the three peaks of
    // 9, -8 and 5 dB fit inside.
    panel.fromDynamicObject (layout ("EQ", { { "ShowLines", true }, { "PathType", "FillFullWidth" } }));

    auto* graph = panel.getGraph();
    ASSERT_NE (graph, nullptr);
    // The graph is sized directly, as it is what gets compared. Changing this size, the bands or
    // the settings changes the picture.
    graph->setSize (320, 160);
    EXPECT_MATCHES_REFERENCE_IMAGES (*graph, "filter-display-three-eq-bands");
}

} // namespace kobu::test
