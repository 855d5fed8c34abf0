/*
 * Converts between script values and JUCE geometry, and implements the path object that scripts
 * build, load, measure and stroke. The constructor binds script names to lambdas that convert
 * their arguments and then either call juce::Path directly or go through a method of the class
 * where more work is needed. These calls share the single path member, so the drawing commands
 * depend on the order in which a script issues them. Loading from text or bytes ends with a check
 * for finite bounds and drops the whole path if it fails. Position queries walk the path as
 * flattened straight segments, while stroking leaves the source alone and fills a new object.
 */
#include "scripting/graphics/PathObject.h"

#include "complexdata/ComplexDataBase64.h"
#include "scripting/graphics/ScriptRectangle.h"

namespace kobu
{

juce::Point<float> getPointFromVar (const juce::var& value, juce::Result* result)
{
    // The size must be exactly 2: [3, 4, 5] fails and gives the origin, as a plain number does. A
    // caller that passes no result cannot tell such a failure from a real (0, 0).
    if (auto* array = value.getArray(); array != nullptr && array->size() == 2)
    {
        if (result != nullptr)
            *result = juce::Result::ok();

        return { sanitiseFloat ((float) (double) array->getReference (0)),
                 sanitiseFloat ((float) (double) array->getReference (1)) };
    }

    if (result != nullptr)
        *result = juce::Result::fail ("Point needs an array of 2 elements");

    return {};
}

juce::var pointToScriptArray (juce::Point<float> p)
{
    return juce::var (juce::Array<juce::var> { (double) p.x, (double) p.y });
}

juce::PathStrokeType getStrokeTypeFromVar (const juce::var& value)
{
    if (auto* o = value.getDynamicObject())
    {
        // The order must match JUCE's JointStyle and EndCapStyle values, because the index is cast
        // straight to the enum: "beveled" is at index 2 and has the value 2. The comparison is
        // case-sensitive, and a missing or unknown name gives -1, which selects the fallback
        // below.
        static const juce::StringArray joints { "mitered", "curved", "beveled" };
        static const juce::StringArray caps { "butt", "square", "rounded" };

        const auto thickness = sanitiseFloat ((float) (double) o->getProperty ("Thickness"));
        const auto joint = joints.indexOf (o->getProperty ("JointStyle").toString());
        const auto cap = caps.indexOf (o->getProperty ("EndCapStyle").toString());

        return juce::PathStrokeType (thickness,
                                     joint < 0 ? juce::PathStrokeType::mitered : (juce::PathStrokeType::JointStyle) joint,
                                     cap < 0 ? juce::PathStrokeType::butt : (juce::PathStrokeType::EndCapStyle) cap);
    }

    // Plain numbers arrive here, and so does a void value, which converts to a thickness of 0.
    return juce::PathStrokeType (sanitiseFloat ((float) (double) value));
}

bool isFinitePath (const juce::Path& path) noexcept
{
    // Right and bottom are tested as well as the origin, because a finite position plus a finite
    // size can still overflow: 3e38 + 3e38 is infinite as a float.
    const auto b = path.getBounds();
    return std::isfinite (b.getX()) && std::isfinite (b.getY()) && std::isfinite (b.getRight()) && std::isfinite (b.getBottom());
}

namespace ScriptingObjects
{

namespace
{
    using V = const juce::var&;

    // The cast is unchecked, so the lambdas below must be called with a PathObject.
    PathObject& asPath (ApiClass* o)                 { return *static_cast<PathObject*> (o); }
    // The bare conversion, without the sanitiseFloat() step that clean adds. The point readers
    // differ in the same way: rawPoint takes elements as they are and reads a missing one as 0,
    // while getPointFromVar sanitises them and insists on exactly two.
    float num (V v)                                  { return (float) (double) v; }
    float clean (V v)                                { return sanitiseFloat (num (v)); }

    /** Element i of an array as a number; 0 for a missing element or a value of another kind. */
    float element (V v, int i)
    {
        if (auto* a = v.getArray(); a != nullptr && juce::isPositiveAndBelow (i, a->size()))
            return num (a->getReference (i));

        return 0.0f;
    }

    juce::Point<float> rawPoint (V v)                { return { element (v, 0), element (v, 1) }; }

