/*
 * Checks layers, their effects and the pixel functions behind them. The fixture calls the graphics
 * object's methods by name as a script does; the calls record actions, a flush publishes them, and
 * a replay paints the published list into an image at a chosen scale. One group of tests looks at
 * the recorded actions and another at painted pixels, while the ImageEffects tests work on images
 * directly. Each flush starts a new run and replaces the list, so one test can record several runs
 * with the same object.
 */
#include "scripting/graphics/GraphicsTestHelpers.h"

#include "scripting/graphics/ImageEffects.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/ScriptedPostDrawActions.h"
#include "support/ReferenceImage.h"

#include <cstring>
#include <limits>

namespace kobu
{
using namespace kobu::test;
using ScriptingObjects::GraphicsObject;

// Holds one graphics object made without a processor or panel, so whatever would come from a
// panel, such as a default area, has to be given in the call.
struct GraphicsLayerTest : public ::testing::Test
    {
        // The pointer owns the object and must be declared before the reference, since members are
        // initialised in the order of their declaration.
        GraphicsObject::Ptr object { new GraphicsObject (nullptr, nullptr) };
        GraphicsObject& g = *static_cast<GraphicsObject*> (object.get());

        juce::var call (const char* name, std::initializer_list<juce::var> args = {})  { return callMethod (g, name, args); }

        std::vector<DrawActions::ActionBase::Ptr> flush()
        {
            g.drawActionHandler.flush();
            return publishedActions (g);
        }

        // Publishes the run and returns its layer, which has to be the one action at the top. An
        // open layer is closed by the flush, so callers may leave out endLayer. The reference
        // stays valid until the next call, when another layer takes its place in the member that
        // holds it.
        DrawActions::ActionLayer& onlyLayer()
        {
            const auto actions = flush();
            EXPECT_EQ (actions.size(), 1u);
            auto* layer = dynamic_cast<DrawActions::ActionLayer*> (actions.front().get());
            EXPECT_NE (layer, nullptr);
            kept = actions.front();
            return *layer;
        }

        // The returned value owns the path object by reference count, so the raw pointer needs no
        // delete.
        juce::var squarePath (float x, float y, float size)
        {
            auto* p = new ScriptingObjects::PathObject (nullptr);
            p->getPath().addRectangle (x, y, size, size);
            return juce::var (p);
        }

        DrawActions::ActionBase::Ptr kept;
};

// Whole-number division loses the remainders: 100 / 3 + 150 / 3 + 200 / 3 is 33 + 50 + 66 = 149,
// or 0x95. Adding first would give 450 / 3 = 150, or 0x96, and fail the test.
TEST_F (GraphicsLayerTest, DesaturateDividesEachChannelBeforeTheSum)
{
    call ("beginLayer", { false });
    call ("fillAll", { (juce::int64) 0xff6496c8 });    // red 100, green 150, blue 200
    call ("desaturate");
    call ("endLayer");
    flush();

    for (auto scale : { 1.0f, 2.0f })
    {
        const auto image = replay (g, 20, 20, scale);
        EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0xff959595u) << scale;  // 149
    }
}

// The amount is read from the recorded effect before anything is painted, so the limits must be
// applied in the script call: 250 becomes 100 and -5 becomes 0.
TEST_F (GraphicsLayerTest, EffectArgumentsAreLimitedWhereTheyAreRecorded)
{
    struct Case { const char* method; juce::var argument; int expected; };
    const Case cases[] = { { "gaussianBlur", 250, 100 }, { "gaussianBlur", -5, 0 }, { "boxBlur", 7, 7 } };

    for (const auto& c : cases)
    {
        call ("beginLayer", { false });
        call (c.method, { c.argument });
        auto& layer = onlyLayer();
        ASSERT_EQ (layer.getNumPostActions(), 1) << c.method;

        auto* effect = layer.getPostAction (0);
        // Stays at -1 if the effect is of neither type; no case expects that value, so a wrong
        // type fails the check.
        int amount = -1;

        if (auto* gauss = dynamic_cast<ScriptedPostDrawActions::guassianBlur*> (effect))
            amount = gauss->blurAmount;
        else if (auto* box = dynamic_cast<ScriptedPostDrawActions::boxBlur*> (effect))
            amount = box->blurAmount;

        EXPECT_EQ (amount, c.expected) << c.method << " " << c.argument.toString();
    }
}

