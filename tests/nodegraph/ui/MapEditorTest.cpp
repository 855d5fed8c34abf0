// The map node's display: its lines follow the four parameters in their ranges, it is what a
// "math.map" node shows once the interface side has listed its editors.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/math/Factory.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/map_editor.h"
#include "TestParameterSource.h"

#include "support/PathLines.h"

#include <gtest/gtest.h>

namespace vantra::math_tests
{

namespace mapeditortest
{
    /** The node's component, with the map's default parameters. */
    struct Source : public editor_tests::TestParameterSource
    {
        Source()
        {
            values[1] = 1.0;
            values[3] = 1.0;
        }
    };

    /** The lines of a path (after its two corner points, which draw none). */
    std::vector<juce::Line<float>> linesOf (const juce::Path& p)   { return kobu::test::getLinesOf (p); }
} // namespace mapeditortest

using namespace mapeditortest;

TEST (MapEditor, DrawsTheRangesAsLinesBetweenTheAxes)
{
    Source source;
    math::map_editor editor (nullptr);
    source.addChildComponent (editor);

    juce::Path value;
    editor.rebuildPath (value);
    auto lines = linesOf (value);
    ASSERT_EQ (lines.size(), 2u);

    // Defaults: the starts along the bottom, the ends along the top.
    EXPECT_EQ (lines[0].getStart(), juce::Point<float> (0.0f, 1.0f));
    EXPECT_EQ (lines[0].getEnd(), juce::Point<float> (1.0f, 1.0f));
    EXPECT_EQ (lines[1].getStart(), juce::Point<float> (0.0f, 0.0f));
    EXPECT_EQ (lines[1].getEnd(), juce::Point<float> (1.0f, 0.0f));

    auto dashed = linesOf (editor.dashedPath);
    ASSERT_EQ (dashed.size(), 1u);
    EXPECT_EQ (dashed[0].getStart().y, 0.5f);
    EXPECT_EQ (dashed[0].getEnd().y, 0.5f);

    source.values[0] = 0.25;
    source.values[1] = 0.75;
    source.values[2] = 1.0;
    source.values[3] = 0.0;
    editor.dashedPath.clear();
    juce::Path changed;
    editor.rebuildPath (changed);
    lines = linesOf (changed);
    EXPECT_EQ (lines[0].getStart().y, 0.75f);
    EXPECT_EQ (lines[0].getEnd().y, 0.0f);
    EXPECT_EQ (lines[1].getStart().y, 0.25f);
    EXPECT_EQ (lines[1].getEnd().y, 1.0f);
}

TEST (MapEditor, IsTheEditorOfMapNodes)
{
    NodePropertyRegistry::ScopedReference registry;
    math::Factory::installEditors();

    DspNetwork network (juce::ValueTree ("Network"), nullptr);
    auto* node = network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "m" }, { "FactoryPath", "math.map" } }));
    ASSERT_NE (node, nullptr);

    juce::SharedResourcePointer<ExtraComponentCreatorMap> editors;
    auto creator = editors->getCreator (node->getValueTree());
    ASSERT_TRUE ((bool) creator);

    std::unique_ptr<juce::Component> c (creator (nullptr, nullptr));
    ASSERT_NE (dynamic_cast<math::map_editor*> (c.get()), nullptr);
    EXPECT_EQ (c->getWidth(), 256);
    EXPECT_EQ (c->getHeight(), 100);
}

} // namespace vantra::math_tests
