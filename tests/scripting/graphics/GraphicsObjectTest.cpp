/*
 * Calls a graphics object's script methods by name and checks what they record and what the
 * records paint. Each drawing or state call adds actions to the object's drawActionHandler,
 * flush() publishes them as a list, and a test then reads the published action classes or replays
 * the list into a transparent image. A flush must come before either check, and it replaces the
 * list published earlier, so an image shows just the calls made since the previous flush. The
 * spectrum test at the end builds its own object and adds its action directly.
 */
#include "scripting/graphics/GraphicsTestHelpers.h"

#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/ScriptedPostDrawActions.h"

#include <stdexcept>

namespace kobu
{
using namespace kobu::test;
using ScriptingObjects::GraphicsObject;

// GoogleTest builds a new fixture for every test, so recorded actions and font state do not carry
// over from one test to the next.
struct GraphicsObjectTest : public ::testing::Test
    {
        GraphicsObject::Ptr object { new GraphicsObject (nullptr, nullptr) };
        // Must stay declared after object: members are initialised in declaration order, and this
        // reference is taken from the pointer.
        GraphicsObject& g = *static_cast<GraphicsObject*> (object.get());

        // The number of arguments has to match the method exactly, so an argument a test does not
        // care about is still passed, for example as a void var.
        juce::var call (const char* name, std::initializer_list<juce::var> args = {})  { return callMethod (g, name, args); }

        // Publishes the pending calls and returns them in call order. The returned pointers hold
        // their actions, so these stay readable after a later flush as long as the vector lives.
        std::vector<DrawActions::ActionBase::Ptr> flush()
        {
            g.drawActionHandler.flush();
            return publishedActions (g);
        }

        // The var owns the new path object. References that tests take from it are valid only
        // while that var, or a copy of it, exists.
        juce::var newPath()
        {
            return juce::var (new ScriptingObjects::PathObject (nullptr));
        }