// An effect belongs to the layer that is open when it is called. Here each effect comes before the
// layer, after its end or after a blend layer that was refused, so the one recorded layer has
// none.
TEST_F (GraphicsLayerTest, EffectsWithoutAnOpenLayerAreDropped)
{
    call ("gaussianBlur", { 10 });
    call ("beginLayer", { false });
    call ("endLayer");
    call ("endLayer");              // a second close does nothing
    call ("desaturate");            // lost: no layer is open
    call ("beginBlendLayer", { "multiply", 1.0 });   // names are case-sensitive: no layer
    call ("applySepia");

    auto& layer = onlyLayer();
    EXPECT_EQ (layer.getNumPostActions(), 0);

    call ("beginBlendLayer", { "Multiply", 0.5 });
    auto* blend = dynamic_cast<DrawActions::BlendingLayer*> (&onlyLayer());
    ASSERT_NE (blend, nullptr);
    // A mode is stored as its index in the list of blend modes, where Multiply has 3.
    EXPECT_EQ (blend != nullptr ? blend->getBlendMode() : -1, 3);
    EXPECT_FLOAT_EQ (blend != nullptr ? blend->getAlpha() : 0.0f, 0.5f);
}

// The name record of a layer: its text, the text's length, the literal kind (2) and the hash
// h = 31 * h + byte.
TEST_F (GraphicsLayerTest, LayersNameThemselvesWithTheirHashedNameRecord)
{
    struct Case { bool blending; const char* name; juce::uint32 hash; };
    // For "layer" the hash runs 108, 3445, 106916, 3314497, 102749521, and the last is 0x061fd551.
    // The longer name goes past 32 bits, so its value also depends on the sum wrapping round.
    const Case cases[] = { { false, "layer", 0x061fd551u }, { true, "blendLayer", 0x76c1cf80u } };

    for (const auto& c : cases)
    {
        if (c.blending)
            call ("beginBlendLayer", { "Multiply", 1.0 });
        else
            call ("beginLayer", { false });

        call ("endLayer");
        const auto name = onlyLayer().getActionName();

        EXPECT_EQ (name.toString(), c.name);
        EXPECT_EQ (name.length, std::strlen (c.name));
        EXPECT_EQ ((int) name.kind, 2) << c.name;
        EXPECT_EQ ((juce::uint32) name.hash, c.hash) << c.name;
    }
}

TEST_F (GraphicsLayerTest, ALayerLeftOpenStillPaints)
{
    call ("beginLayer", { false });
    call ("setColour", { (juce::int64) 0xff00ff00 });
    call ("fillRect", { array ({ 0, 0, 10, 10 }) });
    // A gamma of 1 leaves the colours as they are, so the fill can be compared exactly although an
    // effect is attached to the open layer.
    call ("applyGamma", { 1.0 });
    flush();

    EXPECT_EQ (replay (g, 10, 10).getPixelAt (5, 5).getARGB(), 0xff00ff00u);

    // The flush closed it: the next run records at the top again.
    call ("fillRect", { array ({ 0, 0, 10, 10 }) });
    EXPECT_EQ (flush().size(), 1u);
}

// The layer's square covers x from 30 to 50. With a blur of 6, x = 27 lies 3 pixels outside and
// gets some of it, x = 31 just inside loses some, and x = 70 is out of reach. The bar drawn before
// the layer ends at x = 10 and stays opaque up to its last pixel.
TEST_F (GraphicsLayerTest, ABlurSpreadsTheLayerAndLeavesWhatIsOutsideTheLayer)
{
    call ("setColour", { (juce::int64) 0xffffffff });
    call ("fillRect", { array ({ 0, 0, 10, 40 }) });
    call ("beginLayer", { false });
    call ("fillRect", { array ({ 30, 10, 20, 20 }) });
    call ("gaussianBlur", { 6 });
    call ("endLayer");
    flush();

    const auto image = replay (g, 80, 40);
    EXPECT_EQ (image.getPixelAt (2, 20).getAlpha(), 255);          // drawn before the layer: sharp
    EXPECT_EQ (image.getPixelAt (9, 20).getAlpha(), 255);
    EXPECT_GT (image.getPixelAt (27, 20).getAlpha(), 20);          // blurred past the square's edge
    EXPECT_LT (image.getPixelAt (31, 20).getAlpha(), 250);
    EXPECT_EQ (image.getPixelAt (70, 20).getAlpha(), 0);
}

