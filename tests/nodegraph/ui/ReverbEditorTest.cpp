// The reverb node's display: eight nested rectangles that follow "Width", "Size" and
// "Damping", and what an "fx.reverb" node shows once the interface side has listed its
// editors.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/fx/Factory.h"
#include "nodegraph/fx/ui/reverb_editor.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/network/DspNetwork.h"
#include "TestParameterSource.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantra::fx_tests
{

namespace
{
    /** The rectangles of a path after its two corner points, as (width, height) around the centre. */
    std::vector<juce::Rectangle<float>> rectanglesOf (const juce::Path& p)
    {
        std::vector<juce::Rectangle<float>> rects;
        std::vector<juce::Point<float>> corners;

        for (juce::Path::Iterator it (p); it.next();)
        {
            if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
                corners.push_back ({ it.x1, it.y1 });

            if (it.elementType == juce::Path::Iterator::closePath && ! corners.empty())
            {
                auto left = corners.front().x, right = left, top = corners.front().y, bottom = top;

                for (auto c : corners)
                {
                    left = juce::jmin (left, c.x);
                    right = juce::jmax (right, c.x);
                    top = juce::jmin (top, c.y);
                    bottom = juce::jmax (bottom, c.y);
                }

                rects.push_back (juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom));
                corners.clear();
            }

            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                corners.assign (1, { it.x1, it.y1 });
        }

        return rects;
    }
} // namespace

TEST (ReverbEditor, DrawsEightNestedRectanglesThatFollowWidthSizeAndDamping)
{
    editor_tests::TestParameterSource source;
    fx::reverb_editor editor (nullptr);
    source.addChildComponent (editor);

    struct Case { double damping, width, size; };

    for (const auto c : { Case { 0.0, 0.5, 1.0 }, Case { 1.0, 0.25, 0.5 }, Case { 0.5, 0.0, 0.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.damping << ", " << c.width << ", " << c.size);
        source.values[0] = c.damping;
        source.values[1] = c.width;
        source.values[2] = c.size;

        juce::Path p;
        editor.rebuildPath (p);
        EXPECT_EQ (p.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f)) << "the unit square, also for empty rectangles";

        const auto rects = rectanglesOf (p);
        ASSERT_EQ (rects.size(), 8u);

        for (int k = 0; k < 8; ++k)
        {
            const auto s = std::pow (k / 8.0, c.damping + 1.0);
            EXPECT_NEAR (rects[(size_t) k].getWidth(), 2.0 * c.width * s, 1e-6) << k;
            EXPECT_NEAR (rects[(size_t) k].getHeight(), c.size * s, 1e-6) << k;
            EXPECT_NEAR (rects[(size_t) k].getCentreX(), 0.5, 1e-6) << k;
            EXPECT_NEAR (rects[(size_t) k].getCentreY(), 0.5, 1e-6) << k;
        }
    }

    // Without a parameter source every value is 0: only degenerate rectangles.
    fx::reverb_editor alone (nullptr);
    juce::Path p;
    alone.rebuildPath (p);
    EXPECT_EQ (p.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f));
}

TEST (ReverbEditor, IsTheEditorOfReverbNodes)
{
    NodePropertyRegistry::ScopedReference registry;
    fx::Factory::installEditors();

    DspNetwork network (juce::ValueTree ("Network"), nullptr);
    auto* node = network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "r" }, { "FactoryPath", "fx.reverb" } }));
    ASSERT_NE (node, nullptr);

    juce::SharedResourcePointer<ExtraComponentCreatorMap> editors;
    auto creator = editors->getCreator (node->getValueTree());
    ASSERT_TRUE ((bool) creator);

    std::unique_ptr<juce::Component> c (creator (nullptr, nullptr));
    ASSERT_NE (dynamic_cast<fx::reverb_editor*> (c.get()), nullptr);
    EXPECT_EQ (c->getBounds(), juce::Rectangle<int> (0, 0, 256, 100));
}

} // namespace vantra::fx_tests
