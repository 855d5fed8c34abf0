// The displays of the fx nodes: the reverb's eight nested rectangles after "Width", "Size"
// and "Damping", the phase delay's shifted sine, the sample-and-hold's held sine and the bit
// crusher's quantised ramp; and what the nodes show once the interface side has listed the
// family's editors.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/fx/Factory.h"
#include "nodegraph/fx/ui/bitcrush_editor.h"
#include "nodegraph/fx/ui/phase_delay_editor.h"
#include "nodegraph/fx/ui/reverb_editor.h"
#include "nodegraph/fx/ui/sampleandhold_editor.h"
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
                // Takes the smallest and largest coordinates, so the result does not depend on the
                // corner at which the path starts or on its direction.
                auto left = corners.front().x, right = left, top = corners.front().y, bottom = top;

                for (auto c : corners)
                {
                    left = juce::jmin (left, c.x);
                    right = juce::jmax (right, c.x);
                    top = juce::jmin (top, c.y);
                    bottom = juce::jmax (bottom, c.y);
                }

                rects.push_back (juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom));
                // Without this the next rectangle would also span the corners of this one.
                corners.clear();
            }

            // A new sub-path drops the points of one that was not closed, which is how the two
            // lone corner points yield no rectangle. It also replaces the list that the push above
            // has just extended, so the start point is held once.
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                corners.assign (1, { it.x1, it.y1 });
        }

        return rects;
    }
} // namespace