        // JUCE answers transparent black for coordinates outside the image, so a check for zero
        // alpha proves something only if the point lies inside the replayed size.
        juce::Colour pixel (const juce::Image& image, int x, int y)    { return image.getPixelAt (x, y); }
};

namespace
{
    /** The action as its class; a failure of the test when it is another. */
    template <typename T>
    T& as (const DrawActions::ActionBase::Ptr& a)
    {
        // A null pointer ends in the exception as well. Throwing is used because ASSERT macros
        // need a function returning void; GoogleTest reports the exception as a failure of the
        // running test.
        if (auto* t = dynamic_cast<T*> (a.get()))
            return *t;

        throw std::runtime_error ("the action is of another kind");
    }
}

// The arguments are x1, x2, y1, y2 and the thickness: 10, 20, 30, 40 is the line from (10, 30) to
// (20, 40), whose middle is (15, 35).
TEST_F (GraphicsObjectTest, DrawLineTakesBothXValuesFirst)
{
    // Colours are passed as 64-bit integers because 0xffffffff does not fit a signed 32-bit int.
    call ("setColour", { (juce::int64) 0xffffffff });
    call ("drawLine", { 10, 20, 30, 40, 2 });
    const auto actions = flush();

    // Setting the colour is an action of its own, so the line is found at index 1.
    ASSERT_EQ (actions.size(), 2u);
    auto& line = as<ScriptedDrawActions::drawLine> (actions[1]);
    EXPECT_EQ (juce::Line<float> (line.x1, line.y1, line.x2, line.y2), juce::Line<float> (10.0f, 30.0f, 20.0f, 40.0f));
    EXPECT_FLOAT_EQ (line.thickness, 2.0f);

    // On the line's middle, not on the line (10, 20) - (30, 40) that the order of the
    // arguments would suggest.
    const auto image = replay (g, 50, 50);
    EXPECT_GT (pixel (image, 15, 35).getAlpha(), 100);
    EXPECT_EQ (pixel (image, 25, 25).getAlpha(), 0);
}

TEST_F (GraphicsObjectTest, ColourAndOpacityApplyToTheActionsAfterThemAndNotToTheNextReplay)
{
    call ("setColour", { (juce::int64) 0xffff0000 });
    call ("fillRect", { array ({ 0, 0, 10, 10 }) });
    call ("setOpacity", { 0.5 });
    call ("fillRect", { array ({ 10, 0, 10, 10 }) });
    flush();

    // The second run repeats the same list: if the opacity of the first run survived in it, the
    // first rectangle would come out half transparent.
    for (int run = 0; run < 2; ++run)
    {
        const auto image = replay (g, 20, 10);
        EXPECT_EQ (pixel (image, 5, 5).getARGB(), 0xffff0000u) << run;
        // Half of 255 is 127.5, hence 128 give or take one. Red gets a wider tolerance because
        // ARGB images store premultiplied colours, and dividing by the alpha again loses
        // precision.
        EXPECT_NEAR (pixel (image, 15, 5).getAlpha(), 128, 1) << run;
        EXPECT_NEAR (pixel (image, 15, 5).getRed(), 255, 3) << run;
    }

    // A fresh list starts from the context's defaults: opaque black, full opacity.
    call ("fillRect", { array ({ 0, 0, 10, 10 }) });
    // This list holds the single fillRect, so neither the red nor the half opacity of the earlier
    // list can reach it.
    flush();
    EXPECT_EQ (pixel (replay (g, 20, 10), 5, 5).getARGB(), 0xff000000u);
}

// The data is the first colour with its x and y, the second colour with its x and y, an optional
// radial flag, and then pairs of a colour and a position.
TEST_F (GraphicsObjectTest, GradientDataNeedsSixElements)
{
    const juce::var red ((juce::int64) 0xffff0000), blue ((juce::int64) 0xff0000ff), green ((juce::int64) 0xff00ff00);

    // The radial flag and the number of colours are compared only for cases that record an action.
    struct Case { juce::var data; bool records; bool radial; int numColours; double lastPosition; };

    // Five elements are one short, and a string is no array, so both record nothing. Nine elements
    // hold one full extra pair and give three colours, while eight leave green without a position.
    const Case cases[] = {
        { array ({ red, 0, 0, blue, 0 }), false, false, 0, 0.0 },
        { juce::var ("0xffff0000"), false, false, 0, 0.0 },
        { array ({ red, 0, 0, blue, 10, 10 }), true, false, 2, 1.0 },
        { array ({ red, 0, 0, blue, 10, 10, true }), true, true, 2, 1.0 },
        { array ({ red, 0, 0, blue, 10, 10, false, green, 0.5 }), true, false, 3, 1.0 },
        // JUCE puts a stop at position 0 in the place of the first colour.
        { array ({ red, 0, 0, blue, 10, 10, false, green }), true, false, 2, 1.0 },
    };

    for (const auto& c : cases)
    {
        call ("setGradientFill", { c.data });
        const auto actions = flush();
        // Flushing once per case keeps the expected action at index 0. The size is asserted, not
        // just expected, because the lines below index into the vector.
        ASSERT_EQ (actions.size(), c.records ? 1u : 0u) << juce::JSON::toString (c.data);

        if (! c.records)
            continue;

        const auto& gradient = as<ScriptedDrawActions::setGradientFill> (actions[0]).gradient;
        EXPECT_EQ (gradient.isRadial, c.radial);
        EXPECT_EQ (gradient.getNumColours(), c.numColours);
    }

    // An unpaired last colour is a stop at position 0.
    call ("setGradientFill", { array ({ red, 0, 0, blue, 10, 10, false, green }) });
    // The vector from flush() is gone after this statement. The reference stays valid because the
    // handler's published list still holds the action until the next flush.
    const auto& gradient = as<ScriptedDrawActions::setGradientFill> (flush()[0]).gradient;
    EXPECT_EQ (gradient.getColourPosition (0), 0.0);
    EXPECT_EQ (gradient.getColour (0), juce::Colour (0xff00ff00));
}

// Six calls give four actions: a colour, a rectangle and two texts are recorded with substitute or
// converted values, while the path and Markdown calls without a usable object are dropped.
TEST_F (GraphicsObjectTest, ArgumentsOfTheWrongKindChangeOnlyWhatIsRecorded)
{
    call ("setColour", { 0.5 });                           // a double is no colour: transparent
    call ("fillRect", { array ({ 1, 2, 3 }) });             // the empty area
    // With three elements instead of four the call still goes through with an empty area, and the
    // reason is left in rectangleResult.
    EXPECT_TRUE (g.rectangleResult.failed());
    EXPECT_EQ (g.rectangleResult.getErrorMessage(), "Rectangle array needs 4 elements");
    call ("drawAlignedText", { "x", array ({ 0, 0, 10, 10 }), "Centred" });
    call ("drawAlignedText", { "x", array ({ 0, 0, 10, 10 }), "topLeft" });
    call ("fillPath", { 5, juce::var() });                 // no path: nothing
    call ("drawMarkdownText", { 5 });                       // nothing
    const auto actions = flush();

    ASSERT_EQ (actions.size(), 4u);
    EXPECT_EQ (as<ScriptedDrawActions::setColour> (actions[0]).colour.getARGB(), 0u);
    EXPECT_TRUE (as<ScriptedDrawActions::fillRect> (actions[1]).area.isEmpty());
    // In JUCE's flags 36 is horizontally centred (4) plus vertically centred (32); the 9 below is
    // left (1) plus top (8).
    EXPECT_EQ (as<ScriptedDrawActions::drawText> (actions[2]).justification.getFlags(), 36);
    EXPECT_EQ (as<ScriptedDrawActions::drawText> (actions[3]).justification.getFlags(), 9);
}

TEST_F (GraphicsObjectTest, CornerDataSelectsTheRoundedCorners)
{
    // Builds the object form of the corner argument. A void argument leaves the "Rounded" property
    // out altogether, which must mean that all four corners are rounded.
    auto corner = [] (juce::var rounded)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("CornerSize", 5);

        if (! rounded.isVoid())
            o->setProperty ("Rounded", rounded);

        return juce::var (o);
    };