    bool flag (V v, int i)
    {
        if (auto* a = v.getArray(); a != nullptr && juce::isPositiveAndBelow (i, a->size()))
            return (bool) a->getReference (i);

        return false;
    }

    juce::var boundsArray (juce::Rectangle<float> r)
    {
        return juce::var (juce::Array<juce::var> { (double) r.getX(), (double) r.getY(), (double) r.getWidth(), (double) r.getHeight() });
    }
}

// The digit in a registerMethod name is the number of script arguments that follow the object. The
// lambdas capture nothing and find their object through o, and the commands that edit the path
// return undefined.
PathObject::PathObject (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0)
{
    registerMethod1 ("loadFromData", [] (ApiClass* o, V d) { asPath (o).loadFromData (d); return juce::var::undefined(); });
    registerMethod0 ("closeSubPath", [] (ApiClass* o) { asPath (o).path.closeSubPath(); return juce::var::undefined(); });
    registerMethod0 ("clear", [] (ApiClass* o) { asPath (o).path.clear(); return juce::var::undefined(); });
    registerMethod2 ("startNewSubPath", [] (ApiClass* o, V x, V y) { asPath (o).path.startNewSubPath (clean (x), clean (y)); return juce::var::undefined(); });
    registerMethod2 ("lineTo", [] (ApiClass* o, V x, V y) { asPath (o).path.lineTo (clean (x), clean (y)); return juce::var::undefined(); });
    registerMethod4 ("quadraticTo", [] (ApiClass* o, V cx, V cy, V x, V y)
    {
        asPath (o).path.quadraticTo (num (cx), num (cy), num (x), num (y));
        return juce::var::undefined();
    });
    registerMethod4 ("cubicTo", [] (ApiClass* o, V cp1, V cp2, V x, V y)
    {
        // Control points come as arrays but the end point as two separate numbers. A control point
        // that is not an array reads as (0, 0).
        const auto a = rawPoint (cp1), b = rawPoint (cp2);
        asPath (o).path.cubicTo (a.x, a.y, b.x, b.y, num (x), num (y));
        return juce::var::undefined();
    });
    registerMethod4 ("addQuadrilateral", [] (ApiClass* o, V p1, V p2, V p3, V p4)
    {
        const auto a = rawPoint (p1), b = rawPoint (p2), c = rawPoint (p3), d = rawPoint (p4);
        asPath (o).path.addQuadrilateral (a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
        return juce::var::undefined();
    });
    registerMethod3 ("addArc", [] (ApiClass* o, V area, V from, V to)
    {
        const auto r = getRectangleFromVar (area);
        // JUCE wants a centre and radii here, hence the halves: an area at (10, 20) that is 100
        // wide and 60 high gives the centre (60, 50) and the radii 50 and 30. The final true
        // starts a new sub-path, so no line joins the arc to the previous point.
        asPath (o).path.addCentredArc (r.getCentreX(), r.getCentreY(), r.getWidth() * 0.5f, r.getHeight() * 0.5f, 0.0f,
                                       clean (from), clean (to), true);
        return juce::var::undefined();
    });
    registerMethod4 ("addPieSegment", [] (ApiClass* o, V area, V from, V to, V inner)
    {
        const auto r = getRectangleFromVar (area);
        // The inner value is a proportion of the outer size and not a length: 0.5 in an area 100
        // wide leaves a hole 50 wide, and 0 gives a full pie slice.
        asPath (o).path.addPieSegment (r.getX(), r.getY(), r.getWidth(), r.getHeight(), clean (from), clean (to), num (inner));
        return juce::var::undefined();
    });
    registerMethod1 ("addEllipse", [] (ApiClass* o, V area) { asPath (o).path.addEllipse (getRectangleFromVar (area)); return juce::var::undefined(); });
    registerMethod1 ("addRectangle", [] (ApiClass* o, V area) { asPath (o).path.addRectangle (getRectangleFromVar (area)); return juce::var::undefined(); });
    registerMethod2 ("addRoundedRectangle", [] (ApiClass* o, V area, V corner)
    {
        const auto r = getRectangleFromVar (area);
        const auto c = num (corner);
        asPath (o).path.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), c, c, true, true, true, true);
        return juce::var::undefined();
    });
    registerMethod3 ("addRoundedRectangleCustomisable", [] (ApiClass* o, V area, V sizes, V flags)
    {
        const auto r = getRectangleFromVar (area);
        // The sizes are the horizontal and vertical corner radius. The flags run top left, top
        // right, bottom left, bottom right, and a missing one counts as false, so [true, true]
        // rounds just the top corners.
        asPath (o).path.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), element (sizes, 0), element (sizes, 1),
                                             flag (flags, 0), flag (flags, 1), flag (flags, 2), flag (flags, 3));
        return juce::var::undefined();
    });
    registerMethod3 ("addTriangle", [] (ApiClass* o, V p1, V p2, V p3)
    {
        const auto a = rawPoint (p1), b = rawPoint (p2), c = rawPoint (p3);
        asPath (o).path.addTriangle (a, b, c);
        return juce::var::undefined();
    });
    registerMethod4 ("addPolygon", [] (ApiClass* o, V centre, V sides, V radius, V angle)
    {
        asPath (o).addPolygon (getPointFromVar (centre), (int) sides, num (radius), num (angle));
        return juce::var::undefined();
    });
    registerMethod5 ("addArrow", [] (ApiClass* o, V start, V end, V thickness, V headWidth, V headLength)
    {
        asPath (o).path.addArrow ({ getPointFromVar (start), getPointFromVar (end) }, num (thickness), num (headWidth), num (headLength));
        return juce::var::undefined();
    });
    registerMethod5 ("addStar", [] (ApiClass* o, V centre, V points, V inner, V outer, V angle)
    {
        asPath (o).path.addStar (getPointFromVar (centre), (int) points, num (inner), num (outer), num (angle));
        return juce::var::undefined();
    });
    registerMethod5 ("scaleToFit", [] (ApiClass* o, V x, V y, V w, V h, V keep)
    {
        auto& p = asPath (o).path;
        const auto b = p.getBounds();

        // A path without width or height stays as it is: stretched, its empty side would be
        // divided by zero and leave coordinates that are not numbers.
        if (b.isEmpty() || ((bool) keep && (num (w) <= 0.0f || num (h) <= 0.0f)))
            return juce::var::undefined();

        // With keep set, the path keeps its proportions and is centred: a 10 by 20 path fitted
        // into 100 by 100 becomes 50 by 100, 25 in from the left. Without it, each axis is scaled
        // on its own to fill the target.
        p.applyTransform (p.getTransformToScaleToFit (num (x), num (y), num (w), num (h), (bool) keep, juce::Justification::centred));
        return juce::var::undefined();
    });
    registerMethod1 ("roundCorners", [] (ApiClass* o, V radius)
    {
        auto& p = asPath (o).path;
        p = p.createPathWithRoundedCorners (num (radius));
        return juce::var::undefined();
    });
    registerMethod1 ("getPointOnPath", [] (ApiClass* o, V d) { return pointToScriptArray (asPath (o).getPointOnPath (num (d))); });
    registerMethod3 ("getIntersection", [] (ApiClass* o, V start, V end, V keep)
    {
        return asPath (o).getIntersection (getPointFromVar (start), getPointFromVar (end), (bool) keep);
    });
    registerMethod1 ("contains", [] (ApiClass* o, V p) { return juce::var (asPath (o).path.contains (getPointFromVar (p))); });
    registerMethod1 ("getBounds", [] (ApiClass* o, V scale)
    {
        const auto b = asPath (o).path.getBounds();
        const auto s = num (scale);
        // Building the rectangle from two scaled corners sorts them, so a negative scale still
        // gives a positive size: edges at 10 and 30 with a scale of -1 become x = -30 and width
        // 20.
        const juce::Point<float> a (b.getX() * s, b.getY() * s), c (b.getRight() * s, b.getBottom() * s);
        return boundsArray (juce::Rectangle<float> (a, c));
    });
    registerMethod1 ("setBounds", [] (ApiClass* o, V area)
    {
        juce::Result ignored = juce::Result::ok();
        const auto r = getRectangleFromVar (area, &ignored);
        auto& p = asPath (o).path;
        // Two empty sub-paths stretch the bounds over the area without drawing anything. Existing
        // geometry is neither moved nor scaled, so on a path with content the bounds can grow but
        // not shrink.
        p.startNewSubPath (r.getTopLeft());
        p.startNewSubPath (r.getBottomRight());
        return juce::var::undefined();
    });
    // Measured on the outline flattened with a tolerance of 1 (JUCE's default is finer).
    registerMethod0 ("getLength", [] (ApiClass* o) { return juce::var ((double) asPath (o).path.getLength ({}, 1.0f)); });
    registerMethod2 ("createStrokedPath", [] (ApiClass* o, V stroke, V dots) { return asPath (o).createStrokedPath (stroke, dots); });
    registerMethod0 ("toString", [] (ApiClass* o) { return juce::var (asPath (o).path.toString()); });
    registerMethod0 ("toBase64", [] (ApiClass* o) { return juce::var (asPath (o).toBase64()); });
    registerMethod1 ("fromString", [] (ApiClass* o, V text) { asPath (o).fromString (text.toString()); return juce::var::undefined(); });
    registerMethod1 ("getYAt", [] (ApiClass* o, V x) { return asPath (o).getYAt (num (x)); });
}