// Rebuilds the path for three settings and compares each rectangle with the formula; the last
// setting and the editor without a source cover the case where all rectangles collapse to a point.
TEST (ReverbEditor, DrawsEightNestedRectanglesThatFollowWidthSizeAndDamping)
{
    editor_tests::TestParameterSource source;
    fx::reverb_editor editor (nullptr);
    // Being a child of the source is the only link between the two here, so it has to be made
    // before the path is rebuilt.
    source.addChildComponent (editor);

    // The fields stand in the order of the parameter indices: damping 0, width 1, size 2.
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
            // The scale of rectangle k. Number 0 is a point in each case. For k = 4, damping 0
            // gives 0.5 and damping 1 gives 0.5 squared, 0.25, so damping pulls the inner
            // rectangles towards the centre. With width 0.25 and size 0.5 that one is 2 * 0.25 *
            // 0.25 = 0.125 wide and 0.5 * 0.25 = 0.125 high.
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

namespace
{
    /** The y values of the curve of a path (its lineTo points after the sub-path start). */
    std::vector<float> curveOf (const juce::Path& p)
    {
        // Holds the start point too, so a curve of 100 values is one start and 99 lines. Each y is
        // turned over, since path coordinates grow downwards: 0.25 is read as 0.75.
        std::vector<float> ys;

        for (juce::Path::Iterator it (p); it.next();)
            if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
                ys.push_back (1.0f - it.y1);

        return ys;
    }

    // Makes a fresh source and editor for each call, so no value carries over. The values go to
    // parameters 0, 1 and so on in list order.
    template <class Editor>
    std::vector<float> curveWith (std::initializer_list<double> values)
    {
        editor_tests::TestParameterSource source;
        Editor editor (nullptr);
        source.addChildComponent (editor);

        int i = 0;

        for (auto v : values)
            source.values[i++] = v;

        juce::Path p;
        editor.rebuildPath (p);
        return curveOf (p);
    }

    // One cycle over 100 points; the remainder wraps shifted positions, so 150 reads the same
    // point as 50.
    float sineAt (int i)    { return (float) std::sin (juce::MathConstants<double>::twoPi * (i % 100) / 100.0); }
} // namespace

// The offset runs from 0 at 20 Hz to 49 at 20000 Hz, and the curve adds half a cycle of 50 points
// to it. That makes the shifts of 50 and 99 checked below.
TEST (FxEditors, ThePhaseDelayShiftsTheSineByHalfACycleAndMoreAsTheFrequencyRises)
{
    EXPECT_EQ (fx::phase_delay_editor::getOffset (20.0), 0);
    EXPECT_EQ (fx::phase_delay_editor::getOffset (20000.0), 49);
    // A frequency below 20 Hz gives 0 too, not a negative offset.
    EXPECT_EQ (fx::phase_delay_editor::getOffset (5.0), 0);

    for (const auto& c : { std::pair<double, int> { 20.0, 50 }, { 20000.0, 99 } })
    {
        const auto ys = curveWith<fx::phase_delay_editor> ({ c.first });
        ASSERT_EQ (ys.size(), 100u);

        for (int x = 0; x < 100; ++x)
            EXPECT_NEAR (ys[(size_t) x], sineAt (x + c.second), 1e-6f) << c.first << " Hz, " << x;
    }
}

TEST (FxEditors, TheSampleAndHoldHoldsEveryTenthOfItsCounter)
{
    // 9 is below ten, so the hold is 0 and each point passes through.
    const auto plain = curveWith<fx::sampleandhold_editor> ({ 9.0 });
    ASSERT_EQ (plain.size(), 100u);

    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR (plain[(size_t) i], sineAt (i), 1e-6f) << i;

    // Hold 2: two zeros, then one value in three held.
    const auto held = curveWith<fx::sampleandhold_editor> ({ 20.0 });
    EXPECT_EQ (held[0], 0.0f);
    EXPECT_EQ (held[1], 0.0f);

    // The integer division groups the points in threes: i = 2, 3 and 4 show the sine at 2, then 5,
    // 6 and 7 show it at 5.
    for (int i = 2; i < 100; ++i)
        EXPECT_NEAR (held[(size_t) i], sineAt (2 + ((i - 2) / 3) * 3), 1e-6f) << i;
}

TEST (FxEditors, TheBitCrusherQuantisesItsRampAsTheNodeDoes)
{
    // Depth 0: one step per unit.
    EXPECT_FLOAT_EQ (fx::bitcrush_editor::crush (-49.5f, 0.0, true), -49.0f);
    EXPECT_FLOAT_EQ (fx::bitcrush_editor::crush (-49.5f, 0.0, false), -49.5f);
    // Depth 5 gives 2^(5 / 2.5) = 4 steps per unit. 0.3 * 4 = 1.2 is cut to 1, which is 0.25, and
    // -0.3 goes to -0.25: with the flag set, both signs move towards zero.
    EXPECT_FLOAT_EQ (fx::bitcrush_editor::crush (0.3f, 5.0, true), 0.25f);
    EXPECT_FLOAT_EQ (fx::bitcrush_editor::crush (-0.3f, 5.0, true), -0.25f);
    EXPECT_EQ (fx::bitcrush_editor::crush (0.1f, 0.0, true), 0.0f);

    const auto ys = curveWith<fx::bitcrush_editor> ({ 10.0, 1.0 });
    ASSERT_EQ (ys.size(), 100u);
    // Steps per unit: 2^(10 / 2.5) = 16.
    const auto d = std::pow (2.0, 10.0 / 2.5);

    for (int i = 0; i < 100; ++i)
    {
        // The ramp runs from -50 to -49.01, so each input is negative and ceil() is the rounding
        // towards zero. For i = 1, -49.99 * 16 = -799.84 becomes -799, which is -49.9375.
        const double x = -50.0 + i / 100.0;
        // The tolerance is wider than for the sines because neighbouring floats near 50 already
        // lie about 4e-6 apart.
        EXPECT_NEAR (ys[(size_t) i], std::ceil (x * d) / d, 1e-4) << i;
    }
}

TEST (FxEditors, EachNodeShowsItsDisplay)
{
    NodePropertyRegistry::ScopedReference registry;
    // Lists the editors before the nodes are created and looked up.
    fx::Factory::installEditors();

    DspNetwork network (juce::ValueTree ("Network"), nullptr);
    // Shares the one map of the process, so the creators listed above are found through it.
    juce::SharedResourcePointer<ExtraComponentCreatorMap> editors;

    // A plain function pointer is enough, as the lambdas capture nothing. Each one tests the
    // dynamic type, since three of the four displays have the same size.
    struct Case { const char* path; juce::Rectangle<int> bounds; bool (*isRight) (juce::Component*); };

    const Case cases[] = {
        { "fx.reverb", { 0, 0, 256, 100 }, [] (juce::Component* c) { return dynamic_cast<fx::reverb_editor*> (c) != nullptr; } },
        { "fx.phase_delay", { 0, 0, 128, 100 }, [] (juce::Component* c) { return dynamic_cast<fx::phase_delay_editor*> (c) != nullptr; } },
        { "fx.sampleandhold", { 0, 0, 128, 100 }, [] (juce::Component* c) { return dynamic_cast<fx::sampleandhold_editor*> (c) != nullptr; } },
        { "fx.bitcrush", { 0, 0, 128, 100 }, [] (juce::Component* c) { return dynamic_cast<fx::bitcrush_editor*> (c) != nullptr; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        // The ID is the part after the dot, "reverb" for "fx.reverb".
        auto* node = network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", juce::String (c.path).fromFirstOccurrenceOf (".", false, false) },
                                                                                    { "FactoryPath", c.path } }));
        ASSERT_NE (node, nullptr);

        auto creator = editors->getCreator (node->getValueTree());
        ASSERT_TRUE ((bool) creator);

        // The caller owns what the creator returns. Object and updater are null, so a display has
        // to be constructible without a node behind it.
        std::unique_ptr<juce::Component> editor (creator (nullptr, nullptr));
        EXPECT_TRUE (c.isRight (editor.get()));
        // No parent has laid the editor out, so these bounds are the ones it gives itself.
        EXPECT_EQ (editor->getBounds(), c.bounds);
    }
}

} // namespace vantra::fx_tests
