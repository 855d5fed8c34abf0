// Shadows: the stored text read back, lists interpolated, and the blurred layers a renderer
// paints around and inside a shape, with its cache of masks.

#include "CssTestHelpers.h"
#include "ui/css/ShadowParser.h"
#include "ui/css/ShadowRenderer.h"
#include "ui/css/StackBlur.h"

namespace kobu::simple_css::test
{

namespace shadowTests
{
    // Follows a shadow from its declaration to its pixels: a sheet turns the stored text into
    // layers, ShadowParser writes, reads and interpolates them, and ShadowRenderer paints them.
    // The paint tests give the renderer its layers with setShadows, draw around a small box such
    // as this one, then probe the alpha at chosen points. The last tests count the masks a
    // renderer makes and blur a single pixel.
    juce::Path box (float x, float y, float w, float h)
    {
        juce::Path p;
        p.addRectangle (x, y, w, h);
        return p;
    }

    // The image starts out transparent and the shape itself is not filled, so any alpha found
    // later comes from the shadow. The renderer is passed by reference, which lets its masks
    // survive from one call to the next.
    juce::Image paintShadow (ShadowRenderer& r, const juce::Path& shape, int w = 100, int h = 100)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        r.render (g, shape);
        return image;
    }

    int alphaAt (const juce::Image& i, int x, int y)   { return i.getPixelAt (x, y).getAlpha(); }
} // namespace shadowTests

TEST (CssShadow, DeclarationsGiveLayersOfEachKind)
{
    const juce::Rectangle<float> area (0, 0, 200, 100);

    // Each call builds a fresh sheet from the text. The flag picks the kind of layer wanted, so
    // one declaration can give a layer for one value and none for the other.
    auto layers = [area] (const char* css, bool inset)
    {
        return buildFirstSheet (css)->getShadow (area, { "box-shadow", PseudoState (0) }, inset);
    };

    EXPECT_TRUE (layers ("p { box-shadow: none; }", false).empty());
    EXPECT_TRUE (layers ("p { box-shadow: none; }", true).empty());
    EXPECT_TRUE (layers ("p { color: red; }", false).empty());

    const auto inset = layers ("p { box-shadow: 2px 2px 4px red inset; }", true);
    // ASSERT rather than EXPECT, because the next lines index the vector and must not run when it
    // is empty.
    ASSERT_EQ (inset.size(), 1u);
    EXPECT_TRUE (inset[0].inner);
    EXPECT_EQ (inset[0].colour.getARGB(), 0xffff0000);
    EXPECT_EQ (inset[0].radius, 4);
    EXPECT_TRUE (layers ("p { box-shadow: 2px 2px 4px red inset; }", false).empty());

    const auto two = layers ("p { box-shadow: 3px 5px black; }", false);
    ASSERT_EQ (two.size(), 1u);
    EXPECT_EQ (two[0].offset, juce::Point<int> (3, 5));
    EXPECT_EQ (two[0].radius, 0);
    EXPECT_EQ (two[0].spread, 0);

    // The percentage is taken from the height of the area: 50% of 100 is 50, where the width of
    // 200 would have given 100.
    const auto percent = layers ("p { box-shadow: 0 0 50% black; }", false);
    ASSERT_EQ (percent.size(), 1u);
    EXPECT_EQ (percent[0].radius, 50);
}

TEST (CssShadow, VariablesInADeclarationAreReadAtPaintTime)
{
    // Eight digits read alpha first, so #FF0000FF is an opaque blue and not a red.
    const auto sheet = buildFirstSheet ("p { --c: #FF0000FF; box-shadow: 2px 2px var(--c); }");
    const auto layers = sheet->getShadow ({ 0, 0, 10, 10 }, { "box-shadow", PseudoState (0) }, false);
    ASSERT_EQ (layers.size(), 1u);
    EXPECT_EQ (layers[0].colour.getARGB(), 0xff0000ff);

    const auto unset = buildFirstSheet ("p { box-shadow: 2px 2px var(--c); }")
                           ->getShadow ({ 0, 0, 10, 10 }, { "box-shadow", PseudoState (0) }, false);
    // A variable that is not set still leaves its layer in place, with a fully transparent colour.
    ASSERT_EQ (unset.size(), 1u);
    EXPECT_EQ (unset[0].colour.getAlpha(), 0);
}

TEST (CssShadow, StoredTextRoundTripsAndListsOfDifferentLengthGiveNoLayers)
{
    // Between them the two layers set every number, a negative offset included, so a field lost or
    // swapped in the stored text breaks the comparison below.
    ShadowParameters red;
    red.colour = juce::Colours::red;
    red.radius = 2;
    red.offset = { 1, -3 };

    ShadowParameters blue;
    blue.colour = juce::Colours::blue;
    blue.radius = 6;
    blue.spread = 2;

    const std::vector<ShadowParameters> list { red, blue };
    EXPECT_EQ (ShadowParser::toShadowParameters (ShadowParser::fromString ({}, ShadowParser::shadowParametersToString (list)), false),
               list);

    // Halfway from radius 2 to radius 6 is 2 + 4 * 0.5 = 4.
    const auto mid = ShadowParser::interpolateShadows ({ red }, { blue }, 0.5f);
    ASSERT_EQ (mid.size(), 1u);
    EXPECT_EQ (mid[0].radius, 4);
    EXPECT_EQ (mid[0].colour, juce::Colours::red.interpolatedWith (juce::Colours::blue, 0.5f));

    // Lists of different length, or a list and none, give no layers while they run.
    EXPECT_TRUE (ShadowParser::interpolateShadows ({ red }, { red, blue }, 0.5f).empty());
    EXPECT_TRUE (ShadowParser::interpolateShadows ({}, { blue }, 0.0f).empty());
    EXPECT_TRUE (ShadowParser::interpolateShadows ({ blue }, {}, 1.0f).empty());
}