PathObject::~PathObject() = default;

juce::Identifier PathObject::getObjectName() const
{
    static const juce::Identifier id ("Path");
    return id;
}

juce::String PathObject::getValueText() const
{
    const auto b = path.getBounds();
    return juce::String (b.getX()) + " " + juce::String (b.getY()) + " " + juce::String (b.getWidth()) + " " + juce::String (b.getHeight());
}

void PathObject::fromString (const juce::String& text)
{
    path.restoreFromString (text);

    // Checked after reading, because the parser writes straight into the path; one bad coordinate
    // costs the whole path and not just its own segment.
    if (! isFinitePath (path))
        path.clear();
}

void PathObject::loadFromData (const juce::var& data)
{
    if (data.isString())
    {
        // Cleared before decoding for two reasons: a text that does not decode must not leave the
        // old path behind, and loadPathFromData() appends to what is already there.
        path.clear();
        juce::MemoryBlock block;

        if (ComplexDataBase64::decode (data.toString(), block))
            path.loadPathFromData (block.getData(), block.getSize());

        if (! isFinitePath (path))
            path.clear();

        return;
    }

    if (auto* bytes = data.getArray())
    {
        path.clear();
        juce::MemoryBlock block ((size_t) bytes->size());

        // Each number keeps its lowest eight bits, so -1 is stored as 255 and 256 as 0. The loop
        // fills the whole block, whose memory starts uninitialised.
        for (int i = 0; i < bytes->size(); ++i)
            static_cast<juce::uint8*> (block.getData())[i] = (juce::uint8) ((int) bytes->getReference (i) & 0xff);

        path.loadPathFromData (block.getData(), block.getSize());

        if (! isFinitePath (path))
            path.clear();

        return;
    }

    // Whatever is neither text nor an array ends here. The cast gives null for a number or an
    // object of another type, and the path then keeps its content, unlike in the two branches
    // above, which clear it first.
    if (auto* other = dynamic_cast<PathObject*> (data.getObject()))
        if (other != this)
            path = other->path;
}