    // The first and last flags are the top left and bottom right corners; the two in the middle,
    // both false here, are the top right and bottom left.
    call ("fillRoundedRectangle", { array ({ 0, 0, 40, 40 }), corner (array ({ true, false, false, true })) });
    call ("fillRoundedRectangle", { array ({ 0, 0, 40, 40 }), corner ({}) });
    // A plain number instead of an object is taken as the corner size.
    call ("fillRoundedRectangle", { array ({ 0, 0, 40, 40 }), 3 });
    const auto actions = flush();
    ASSERT_EQ (actions.size(), 3u);

    auto& selected = as<ScriptedDrawActions::fillRoundedRect> (actions[0]);
    EXPECT_FALSE (selected.corners.allRounded);
    EXPECT_TRUE (selected.corners.topLeft && selected.corners.bottomRight);
    EXPECT_FALSE (selected.corners.topRight || selected.corners.bottomLeft);
    EXPECT_FLOAT_EQ (selected.cornerSize, 5.0f);
    EXPECT_TRUE (as<ScriptedDrawActions::fillRoundedRect> (actions[1]).corners.allRounded);
    EXPECT_FLOAT_EQ (as<ScriptedDrawActions::fillRoundedRect> (actions[2]).cornerSize, 3.0f);

    // Replayed: the square corners are filled to their tip, the rounded ones are not.
    call ("setColour", { (juce::int64) 0xffffffff });
    call ("fillRoundedRectangle", { array ({ 0, 0, 40, 40 }), corner (array ({ true, false, false, true })) });
    flush();
    const auto image = replay (g, 40, 40);
    // With a radius of 5 the arc's centre is (5, 5). Even the inner corner of this pixel, (1, 1),
    // is about 5.7 away from it, so the pixel is wholly outside and has no partly covered edge.
    EXPECT_EQ (pixel (image, 0, 0).getAlpha(), 0);
    EXPECT_GT (pixel (image, 39, 0).getAlpha(), 250);
    EXPECT_GT (pixel (image, 0, 39).getAlpha(), 250);
    EXPECT_EQ (pixel (image, 39, 39).getAlpha(), 0);
}