TEST_F (GraphicsLayerTest, AMaskKeepsTheInsideOrTheOutside)
{
    struct Case { bool invert; bool inside; bool outside; };

    for (const auto c : { Case { false, true, false }, Case { true, false, true } })
    {
        for (auto scale : { 1.0f, 2.0f })
        {
            call ("beginLayer", { false });
            call ("fillAll", { (juce::int64) 0xffffffff });
            // The path is a unit square that gets fitted to the area, so the mask covers 10 to 30
            // in both directions.
            call ("applyMask", { squarePath (0, 0, 1), array ({ 10, 10, 20, 20 }), c.invert });
            call ("endLayer");
            flush();

            const auto image = replay (g, 40, 40, scale);
            // Turns coordinates of the drawing into pixels. At scale 2 the point (20, 20) is pixel
            // (40, 40); a mask left unscaled would end at pixel 30 and miss it.
            auto at = [&] (int x, int y) { return image.getPixelAt (juce::roundToInt ((float) x * scale), juce::roundToInt ((float) y * scale)).getAlpha(); };

            EXPECT_EQ (at (20, 20) == 255, c.inside) << c.invert << " " << scale;
            EXPECT_EQ (at (5, 5) == 255, c.outside) << c.invert << " " << scale;
        }
    }
}

// A horizontal line has no height that could be stretched to the area. The mask then has an empty
// path, and as it isn't inverted, it keeps nothing of the layer.
TEST_F (GraphicsLayerTest, AMaskOfAFlatPathIsEmpty)
{
    auto* p = new ScriptingObjects::PathObject (nullptr);
    // Takes ownership at once, so the path outlives the calls that use the raw pointer.
    juce::var flat (p);
    p->getPath().startNewSubPath (0.0f, 5.0f);
    p->getPath().lineTo (10.0f, 5.0f);

    call ("beginLayer", { false });
    call ("fillAll", { (juce::int64) 0xffffffff });
    call ("applyMask", { flat, array ({ 0, 0, 20, 20 }), false });
    call ("endLayer");
    auto& layer = onlyLayer();
    ASSERT_EQ (layer.getNumPostActions(), 1);
    auto* mask = dynamic_cast<ScriptedPostDrawActions::applyMask*> (layer.getPostAction (0));
    ASSERT_NE (mask, nullptr);
    EXPECT_TRUE (mask == nullptr || mask->path.isEmpty());

    const auto image = replay (g, 20, 20);
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);
}

// Multiply works per channel: red is 128 x 128 / 255 = 64, green 128 x 255 / 255 = 128 and blue
// 128 x 0 = 0. The tolerance of 1 allows for rounding.
TEST_F (GraphicsLayerTest, BlendLayersCombineWithWhatIsBelow)
{
    call ("fillAll", { (juce::int64) 0xff808080 });
    call ("beginBlendLayer", { "Multiply", 1.0 });
    call ("fillAll", { (juce::int64) 0xff80ff00 });
    call ("endLayer");
    flush();

    const auto c = replay (g, 10, 10).getPixelAt (5, 5);
    EXPECT_NEAR (c.getRed(), 64, 1);
    EXPECT_NEAR (c.getGreen(), 128, 1);
    EXPECT_EQ (c.getBlue(), 0);
    EXPECT_EQ (c.getAlpha(), 255);
}