juce::String PathObject::toBase64() const
{
    // The 256 bytes are just the first allocation; the stream grows as needed. The text is
    // MemoryBlock's own form, a byte count, a dot and the characters.
    juce::MemoryOutputStream out (256);
    path.writePathToStream (out);
    return out.getMemoryBlock().toBase64Encoding();
}

void PathObject::addPolygon (juce::Point<float> centre, int numSides, float radius, float startAngle)
{
    // Also keeps the division below away from zero. Two sides are accepted and give a line that
    // runs out and back.
    if (numSides < 2)
        return;

    const auto step = juce::MathConstants<float>::twoPi / (float) numSides;

    for (int i = 0; i < numSides; ++i)
    {
        const auto angle = startAngle + (float) i * step;
        // Angle 0 points straight up and, with y growing downwards, angles run clockwise. Four
        // sides around (50, 50) with radius 10 and start angle 0 give (50, 40), (60, 50), (50, 60)
        // and (40, 50).
        const juce::Point<float> p (centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle));

        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }

    path.closeSubPath();
}

juce::var PathObject::getIntersection (juce::Point<float> start, juce::Point<float> end, bool keepSectionOutsidePath) const
{
    // Moved before the line is built, so that the hit test and the clipping below work on the same
    // line.
    start.y -= 0.001f;
    const juce::Line<float> line (start, end);

    bool meets = false;

    // The crossing has to be established first, because getClippedLine() returns a line value
    // whether or not the path was met. Curves are tested as straight pieces, flattened with a
    // tolerance of 1.
    for (juce::PathFlatteningIterator it (path, {}, 1.0f); it.next();)
        if (line.intersects ({ it.x1, it.y1, it.x2, it.y2 }))
        {
            meets = true;
            break;
        }

    if (! meets)
        return false;

    const auto clipped = path.getClippedLine (line, keepSectionOutsidePath);
    // For a line that starts inside the path and ends outside, both settings give the crossing:
    // the outer section starts there and the inner section ends there.
    return pointToScriptArray (keepSectionOutsidePath ? clipped.getStart() : clipped.getEnd());
}