TEST_F (GraphicsObjectTest, AnImageThatWasNotLoadedDrawsThePlaceholderAndLeavesTheColourBlack)
{
    call ("drawImage", { "missing.png", array ({ 0, 0, 40, 20 }), 0, 0 });
    call ("fillRect", { array ({ 40, 0, 10, 10 }) });
    const auto actions = flush();

    // Six actions make up the placeholder and the seventh is the fillRect called by the test.
    ASSERT_EQ (actions.size(), 7u);
    const char* ids[] = { "setColour", "fillRect", "setColour", "drawRect", "setFont", "drawText" };

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (actions[(size_t) i]->getActionName().toString(), ids[i]);

    const auto image = replay (g, 50, 20);
    // The three points lie in the grey fill, on the black frame at the left edge, and in the
    // test's own rectangle, which is black because the colour last set by the placeholder stays in
    // force.
    EXPECT_EQ (pixel (image, 3, 3).getARGB(), 0xff808080u);
    EXPECT_EQ (pixel (image, 0, 10).getARGB(), 0xff000000u);
    EXPECT_EQ (pixel (image, 45, 5).getARGB(), 0xff000000u);
}

TEST_F (GraphicsObjectTest, PathsAreFittedToAnAreaOrDrawnWhereTheyAre)
{
    auto p = newPath();
    auto& path = *dynamic_cast<ScriptingObjects::PathObject*> (p.getObject());
    path.getPath().addRectangle (10.0f, 10.0f, 10.0f, 10.0f);

    // A void area leaves the path where it is. With an area the path is stretched to it: the
    // square from 10 to 20 is scaled by ten and moved to run from 0 to 100.
    call ("fillPath", { p, juce::var() });
    call ("fillPath", { p, array ({ 0, 0, 100, 100 }) });
    call ("drawPath", { p, array ({ 0, 0, 0, 100 }), 1 });  // an empty area: nothing

    auto flat = newPath();
    // A lone starting point has bounds of zero size, so this fill is dropped like the one with the
    // empty area.
    dynamic_cast<ScriptingObjects::PathObject*> (flat.getObject())->getPath().startNewSubPath (5.0f, 5.0f);
    call ("fillPath", { flat, juce::var() });              // no width or height: nothing

    const auto actions = flush();
    ASSERT_EQ (actions.size(), 2u);
    EXPECT_EQ (as<ScriptedDrawActions::fillPath> (actions[0]).path.getBounds(), juce::Rectangle<float> (10, 10, 10, 10));
    EXPECT_EQ (as<ScriptedDrawActions::fillPath> (actions[1]).path.getBounds(), juce::Rectangle<float> (0, 0, 100, 100));

    // The recorded path is a copy: changing the object afterwards changes nothing recorded.
    path.getPath().clear();
    EXPECT_FALSE (as<ScriptedDrawActions::fillPath> (actions[0]).path.isEmpty());
}