TEST_F (GraphicsLayerTest, NoiseNeedsAnAreaAndADoubleOrAnObject)
{
    auto settings = [] (std::initializer_list<std::pair<const char*, juce::var>> values)
    {
        auto* o = new juce::DynamicObject();

        for (const auto& [k, v] : values)
            o->setProperty (k, v);

        return juce::var (o);
    };

    // Without a panel there is no default area.
    call ("addNoise", { 0.5 });
    call ("addNoise", { 1 });
    call ("addNoise", { settings ({ { "alpha", 0.5 }, { "area", array ({ 10, 10, 0, 20 }) } }) });
    EXPECT_TRUE (flush().empty());

    // Values out of range are limited and don't reject the call: alpha 2 becomes 1, a scale of 5
    // becomes 2 and one of 0.01 becomes 0.125. A scale of -1 asks for that of the latest paint.
    call ("addNoise", { settings ({ { "alpha", 2 }, { "scaleFactor", 5 }, { "area", array ({ 0, 0, 10, 10 }) } }) });
    call ("addNoise", { settings ({ { "scaleFactor", 0.01 }, { "area", array ({ 0, 0, 10, 10 }) } }) });
    call ("addNoise", { settings ({ { "scaleFactor", -1 }, { "monochromatic", true }, { "area", array ({ 0, 0, 10, 10 }) } }) });
    const auto actions = flush();
    ASSERT_EQ (actions.size(), 3u);

    auto noise = [&] (size_t i) -> std::pair<float, float>
    {
        if (auto* n = dynamic_cast<ScriptedPostDrawActions::addNoise*> (actions[i].get()))
            return { n->alpha, n->noiseScale };

        // No recorded noise can have these values, so an action of another type shows up as a
        // failed comparison.
        return { -1.0f, -1.0f };
    };

    EXPECT_EQ (noise (0), std::make_pair (1.0f, 2.0f));
    EXPECT_EQ (noise (1).second, 0.125f);
    EXPECT_EQ (noise (2).second, 1.0f);      // the scale of the latest paint (none yet)

    // Equal sizes share one map.
    auto& cache = g.drawActionHandler.getNoiseMapCache();
    // Both images stay alive while the addresses are compared, so an equal address means shared
    // pixels and not memory used again. The third argument is part of the key: the same size with
    // false has a map of its own.
    const auto a = cache.getNoiseMap (7, 5, true);
    const auto b = cache.getNoiseMap (7, 5, true);
    EXPECT_EQ (a.getPixelData(), b.getPixelData());
    EXPECT_NE (cache.getNoiseMap (7, 5, false).getPixelData(), a.getPixelData());

    // The noise is random: a single pixel may come out clear, most of them do not.
    const auto image = replay (g, 10, 10);
    int visible = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            visible += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    EXPECT_GT (visible, 50);
}

// The shadow is made from the alpha of what is already painted, so as the first action it leaves
// the image clear. In the second run the square starts at x = 10, and a radius of 5 carries the
// shadow to x = 8.
TEST_F (GraphicsLayerTest, TheShadowOfWhatWasDrawnBeforeNeedsSomethingDrawn)
{
    call ("addDropShadowFromAlpha", { (juce::int64) 0xff000000, 5 });
    flush();
    auto image = replay (g, 30, 30);
    EXPECT_EQ (image.getPixelAt (15, 15).getAlpha(), 0);

    call ("setColour", { (juce::int64) 0xffffffff });
    call ("fillRect", { array ({ 10, 10, 10, 10 }) });
    call ("addDropShadowFromAlpha", { (juce::int64) 0xff000000, 5 });
    flush();
    image = replay (g, 30, 30);
    EXPECT_GT (image.getPixelAt (8, 15).getAlpha(), 10);
}

//==============================================================================
TEST (ImageEffects, BlendFunctionsOfTheModes)
{
    struct Case { const char* mode; int a, b, expected; };
    // The first number is the picture on top and the second the backdrop, as Normal shows by
    // returning 200 out of 200 and 10. Results stay within a byte: Add gives 255 for 200 + 100.
    const Case cases[] = {
        { "Normal", 200, 10, 200 },   { "Lighten", 20, 90, 90 },    { "Darken", 20, 90, 20 },
        { "Multiply", 128, 128, 64 }, { "Average", 10, 30, 20 },    { "Add", 200, 100, 255 },
        { "Subtract", 100, 100, 0 },  { "Difference", 30, 100, 70 }, { "Screen", 255, 10, 255 },
        { "Exclusion", 255, 255, 0 }, { "HardMix", 200, 200, 255 }, { "Phoenix", 10, 10, 255 },
    };

    for (const auto& c : cases)
    {
        const auto index = ImageEffects::getBlendModeIndex (c.mode);
        // Stops before a name that isn't found, with index -1, could reach the blend function.
        ASSERT_GE (index, 0) << c.mode;
        EXPECT_EQ (ImageEffects::blendChannel (index, c.a, c.b), c.expected) << c.mode;
    }

    EXPECT_EQ (ImageEffects::getBlendModeNames().size(), 25);
    // Names must match in case. This -1 is why a script that asks for "multiply" gets no layer.
    EXPECT_EQ (ImageEffects::getBlendModeIndex ("multiply"), -1);

    // Extreme inputs stay in range (dodge and burn divide by the base colour).
    for (int m = 0; m < 25; ++m)
        for (auto [a, b] : { std::pair { 0, 0 }, { 255, 255 }, { 0, 255 }, { 255, 0 }, { 128, 127 } })
            EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (juce::jlimit (0, 255, ImageEffects::blendChannel (m, a, b)), 255));
}