juce::var PathObject::getYAt (float x) const
{
    for (juce::PathFlatteningIterator it (path, {}, 0.6f); it.next();)
    {
        if (it.closesSubPath)
            continue;

        const auto right = juce::jmax (it.x1, it.x2);

        // The range is half-open, so a vertical segment cannot match, which keeps the divisor
        // right - it.x1 above 0. The first match along the path wins.
        if (it.x1 <= x && x < right)
        {
            // Linear interpolation: between (10, 0) and (20, 40), x = 15 gives t = 0.5 and y = 20.
            const auto t = (x - it.x1) / (right - it.x1);
            const auto y = it.y1 * (1.0f - t) + it.y2 * t;

            if (y == -1.0f)
                return {};

            return (double) y;
        }
    }

    return {};
}

// Walks the segments and uses up the distance: with lengths 10 and 20, a distance of 15 leaves 5
// to go along the second. Jumps between sub-paths add no length. A distance past the end gives the
// last end point, and an empty path gives (0, 0).
juce::Point<float> PathObject::getPointOnPath (float distance) const
{
    juce::Point<float> last;

    for (juce::PathFlatteningIterator it (path, {}, 0.6f); it.next();)
    {
        const juce::Line<float> l (it.x1, it.y1, it.x2, it.y2);
        const auto length = l.getLength();

        if (distance <= length)
            return l.getPointAlongLine (distance);

        distance -= length;
        last = l.getEnd();
    }

    return last;
}

juce::var PathObject::createStrokedPath (const juce::var& strokeData, const juce::var& dotData)
{
    const auto stroke = getStrokeTypeFromVar (strokeData);
    auto* result = new PathObject (getScriptProcessor());
    // Takes a reference at once, so the new object is owned before anything else happens and the
    // raw pointer stays valid until the return.
    juce::var resultValue (result);

    juce::Array<float> dashes;
    float dashSum = 0.0f;

    if (auto* dots = dotData.getArray())
    {
        for (const auto& d : *dots)
        {
            const auto length = (float) (double) d;

            // JUCE's dashing never ends when no length is above 0: such lengths are dropped.
            if (std::isfinite (length) && length > 0.0f)
            {
                dashes.add (length);
                dashSum += length;
            }
        }
    }

    // Dashes so short that the outline would take more than maxDashes pieces (a script's
    // lengths may be anything) give the plain outline instead of a stall.
    constexpr float maxDashes = 100000.0f;
    // Estimates the number of pieces: a length of 1000 with dashes [4, 6] gives 1000 / 10 * 2 =
    // 200, while [0.001, 0.001] gives 1000000 and falls back to the plain outline. The empty test
    // must come first, since dashSum is then 0.
    const bool dashed = ! dashes.isEmpty()
                         && path.getLength() / dashSum * (float) dashes.size() < maxDashes;

    if (dashed)
    {
        stroke.createDashedStroke (result->path, path, dashes.getRawDataPointer(), dashes.size(), {}, 1.0f);
    }
    else
    {
        stroke.createStrokedPath (result->path, path, {}, 1.0f);
    }

    const auto b = path.getBounds();
    // Empty sub-paths again: they make the result's bounds cover those of the source, even where a
    // gap between dashes leaves an edge without outline.
    result->path.startNewSubPath (b.getTopLeft());
    result->path.startNewSubPath (b.getBottomRight());
    return resultValue;
}

} // namespace ScriptingObjects
} // namespace kobu