TEST_F (GraphicsObjectTest, RotateAndFlipTransformEveryLaterAction)
{
    call ("rotate", { juce::MathConstants<double>::halfPi, array ({ 50, 50 }) });
    call ("flip", { true, array ({ 5, 5, 100, 40 }) });
    const auto actions = flush();
    ASSERT_EQ (actions.size(), 2u);

    // The point lies 50 to the right of the pivot (50, 50). With y pointing down, a quarter turn
    // puts it 50 below, at (50, 100); the tolerance covers rounding in the sine and cosine.
    auto p = juce::Point<float> (100.0f, 50.0f).transformedBy (as<ScriptedDrawActions::addTransform> (actions[0]).transform);
    EXPECT_NEAR (p.x, 50.0f, 1.0e-4f);
    EXPECT_NEAR (p.y, 100.0f, 1.0e-4f);

    // A horizontal flip maps x to 100 - x, so 10 becomes 90. Only the area's width counts:
    // mirroring about its centre at x 55 would give 100 instead.
    const auto flipped = juce::Point<float> (10.0f, 7.0f).transformedBy (as<ScriptedDrawActions::addTransform> (actions[1]).transform);
    EXPECT_EQ (flipped, juce::Point<float> (90.0f, 7.0f));
}

TEST_F (GraphicsObjectTest, ShadowsOfPathsWithoutWidthOrHeightDrawNothing)
{
    auto flat = newPath();
    auto& path = dynamic_cast<ScriptingObjects::PathObject*> (flat.getObject())->getPath();
    path.startNewSubPath (10.0f, 10.0f);
    path.lineTo (40.0f, 10.0f);

    // Unlike fillPath, which drops a path without size, both shadow methods record an action here,
    // so the safeguard has to hold when the list is replayed.
    for (auto* method : { "drawDropShadowFromPath", "drawInnerShadowFromPath" })
        call (method, { flat, array ({ 0, 0, 50, 50 }), (juce::int64) 0xff000000, 10, array ({ 2, 2 }) });

    // The text shadow gets a plain number as its last argument. It is recorded as the third action
    // and must leave no pixel either.
    call ("drawAlignedTextShadow", { "shadow", array ({ 0, 0, 50, 50 }), "centred", 5 });
    const auto actions = flush();
    ASSERT_EQ (actions.size(), 3u);

    // The fit of a flat path would divide by its zero height: the path stays finite.
    for (int i = 0; i < 2; ++i)
    {
        // The inner shadow's action also casts to drawDropShadowFromPath, so one loop can check
        // both paths.
        const auto b = as<ScriptedDrawActions::drawDropShadowFromPath> (actions[(size_t) i]).path.getBounds();
        EXPECT_TRUE (std::isfinite (b.getX()) && std::isfinite (b.getY()) && std::isfinite (b.getWidth()));
    }

    const auto image = replay (g, 50, 50);

    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ (pixel (image, x, y).getAlpha(), 0) << x << ", " << y;
}

TEST_F (GraphicsObjectTest, DropAndInnerShadowsFallOutsideAndInsideTheShape)
{
    auto p = newPath();
    // A unit square is enough, because the shadow methods fit it to the area and its edges land at
    // 20 and 60.
    dynamic_cast<ScriptingObjects::PathObject*> (p.getObject())->getPath().addRectangle (0.0f, 0.0f, 1.0f, 1.0f);

    call ("drawDropShadowFromPath", { p, array ({ 20, 20, 40, 40 }), (juce::int64) 0xff000000, 8, array ({ 0, 0 }) });
    flush();
    auto image = replay (g, 80, 80);
    // With a radius of 8 and no offset, x 16 is 4 pixels outside the edge and within reach, while
    // x 4 is 16 pixels away and beyond it.
    EXPECT_GT (pixel (image, 16, 40).getAlpha(), 20);         // just outside the left edge
    EXPECT_EQ (pixel (image, 4, 40).getAlpha(), 0);           // far outside

    call ("drawInnerShadowFromPath", { p, array ({ 20, 20, 40, 40 }), (juce::int64) 0xff000000, 8, array ({ 0, 0 }) });
    // Replaces the drop shadow's list; otherwise its pixels would still show at x 16 and break the
    // check outside the shape.
    flush();
    image = replay (g, 80, 80);
    EXPECT_GT (pixel (image, 22, 40).getAlpha(), 20);         // just inside the left edge
    EXPECT_EQ (pixel (image, 16, 40).getAlpha(), 0);          // outside
    // The middle is 20 pixels from each edge, so the inner shadow has to be weaker there than 2
    // pixels inside the edge.
    EXPECT_LT (pixel (image, 40, 40).getAlpha(), pixel (image, 22, 40).getAlpha());
}