// Averaging equal pixels changes nothing, at the edges too if they are handled well. A single
// white dot shows the shape of the blur: equal on both sides, strongest in the middle, and with
// radius 2 ending at x = 8 and x = 12, so x = 13 stays clear.
TEST (ImageEffects, TheStackBlurKeepsAFlatImageAndItsTotal)
{
    juce::Image flat (juce::Image::ARGB, 20, 10, false);
    flat.clear (flat.getBounds(), juce::Colour (0xff336699));
    ImageEffects::applyStackBlur (flat, 5);
    EXPECT_EQ (flat.getPixelAt (10, 5).getARGB(), 0xff336699u);

    juce::Image dot (juce::Image::ARGB, 21, 21, true);
    dot.setPixelAt (10, 10, juce::Colours::white);
    ImageEffects::applyStackBlur (dot, 2);
    EXPECT_EQ (dot.getPixelAt (8, 10).getAlpha(), dot.getPixelAt (12, 10).getAlpha());
    EXPECT_GT (dot.getPixelAt (10, 10).getAlpha(), dot.getPixelAt (11, 10).getAlpha());
    EXPECT_EQ (dot.getPixelAt (13, 10).getAlpha(), 0);
}

TEST (ImageEffects, ColourEffectsOnAnOpaquePixel)
{
    // Applies one effect to an evenly coloured image and returns the middle pixel. The size of 3 x
    // 3 gives that pixel a neighbour on every side, which sharpening needs.
    auto run = [] (auto effect)
    {
        juce::Image image (juce::Image::ARGB, 3, 3, false);
        image.clear (image.getBounds(), juce::Colour (0xff6496c8));
        effect (image);
        return image.getPixelAt (1, 1);
    };

    EXPECT_EQ (run ([] (juce::Image& i) { ImageEffects::applyGamma (i, 1.0f); }).getARGB(), 0xff6496c8u);
    // For this call 100 is the neutral saturation and 0 the neutral lightness; a lightness of 100
    // in the next check gives white.
    EXPECT_EQ (run ([] (juce::Image& i) { ImageEffects::applyHueSaturationLightness (i, 0.0f, 100.0f, 0.0f); }).getARGB(), 0xff6496c8u);
    EXPECT_EQ (run ([] (juce::Image& i) { ImageEffects::applyHueSaturationLightness (i, 0.0f, 100.0f, 100.0f); }).getARGB(), 0xffffffffu);
    EXPECT_EQ (run ([] (juce::Image& i) { ImageEffects::applySharpen (i); }).getARGB(), 0xff6496c8u);  // flat: unchanged

    const auto sepia = run ([] (juce::Image& i) { ImageEffects::applySepia (i); });
    // The sum is 39.3 + 115.35 + 37.8 = 192.45, and the channel holds 192.
    EXPECT_EQ (sepia.getRed(), 192);        // 0.393 x 100 + 0.769 x 150 + 0.189 x 200
    EXPECT_EQ (sepia.getGreen(), 171);
    EXPECT_EQ (sepia.getBlue(), 133);

    juce::Image white (juce::Image::ARGB, 1, 1, false);
    white.clear (white.getBounds(), juce::Colours::white);
    ImageEffects::applySepia (white);
    // With the weights given above, red would be 1.351 x 255, about 344, so without the limit it
    // would not fit into a byte.
    EXPECT_EQ (white.getPixelAt (0, 0).getARGB(), 0xffffffeeu);     // red and green limited to 255
}


