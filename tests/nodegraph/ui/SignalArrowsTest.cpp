// The arrows drawn along the cables between nodes, and the grey placeholder of a node.

#include "NodeBoxTestNodes.h"

#include "nodegraph/ui/DeactivatedComponent.h"
#include "nodegraph/ui/SignalArrows.h"
#include "support/ComponentImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra
{

using namespace boxtest;

namespace
{
    /** The points of each sub-path of the path. */
    using Points = std::vector<juce::Point<float>>;

    std::vector<Points> subPathsOf (const juce::Path& p)
    {
        std::vector<Points> result;

        for (juce::Path::Iterator it (p); it.next();)
        {
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                result.push_back ({ juce::Point<float> (it.x1, it.y1) });
            else if (it.elementType == juce::Path::Iterator::lineTo && ! result.empty())
                result.back().push_back (juce::Point<float> (it.x1, it.y1));
        }

        return result;
    }

    std::vector<Points> arrows (juce::Point<float> a, juce::Point<float> b, float phase = 0.0f, float thickness = 4.0f)
    {
        juce::Path p;
        SignalArrows::addToPath (p, a, b, phase, thickness);
        return subPathsOf (p);
    }
} // namespace

TEST (SignalArrows, OneArrowPer12PixelsAndAtLeastOne)
{
    EXPECT_EQ (arrows ({ 0, 0 }, { 100, 0 }).size(), 8u);
    EXPECT_EQ (arrows ({ 0, 0 }, { 10, 0 }).size(), 1u);
    EXPECT_EQ (arrows ({ 5, 5 }, { 5, 5 }).size(), 1u);
    EXPECT_EQ (arrows ({ 0, 0 }, { 0, 60 }).size(), 5u);
    EXPECT_TRUE (arrows ({ 0, 0 }, { 100, 0 }, 0.0f, 0.0f).empty()) << "no arrows without thickness";

    const auto empty = arrows ({ 5, 5 }, { 5, 5 });
    ASSERT_EQ (empty.size(), 1u);
    EXPECT_EQ (empty[0], Points { juce::Point<float> (5, 5) }) << "an empty sub-path at the start point";
}

TEST (SignalArrows, EachArrowIsATrianglePointingAlongTheLine)
{
    // Thickness 4: d = 3. With phase 0 the first arrow's base lies d before the start, its tip d after.
    const auto a = arrows ({ 10, 20 }, { 110, 20 });
    ASSERT_EQ (a.size(), 8u);
    using P = juce::Point<float>;
    EXPECT_EQ (a[0], (Points { P (7, 23), P (7, 17), P (13, 20) }));

    // Arrow k sits at k * length / count: the second at 12.5.
    EXPECT_EQ (a[1][2], juce::Point<float> (10.0f + 12.5f + 3.0f, 20.0f));

    // A vertical line: the sides lie left and right of it.
    const auto v = arrows ({ 0, 0 }, { 0, 100 });
    ASSERT_EQ (v.size(), 8u);
    ASSERT_EQ (v[0].size(), 3u);
    EXPECT_EQ (v[0][0].y, -3.0f);
    EXPECT_EQ (std::abs (v[0][0].x), 3.0f);
    EXPECT_EQ (v[0][1].x, -v[0][0].x);

    // The phase moves the arrows by 20 pixels per unit, wrapping at the end; a tip within d
    // of the end point stops there.
    const auto moved = arrows ({ 0, 0 }, { 100, 0 }, 4.9f);
    ASSERT_EQ (moved.size(), 8u);
    EXPECT_NEAR (moved[0][2].x, 100.0f, 1.0e-3f) << "at 98: the tip stops at the end point";
    EXPECT_NEAR (moved[1][2].x, std::fmod (12.5f + 98.0f, 100.0f) + 3.0f, 1.0e-3f) << "wrapped";
}

TEST (DeactivatedComponent, PaintsAGreyAreaWithALighterFrame)
{
    ChainNetwork net;
    auto node = net.makeNode ("w", 0, { 100, 40 });
    DeactivatedComponent c (node.get());
    c.setSize (100, 40);

    EXPECT_TRUE (c.isOpaque());
    EXPECT_EQ (c.getExtraComponent(), nullptr) << "no editor";
    EXPECT_EQ (c.getNode(), node.get());

    const auto image = kobu::test::paintIntoImage (c);
    EXPECT_EQ (image.getPixelAt (50, 20).getARGB(), 0xff555555u);

    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (99, 39), juce::Point<int> (50, 0), juce::Point<int> (0, 20) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), 0xff888888u) << p.toString();

    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0xff555555u);
}

} // namespace vantra