TEST_F (GraphicsObjectTest, TheStringWidthUsesTheLastFont)
{
    EXPECT_EQ (g.currentFontName, juce::String());
    EXPECT_FLOAT_EQ (g.currentFontSize, 13.0f);

    // The width follows the font state kept on the object when a method is called, so no flush is
    // needed between setting a font and measuring.
    const auto before = (double) call ("getStringWidth", { "Hello" });
    call ("setFont", { "Default", 26 });
    const auto bigger = (double) call ("getStringWidth", { "Hello" });
    EXPECT_GT (before, 0.0);
    EXPECT_GT (bigger, before * 1.5);
    EXPECT_FLOAT_EQ (g.currentKerning, 0.0f);

    // The same size with added spacing must measure wider. This and the earlier setFont are the
    // two actions counted at the end.
    call ("setFontWithSpacing", { "Default", 26, 0.1 });
    EXPECT_FLOAT_EQ (g.currentKerning, 0.1f);
    EXPECT_GT ((double) call ("getStringWidth", { "Hello" }), bigger);

    // Measuring records nothing.
    EXPECT_EQ (flush().size(), 2u);
}

// Whether a method records something or, for arguments it cannot use, nothing, the script gets
// undefined back (not the void value, which typeof tells apart); getStringWidth alone answers
// with a value.
TEST_F (GraphicsObjectTest, EveryMethodAnswersUndefined)
{
    // The list is a view of an array that lives as long as cases, because aggregate initialisation
    // extends its lifetime. With a constructor in Case the view would dangle.
    struct Case { const char* name; std::initializer_list<juce::var> args; };

    const auto area = array ({ 0, 0, 10, 10 });
    const juce::var black ((juce::int64) 0xff000000), white ((juce::int64) 0xffffffff);
    auto triangle = newPath();
    // Gives the path real bounds of 5 by 5, so the calls using it get further than those with the
    // empty path.
    callMethod (*dynamic_cast<ApiClass*> (triangle.getObject()), "addTriangle", { array ({ 0, 0 }), array ({ 5, 5 }), array ({ 0, 5 }) });

    // The cases run in this order on one object, and the order matters: the first blur finds no
    // layer, while the box blur and second mask run between beginLayer and endLayer.
    const Case cases[] = {
        { "fillAll", { black } },
        { "gaussianBlur", { 4 } },                                       // no layer open: dropped
        { "applyMask", { triangle, area, false } },
        { "setGradientFill", { array ({ 0, 1, 2, 3, 4 }) } },            // too short: nothing
        { "setGradientFill", { array ({ black, 0, 0, white, 10, 10 }) } },
        { "drawImage", { "never loaded", area, 0, 0 } },                 // the placeholder
        { "addNoise", { 0.5 } },
        { "addNoise", { "no settings" } },
        { "drawDropShadowFromPath", { 5, area, black, 3, array ({ 1, 1 }) } },
        { "drawInnerShadowFromPath", { triangle, area, black, 3, array ({ 1, 1 }) } },
        { "fillPath", { 5, area } },
        { "fillPath", { newPath(), area } },                             // empty bounds
        { "drawPath", { triangle, area, 1 } },
        { "fillTriangle", { area, 0.5 } },
        { "drawMarkdownText", { 5 } },
        { "drawSVG", { 5, area, 1 } },
        { "drawFFTSpectrum", { 5, area } },
        { "beginLayer", { false } },
        { "applyMask", { triangle, area, true } },
        { "boxBlur", { 2 } },
        { "endLayer", {} },
        { "beginBlendLayer", { "no such mode", 1 } },
        { "rotate", { 1, array ({ 5, 5 }) } },
        { "drawRepaintMarker", { "x" } },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (callMethod (g, c.name, c.args).isUndefined()) << c.name;

    EXPECT_TRUE (call ("getStringWidth", { "Hello" }).isDouble());
}

TEST_F (GraphicsObjectTest, SanitisedFloatsReadZeroForNonFiniteValues)
{
    call ("drawRect", { array ({ 0, 0, 10, 10 }), std::numeric_limits<double>::infinity() });
    call ("drawHorizontalLine", { 3, std::numeric_limits<double>::quiet_NaN(), 5 });
    const auto actions = flush();

    // An exact comparison is right here: a NaN that got through would equal nothing, and an
    // infinity would not equal zero.
    EXPECT_EQ (as<ScriptedDrawActions::drawRect> (actions[0]).borderWidth, 0.0f);
    EXPECT_EQ (as<ScriptedDrawActions::drawHorizontalLine> (actions[1]).left, 0.0f);
}

} // namespace kobu