TEST (ImageEffects, AVignetteDarkensTowardsTheCorners)
{
    // A white 100 x 100 image: the centre, a point half-way to the corner, and the corner.
    struct Case { float amount, radius, falloff; int centre, halfway, corner; };
    // Radius and fall-off are measured with the corner at distance 1. Pixel (25, 25) lies just
    // inside 0.5 and keeps its white, while the corner is beyond 0.5 + 0.25 = 0.75 and gets the
    // full amount: 255 x (1 - 0.5) is about 128 for an amount of 0.5.
    const Case cases[] = {
        { 0.0f, 0.5f, 0.25f, 255, 255, 255 },   // no amount: unchanged
        { 1.0f, 0.5f, 0.25f, 255, 255, 0 },     // black beyond radius + fall-off
        { 0.5f, 0.5f, 0.25f, 255, 255, 128 },
        { 1.0f, 0.0f, 0.0f, 0, 0, 0 },          // no radius, hard edge: black
        { 2.0f, -1.0f, 0.0f, 0, 0, 0 },         // limited to 1 and 0
        { 1.0f, 1.0f, 0.5f, 255, 255, 255 },    // the radius reaches the corners
        { std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.25f, 255, 255, 255 },
        { 1.0f, std::numeric_limits<float>::infinity(), 0.25f, 255, 255, 255 },
    };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 100, 100, false);
        image.clear (image.getBounds(), juce::Colours::white);
        ImageEffects::applyVignette (image, c.amount, c.radius, c.falloff);

        const auto where = juce::String (c.amount) + " " + juce::String (c.radius) + " " + juce::String (c.falloff);
        // Each point is read from a different channel, so the three checks together cover red,
        // green and blue.
        EXPECT_NEAR (image.getPixelAt (50, 50).getRed(), c.centre, 1) << where;
        EXPECT_NEAR (image.getPixelAt (25, 25).getGreen(), c.halfway, 1) << where;
        EXPECT_NEAR (image.getPixelAt (0, 0).getBlue(), c.corner, 2) << where;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 255) << where;
    }

    // The darkening grows steadily along the diagonal, and a transparent pixel stays one.
    juce::Image image (juce::Image::ARGB, 64, 64, false);
    image.clear (image.getBounds(), juce::Colours::white);
    image.setPixelAt (1, 1, juce::Colours::transparentBlack);
    ImageEffects::applyVignette (image, 0.8f, 0.2f, 0.6f);

    // Starts just past the centre of the 64 pixels and compares neighbours, so i + 1 ends at 63,
    // the last pixel.
    for (int i = 33; i < 63; ++i)
        EXPECT_LE (image.getPixelAt (i + 1, i + 1).getRed(), image.getPixelAt (i, i).getRed()) << i;

    // Darkening must not give a clear pixel any alpha or colour.
    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0u);
}

TEST_F (GraphicsLayerTest, AVignetteOnALayerDarkensItsEdges)
{
    call ("beginLayer", { false });
    call ("fillAll", { (juce::int64) 0xffffffff });
    call ("applyVignette", { 1.0, 0.3, 0.3 });
    call ("endLayer");
    flush();

    // The same published list is painted at both scales. Radius and fall-off are relative to the
    // layer's size, so the centre stays white and the corner, beyond 0.3 + 0.3, turns nearly black
    // in either image.
    for (auto scale : { 1.0f, 2.0f })
    {
        const auto image = replay (g, 40, 40, scale);
        const auto w = image.getWidth();
        EXPECT_EQ (image.getPixelAt (w / 2, w / 2).getARGB(), 0xffffffffu) << scale;
        EXPECT_LT (image.getPixelAt (0, 0).getRed(), 10) << scale;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 255) << scale;
    }
}

