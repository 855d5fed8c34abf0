/*
 * Exercises a script's path object, mostly by calling its methods by name as a script does and
 * then reading the juce::Path behind it. The fixture gives a test one fresh, empty path, and calls
 * within a test build on what earlier calls left there. Shapes are judged by their points or
 * bounds, stored forms by loading them into a second object, and strokes by the closed outlines
 * they produce. Much of the rest concerns input with no sensible result, where the path must stay
 * as it was, become empty or answer a fixed value.
 */
#include "scripting/graphics/GraphicsTestHelpers.h"

#include "scripting/graphics/PathObject.h"

namespace kobu
{
using namespace kobu::test;
using ScriptingObjects::PathObject;

struct PathObjectTest : public ::testing::Test
{
    // The var owns the reference-counted object and p only refers into it. Members are initialised
    // in the order of declaration, so value has to stay above p.
    juce::var value { new PathObject (nullptr) };
    PathObject& p = *dynamic_cast<PathObject*> (value.getObject());

    juce::var call (const char* name, std::initializer_list<juce::var> args = {})  { return callMethod (p, name, args); }

    // Gathers the starts of sub-paths and the ends of straight lines. Curves and closing elements
    // add no point, so a closed polygon yields just its corners.
    static std::vector<juce::Point<float>> points (const juce::Path& path)
    {
        std::vector<juce::Point<float>> result;

        for (juce::Path::Iterator it (path); it.next();)
            if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
                result.emplace_back (it.x1, it.y1);

        return result;
    }
};

TEST_F (PathObjectTest, PolygonsStartAtTheTopAndTurnClockwise)
{
    // One side makes no polygon and adds nothing, so the corners read below come from the second
    // call alone.
    call ("addPolygon", { array ({ 50, 50 }), 1, 10, 0 });
    EXPECT_TRUE (p.getPath().isEmpty());

    call ("addPolygon", { array ({ 50, 50 }), 4, 10, 0 });
    const auto corners = points (p.getPath());
    // With angle 0 the first corner lies a radius above the centre: 50 - 10 gives (50, 40). As y
    // grows downwards, quarter turns clockwise lead to (60, 50), (50, 60) and (40, 50).
    const std::vector<juce::Point<float>> expected { { 50, 40 }, { 60, 50 }, { 50, 60 }, { 40, 50 } };
    ASSERT_EQ (corners.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_LT (corners[i].getDistanceFrom (expected[i]), 1.0e-4f) << i;
}

TEST_F (PathObjectTest, NonFiniteCoordinatesReadZero)
{
    // Only the bad coordinate is replaced and its partner is kept: (infinity, 5) becomes (0, 5),
    // and (10, NaN) becomes (10, 0).
    call ("startNewSubPath", { std::numeric_limits<double>::infinity(), 5 });
    call ("lineTo", { 10, std::numeric_limits<double>::quiet_NaN() });
    EXPECT_EQ (points (p.getPath()), (std::vector<juce::Point<float>> { { 0, 5 }, { 10, 0 } }));
}

TEST_F (PathObjectTest, StoredFormsReadBackEqual)
{
    call ("addPolygon", { array ({ 50, 50 }), 5, 20, 0.3 });
    call ("addEllipse", { array ({ 0, 0, 30, 10 }) });

    PathObject other (nullptr);
    other.loadFromData (p.toBase64());
    EXPECT_EQ (other.getPath(), p.getPath());

    PathObject fromText (nullptr);
    // JUCE's own parser reads the text here, not fromString(), so toString() has to keep to JUCE's
    // path syntax. The text is compared by its bounds within a tolerance, while the binary forms
    // must be exactly equal.
    fromText.getPath().restoreFromString (call ("toString").toString());
    const auto a = fromText.getPath().getBounds(), b = p.getPath().getBounds();
    EXPECT_LT (a.getTopLeft().getDistanceFrom (b.getTopLeft()) + a.getBottomRight().getDistanceFrom (b.getBottomRight()), 0.01f);

    // An array of bytes is the stream form too.
    juce::MemoryOutputStream out;
    p.getPath().writePathToStream (out);
    juce::Array<juce::var> bytes;

    // Going through uint8 keeps the values within 0 to 255; a signed char would turn the upper
    // half negative.
    for (size_t i = 0; i < out.getDataSize(); ++i)
        bytes.add ((int) static_cast<const juce::uint8*> (out.getData())[i]);

    PathObject fromBytes (nullptr);
    fromBytes.loadFromData (bytes);
    EXPECT_EQ (fromBytes.getPath(), p.getPath());
}

TEST_F (PathObjectTest, DamagedDataLeavesTheObjectEmptyOrAsItWas)
{
    // A text counts as path data even if it can't be decoded, so the old path is dropped. A number
    // or a void value is no path data at all and leaves the path alone.
    struct Case { juce::var data; bool empties; };
    const Case cases[] = {
        { "-1.abc", true },             // JUCE's decoder would take these sizes on trust
        { "3000000000.abc", true },
        { "12.", true },
        { "not base64 at all", true },
        { 42, false },
        { juce::var(), false },
    };

    for (const auto& c : cases)
    {
        // The rectangle is put back for every case; otherwise the first case that empties the path
        // would leave nothing for the later ones to keep.
        p.getPath().clear();
        p.getPath().addRectangle (0.0f, 0.0f, 5.0f, 5.0f);
        p.loadFromData (c.data);
        EXPECT_EQ (p.getPath().isEmpty(), c.empties) << c.data.toString();
    }

    // Loading its own path changes nothing.
    p.loadFromData (value);
    // Source and target are the same object here, so clearing the target before reading the source
    // would lose the rectangle.
    EXPECT_EQ (p.getPath().getBounds(), juce::Rectangle<float> (0, 0, 5, 5));
}

TEST_F (PathObjectTest, MeasuringAlongThePath)
{
    // An empty path has length 0, and a point asked for at distance 5 is the origin.
    EXPECT_EQ ((double) call ("getLength"), 0.0);
    EXPECT_EQ (juce::JSON::toString (call ("getPointOnPath", { 5 }), true), "[0.0, 0.0]");

    // Both lines span x from 0 to 10, but the second is drawn from right to left.
    PathObject rising (nullptr), falling (nullptr);
    rising.getPath().startNewSubPath (0.0f, 0.0f);
    rising.getPath().lineTo (10.0f, 10.0f);
    falling.getPath().startNewSubPath (10.0f, 0.0f);
    falling.getPath().lineTo (0.0f, 10.0f);

    EXPECT_NEAR ((double) rising.getYAt (5.0f), 5.0, 1.0e-5);
    // The end of a line doesn't belong to it: x = 10 on the line from 0 to 10 finds nothing.
    EXPECT_TRUE (rising.getYAt (10.0f).isVoid());

    // A line drawn towards smaller x isn't found at any of these positions, although 5 lies in the
    // middle of it.
    for (auto x : { 0.0f, 5.0f, 9.0f })
        EXPECT_TRUE (falling.getYAt (x).isVoid()) << x;

    EXPECT_FALSE ((bool) rising.getIntersection ({ 20.0f, 0.0f }, { 30.0f, 10.0f }, false));
}

// The commands answer the script's undefined value; the void value is getYAt()'s answer for an
// x that no line covers, which a script tells apart from it.
TEST_F (PathObjectTest, CommandsAnswerUndefined)
{
    struct Case { const char* name; std::initializer_list<juce::var> args; };

    const auto area = array ({ 0, 0, 10, 10 });
    const auto point = array ({ 1, 2 });

    // The cases share one path and run in this order: the first scaleToFit needs it empty, the
    // later one needs the shapes added in between. The argument of loadFromData is made while this
    // table is built, before the loop, so it holds the data of an empty path.
    const Case cases[] = {
        { "scaleToFit", { 0, 0, 10, 10, true } },     // an empty path: nothing to fit
        { "startNewSubPath", { 0, 0 } },
        { "lineTo", { 5, 5 } },
        { "quadraticTo", { 1, 1, 2, 2 } },
        { "cubicTo", { point, point, 3, 3 } },
        { "closeSubPath", {} },
        { "addQuadrilateral", { point, point, point, point } },
        { "addArc", { area, 0, 1 } },
        { "addPieSegment", { area, 0, 1, 0.5 } },
        { "addEllipse", { area } },
        { "addRectangle", { area } },
        { "addRoundedRectangle", { area, 2 } },
        { "addRoundedRectangleCustomisable", { area, point, array ({ true, false, true, false }) } },
        { "addTriangle", { point, point, point } },
        { "addPolygon", { point, 5, 3, 0 } },
        { "addArrow", { point, array ({ 8, 8 }), 1, 2, 2 } },
        { "addStar", { point, 5, 2, 4, 0 } },
        { "scaleToFit", { 0, 0, 20, 20, false } },
        { "roundCorners", { 1 } },
        { "setBounds", { area } },
        { "loadFromData", { call ("toBase64") } },
        { "fromString", { "m 0 0 l 4 4" } },
        { "clear", {} },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (callMethod (p, c.name, c.args).isUndefined()) << c.name;

    // The last case cleared the path, so no line covers x = 3.
    EXPECT_TRUE (call ("getYAt", { 3 }).isVoid());
}

// The length is that of the outline flattened into lines with a tolerance of 1, so that a
// script's measure of a curve matches the lines that its drawing follows.
TEST_F (PathObjectTest, LengthOfCurvesIsMeasuredOnTheOutlineFlattenedWithToleranceOne)
{
    call ("addEllipse", { array ({ 0, 0, 300, 40 }) });
    call ("addArc", { array ({ 20, 20, 90, 90 }), 0.3, 2.9 });

    // Adds up the straight pieces of the flattened outline, the reference that getLength() is held
    // against.
    const auto flattenedLength = [&] (float tolerance)
    {
        double sum = 0.0;

        for (juce::PathFlatteningIterator it (p.getPath(), {}, tolerance); it.next();)
            sum += juce::Line<float> (it.x1, it.y1, it.x2, it.y2).getLength();

        return sum;
    };

    // If tolerances 1 and 0.6 gave the same length for these curves, the comparison below would
    // pass with either and prove nothing.
    ASSERT_GT (std::abs (flattenedLength (1.0f) - flattenedLength (0.6f)), 1.0e-3) << "the curves must tell the tolerances apart";
    EXPECT_NEAR ((double) call ("getLength"), flattenedLength (1.0f), 1.0e-3);
}

// A path is fitted into the area; one whose bounds are empty (a straight horizontal or vertical
// line) stays as it is, with or without proportions, and so does any path that is to keep its
// proportions in an empty area.
TEST_F (PathObjectTest, ScaleToFitFillsTheAreaOrLeavesWhatCannotBeFitted)
{
    struct Case
    {
        const char* what;
        std::vector<float> line;        // a polyline x0, y0, x1, y1, ...
        juce::Rectangle<float> area;
        bool keepProportions;
        juce::Rectangle<float> expected;
    };

    // The 2:1 shape has the bounds (10, 10, 20, 10). Keeping proportions, the smaller of 100 / 20
    // and 100 / 10 scales it by 5 to 100 x 50, and (100 - 50) / 2 centres it at y = 25.
    const Case cases[] = {
        { "a 2:1 shape, stretched",           { 10, 10, 30, 10, 30, 20 }, { 0, 0, 100, 100 }, false, { 0, 0, 100, 100 } },
        { "a 2:1 shape, centred",             { 10, 10, 30, 10, 30, 20 }, { 0, 0, 100, 100 }, true,  { 0, 25, 100, 50 } },
        { "a horizontal line, stretched",     { 0, 5, 10, 5 },            { 0, 0, 100, 100 }, false, { 0, 5, 10, 0 } },
        { "a horizontal line, centred",       { 0, 5, 10, 5 },            { 0, 0, 100, 100 }, true,  { 0, 5, 10, 0 } },
        { "a vertical line, stretched",       { 3, 0, 3, 8 },             { 0, 0, 100, 100 }, false, { 3, 0, 0, 8 } },
        { "an area without width, stretched", { 10, 10, 30, 10, 30, 20 }, { 0, 0, 0, 100 },   false, { 0, 0, 0, 100 } },
        { "an area without width, centred",   { 10, 10, 30, 10, 30, 20 }, { 0, 0, 0, 100 },   true,  { 10, 10, 20, 10 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        call ("clear");
        call ("startNewSubPath", { c.line[0], c.line[1] });

        for (size_t i = 2; i + 1 < c.line.size(); i += 2)
            call ("lineTo", { c.line[i], c.line[i + 1] });

        call ("scaleToFit", { c.area.getX(), c.area.getY(), c.area.getWidth(), c.area.getHeight(), c.keepProportions });

        // Scaling by the size of flat bounds would divide by zero, so the points themselves are
        // checked for infinity and NaN as well as the bounds.
        for (juce::Path::Iterator it (p.getPath()); it.next();)
            EXPECT_TRUE (std::isfinite (it.x1) && std::isfinite (it.y1));

        const auto b = p.getPath().getBounds();
        EXPECT_NEAR (b.getX(), c.expected.getX(), 1.0e-3f);
        EXPECT_NEAR (b.getY(), c.expected.getY(), 1.0e-3f);
        EXPECT_NEAR (b.getWidth(), c.expected.getWidth(), 1.0e-3f);
        EXPECT_NEAR (b.getHeight(), c.expected.getHeight(), 1.0e-3f);
    }
}

TEST_F (PathObjectTest, BoundsScaleAboutTheOriginAndGrowToAnArea)
{
    call ("addRectangle", { array ({ 10, 20, 30, 40 }) });
    // The argument is a scale. With -1, x from 10 to 40 becomes -40 to -10 and y from 20 to 60
    // becomes -60 to -20; the edges swap, so the size stays positive at 30 x 40.
    EXPECT_EQ (juce::JSON::toString (call ("getBounds", { -1 }), true), "[-40.0, -60.0, 30.0, 40.0]");

    call ("clear");
    call ("addRectangle", { array ({ 10, 10, 10, 10 }) });
    // Proportions are not kept: the 10 x 10 square is stretched to 200 x 100.
    call ("setBounds", { array ({ 0, 0, 200, 100 }) });
    EXPECT_EQ (juce::JSON::toString (call ("getBounds", { 1.0 }), true), "[0.0, 0.0, 200.0, 100.0]");
}

TEST_F (PathObjectTest, StrokedOutlinesPlainOrDashed)
{
    call ("startNewSubPath", { 0, 10 });
    call ("lineTo", { 100, 10 });

    auto bounds = [] (const juce::var& v) { return dynamic_cast<PathObject*> (v.getObject())->getPath().getBounds(); };
    // Counts closed outlines, which tells dashes apart from one continuous stroke.
    auto subPaths = [] (const juce::var& v)
    {
        int n = 0;

        for (juce::Path::Iterator it (dynamic_cast<PathObject*> (v.getObject())->getPath()); it.next();)
            n += it.elementType == juce::Path::Iterator::closePath ? 1 : 0;

        return n;
    };

    const auto plain = call ("createStrokedPath", { 2, array ({}) });
    // A dash of 4 and a gap of 2 repeat every 6 units, so the line of 100 gets 17 dashes, starting
    // at 0, 6 and so on up to 96. The last one ends at 100, so the dashed bounds still cover the
    // whole line.
    const auto dashed = call ("createStrokedPath", { 2, array ({ 4, 2 }) });
    EXPECT_TRUE (bounds (plain).contains (p.getPath().getBounds()));
    EXPECT_TRUE (bounds (dashed).contains (p.getPath().getBounds()));
    EXPECT_GT (subPaths (dashed), 10);
    EXPECT_LE (subPaths (plain), 2);

    // Lengths that would never end a dash, or make millions of them, give the plain outline.
    for (auto dashes : { array ({ 0, 0 }), array ({ -1 }), array ({ 1.0e-9 }), array ({ std::numeric_limits<double>::quiet_NaN() }) })
        EXPECT_LE (subPaths (call ("createStrokedPath", { 2, dashes })), 2) << juce::JSON::toString (dashes);

    // The source is unchanged.
    EXPECT_EQ (points (p.getPath()).size(), 2u);
}

} // namespace kobu