namespace kobu
{
using namespace kobu::test;

TEST (GraphicsSpectrumTest, ASpectrumIsDrawnUprightOverTheAreaRoundedToEvenPixels)
{
    ScriptingObjects::GraphicsObject::Ptr object { new ScriptingObjects::GraphicsObject (nullptr, nullptr) };
    auto& g = *static_cast<ScriptingObjects::GraphicsObject*> (object.get());

    // Without an FFT object nothing is recorded.
    for (const auto& v : { juce::var(), juce::var (3), juce::var (new ScriptingObjects::PathObject (nullptr)) })
        callMethod (g, "drawFFTSpectrum", { v, array ({ 0, 0, 10, 10 }) });

    g.drawActionHandler.flush();
    EXPECT_TRUE (publishedActions (g).empty());

    // A spectrogram as the FFT object makes it: one row per frame (4), one column per bin (2).
    // The first frame is red, the others blue, bin 0 of the last frame green.
    juce::Image spectrum (juce::Image::ARGB, 2, 4, true);
    spectrum.clear (spectrum.getBounds(), juce::Colours::blue);
    spectrum.clear ({ 0, 0, 2, 1 }, juce::Colours::red);
    spectrum.setPixelAt (0, 3, juce::Colours::green);

    // 10.5 rounds to 10 and 2.5 to 2 (halves to even): the image covers x 10 ... 30, y 2 ... 22,
    // time from left to right (5 pixels a frame) and bin 0 at the bottom (10 pixels a bin).
    g.drawActionHandler.addDrawAction (new ScriptedDrawActions::drawFFTSpectrum (0, spectrum, { 10.5f, 2.5f, 20.0f, 20.0f }));
    g.drawActionHandler.flush();
    const auto image = replay (g, 40, 30);

    // Frame 0 covers x 10 to 15 and frame 3 covers x 25 to 30; bin 1 covers y 2 to 12 and bin 0
    // covers y 12 to 22. So (27, 17) is bin 0 of the last frame, and (20, 17) is in frame 2.
    const struct { int x, y; juce::Colour expected; } cases[] = {
        { 12, 7, juce::Colours::red },   { 12, 17, juce::Colours::red },     // the first frame, at the left
        { 27, 17, juce::Colours::green }, { 27, 7, juce::Colours::blue },    // bin 0 of the last frame, at the bottom right
        { 20, 17, juce::Colours::blue },
        { 10, 2, juce::Colours::red },    { 29, 21, juce::Colours::green },  // the corners of the area
    };

    for (const auto& c : cases)
        EXPECT_EQ (image.getPixelAt (c.x, c.y), c.expected) << c.x << ", " << c.y;

    // One pixel beyond each of the four sides must be empty, which together with the corner points
    // pins the rounded area exactly.
    EXPECT_EQ (image.getPixelAt (9, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (30, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 22).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 1).getAlpha(), 0);
}

} // namespace kobu