TEST (CssShadow, DropShadowLiesOutsideTheShapeMovedBySpreadAndOffset)
{
    ShadowRenderer r (false);
    ShadowParameters p;
    p.colour = juce::Colours::black;
    // Without blur the edges are hard, so the probes can expect exactly 0 or 255.
    p.radius = 0;
    p.spread = 5;
    p.offset = { 10, 0 };
    r.setShadows ({ p });

    // The box covers 30 to 70 on both axes. Spread 5 grows it to 25 to 75, and the offset moves it
    // along x to 35 to 85. So x = 80 is covered and x = 88 is not, while y = 27 is covered and y =
    // 20 is not.
    const auto image = shadowTests::paintShadow (r, shadowTests::box (30, 30, 40, 40));

    EXPECT_EQ (shadowTests::alphaAt (image, 50, 50), 0);     // inside the shape: cut away
    EXPECT_EQ (shadowTests::alphaAt (image, 80, 50), 255);   // right of the shape: offset 10 + spread 5
    EXPECT_EQ (shadowTests::alphaAt (image, 88, 50), 0);
    EXPECT_EQ (shadowTests::alphaAt (image, 50, 27), 255);   // spread above the shape
    EXPECT_EQ (shadowTests::alphaAt (image, 50, 20), 0);
    EXPECT_EQ (shadowTests::alphaAt (image, 20, 50), 0);     // the offset moved it off the left side
}

TEST (CssShadow, BlurFadesTheEdgeAndInsetShadowsStayInside)
{
    ShadowRenderer drop (false);
    // No colour is set here or for the inset layer below, where an alpha of 255 is expected, so
    // the default colour has to be opaque.
    ShadowParameters p;
    p.radius = 8;
    drop.setShadows ({ p });
    const auto blurred = shadowTests::paintShadow (drop, shadowTests::box (30, 30, 40, 40));
    // The top edge is at y = 30. The probes sit 2 and 6 pixels above it, both within the radius of
    // 8, and the one at y = 5 is far out of reach.
    const auto nearEdge = shadowTests::alphaAt (blurred, 50, 28);
    const auto further = shadowTests::alphaAt (blurred, 50, 24);
    EXPECT_GT (nearEdge, further);
    EXPECT_GT (further, 0);
    EXPECT_EQ (shadowTests::alphaAt (blurred, 50, 5), 0);

    ShadowRenderer inset (true);
    ShadowParameters q;
    q.inner = true;
    // An inset spread narrows the opening: the shadow fills a ring from x = 30 to 34, so 31 is
    // covered, the middle stays clear, and 25 lies outside the shape.
    q.spread = 4;
    inset.setShadows ({ q });
    const auto inner = shadowTests::paintShadow (inset, shadowTests::box (30, 30, 40, 40));
    EXPECT_EQ (shadowTests::alphaAt (inner, 31, 50), 255);
    EXPECT_EQ (shadowTests::alphaAt (inner, 50, 50), 0);
    EXPECT_EQ (shadowTests::alphaAt (inner, 25, 50), 0);
}

TEST (CssShadow, MasksAreReusedWhileTheGeometryStays)
{
    ShadowRenderer r (false);
    ShadowParameters p;
    p.radius = 6;
    r.setShadows ({ p });

    shadowTests::paintShadow (r, shadowTests::box (30, 30, 40, 40));
    const auto first = r.getNumMasksMade();
    EXPECT_EQ (first, 1);

    // This is a new path with the same coordinates, so a mask has to be found by its geometry and
    // not by the path object.
    shadowTests::paintShadow (r, shadowTests::box (30, 30, 40, 40));
    EXPECT_EQ (r.getNumMasksMade(), first);

    p.colour = juce::Colours::red;   // a new colour needs no new mask
    // Setting the layers again must not throw away the masks already made.
    r.setShadows ({ p });
    shadowTests::paintShadow (r, shadowTests::box (30, 30, 40, 40));
    EXPECT_EQ (r.getNumMasksMade(), first);

    // One pixel more in width is a different shape and costs exactly one more mask.
    shadowTests::paintShadow (r, shadowTests::box (30, 30, 41, 40));
    EXPECT_EQ (r.getNumMasksMade(), first + 1);
}

TEST (CssShadow, StackBlurKeepsTheTotalOfAnInnerSpot)
{
    juce::Image image (juce::Image::SingleChannel, 41, 41, true);
    // In a single-channel image white is stored as its alpha, 255, so the whole image starts with
    // that total.
    image.setPixelAt (20, 20, juce::Colours::white);
    StackBlur::apply (image, 4);

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int total = 0;

    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            total += *data.getPixelPointer (x, y);

    // 255 spread over (2r + 1)^2 weights: the rounding loses at most a little.
    EXPECT_NEAR (total, 255, 60);
    // Ten rows away from the spot is beyond a radius of 4, so nothing may arrive there.
    EXPECT_EQ (*data.getPixelPointer (20, 30), 0);
    EXPECT_GT (*data.getPixelPointer (20, 20), *data.getPixelPointer (20, 23));
}

} // namespace kobu::simple_css::test