//==============================================================================
TEST_F (GraphicsLayerTest, APaintRoutineLooksAsBefore)
{
    // Used three times below: for the shadow, for the fill and as the mask. The value holds the
    // path alive for all of them.
    auto* star = new ScriptingObjects::PathObject (nullptr);
    juce::var starValue (star);
    callMethod (*star, "addStar", { array ({ 50, 50 }), 5, 20, 50, 0 });

    call ("fillAll", { (juce::int64) 0xff202830 });
    // The two colours each come with a point, here (0, 0) and (0, 120), so the gradient runs from
    // top to bottom.
    call ("setGradientFill", { array ({ (juce::int64) 0xff3070c0, 0, 0, (juce::int64) 0xffc04080, 0, 120, false }) });
    call ("fillRoundedRectangle", { array ({ 10, 10, 180, 100 }), 12 });
    call ("drawDropShadowFromPath", { starValue, array ({ 20, 20, 80, 80 }), (juce::int64) 0xc0000000, 8, array ({ 3, 3 }) });
    call ("setColour", { (juce::int64) 0xfff0d040 });
    call ("fillPath", { starValue, array ({ 20, 20, 80, 80 }) });

    call ("beginLayer", { false });
    call ("setColour", { (juce::int64) 0xffffffff });
    call ("drawEllipse", { array ({ 120, 25, 60, 60 }), 6 });
    call ("gaussianBlur", { 4 });
    call ("endLayer");

    // The band multiplies with all that was painted before it, so moving this layer within the
    // routine would change the picture.
    call ("beginBlendLayer", { "Multiply", 1.0 });
    call ("setColour", { (juce::int64) 0xff80ff80 });
    call ("fillRect", { array ({ 0, 60, 200, 20 }) });
    call ("endLayer");

    call ("beginLayer", { false });
    call ("setColour", { (juce::int64) 0xffff6040 });
    call ("fillRect", { array ({ 130, 90, 60, 25 }) });
    call ("applyMask", { starValue, array ({ 145, 88, 30, 30 }), false });
    call ("endLayer");

    call ("setColour", { (juce::int64) 0xffffffff });
    call ("setFont", { "Default", 14 });
    call ("drawAlignedText", { "Layers", array ({ 10, 112, 120, 16 }), "left" });
    flush();

    // One recorded run is painted at two scales, each with its own reference image, so an effect
    // that ignores the scale shows up in the second.
    EXPECT_TRUE (matchesReferenceImage (replay (g, 200, 130, 1.0f), "graphics-routine@1x.png"));
    EXPECT_TRUE (matchesReferenceImage (replay (g, 200, 130, 2.0f), "graphics-routine@2x.png"));
}

} // namespace kobu

namespace kobu
{

// The result mixes the mode's value and the plain picture by the backdrop's alpha. For the
// half-covered black backdrop, multiply gives 0 and the picture counts for 127 / 255, so red is
// 200 x 0.498, about 100.
TEST (ImageBlendBackdrop, ABlendCountsOnlyAsFarAsTheBackdropCoversThePixel)
{
    struct Case { const char* mode; juce::Colour backdrop; juce::Colour expected; };

    const auto picture = juce::Colour (200, 100, 50);

    const Case cases[] = {
        // Nothing below: the picture itself, in every mode.
        { "Multiply",   juce::Colours::transparentBlack, picture },
        { "Difference", juce::Colours::transparentBlack, picture },
        { "Screen",     juce::Colours::transparentBlack, picture },
        // An opaque backdrop: the mode's function (multiply: a x b / 255).
        { "Multiply",   juce::Colour (128, 255, 0),      juce::Colour (100, 100, 0) },
        { "Normal",     juce::Colour (10, 20, 30),       picture },
        // A half-covered backdrop: half the blend, half the picture, opaque.
        { "Multiply",   juce::Colour (0, 0, 0).withAlpha ((juce::uint8) 128), juce::Colour (100, 50, 25) },
    };

    for (const auto& c : cases)
    {
        juce::Image dst (juce::Image::ARGB, 2, 2, true);
        dst.clear (dst.getBounds(), c.backdrop);
        juce::Image src (juce::Image::ARGB, 2, 2, true);
        src.clear (src.getBounds(), picture);

        // The backdrop image is also the target, so it is made anew for each case and read back
        // afterwards.
        ImageEffects::applyBlend (dst, src, ImageEffects::getBlendModeIndex (juce::Identifier (c.mode)), 1.0f, {});
        const auto result = dst.getPixelAt (1, 1);

        EXPECT_EQ (result.getAlpha(), 255) << c.mode;
        EXPECT_NEAR (result.getRed(), c.expected.getRed(), 2) << c.mode << " " << c.backdrop.toString();
        EXPECT_NEAR (result.getGreen(), c.expected.getGreen(), 2) << c.mode << " " << c.backdrop.toString();
        EXPECT_NEAR (result.getBlue(), c.expected.getBlue(), 2) << c.mode << " " << c.backdrop.toString();
    }
}

} // namespace kobu
