/*
 * Converts rectangles between script values and juce::Rectangle, and supplies the methods that
 * scripts call on a rectangle object. A call finds its function in the map that FunctionMap's
 * constructor fills at the end; that function resolves thisObject to the rectangle and passes it,
 * with the arguments, to the matching entry of methodTable. The removeFrom and set entries change
 * the rectangle they are called on through setRectangle(), which keeps its property set in step.
 * The others leave it alone and answer a clone, the object itself or a plain value.
 */
#include "scripting/graphics/ScriptRectangle.h"

#include "update/FloatSanitizers.h"

#include <cmath>
#include <cstring>

namespace kobu
{

float sanitiseFloat (float value) noexcept
{
    return FloatSanitizers::sanitizeFloatNumber (value);
}

namespace
{
    const char* const needs4Elements = "Rectangle array needs 4 elements";
    const char* const notAnArray = "Rectangle data is not an array";

    // Rounds to the nearest integer and a tie to the even one in the default rounding mode: 2.5
    // gives 2 and 3.5 gives 4. NaN and the infinities give 0.
    int roundHalfToEven (double v) noexcept
    {
        if (! std::isfinite (v))
            return 0;

        // The clamp comes before the cast because converting a double outside the int range is
        // undefined: 1e12 becomes the largest int.
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(),
                                   std::nearbyint (v));
    }

    // The reader behind both public functions: they differ only in how an array element and a
    // rectangle object become numbers, so they pass these two steps in. Any failure gives an empty
    // rectangle, and the result pointer may be null.
    template <typename Result, typename ReadElement, typename ReadObject>
    Result readRectangleValue (const juce::var& value, juce::Result* result, ReadElement readElement, ReadObject readObject)
    {
        if (auto* array = value.getArray())
        {
            // The length is checked before any element is read, as getReference() below needs
            // valid indices.
            if (array->size() != 4)
            {
                if (result != nullptr)
                    *result = juce::Result::fail (needs4Elements);

                return {};
            }

            if (result != nullptr)
                *result = juce::Result::ok();

            return { readElement (array->getReference (0)), readElement (array->getReference (1)),
                     readElement (array->getReference (2)), readElement (array->getReference (3)) };
        }

        // A rectangle object is converted without writing to the result, so the caller sees there
        // what it held before the call.
        if (auto* r = dynamic_cast<RectangleDynamicObject*> (value.getObject()))
            return readObject (*r);

        if (result != nullptr)
            *result = juce::Result::fail (notAnArray);

        return {};
    }
}

juce::Rectangle<float> getRectangleFromVar (const juce::var& value, juce::Result* result)
{
    // Each array element goes through var's double conversion, is narrowed to float and then
    // sanitised.
    return readRectangleValue<juce::Rectangle<float>> (value, result,
        [] (const juce::var& v) { return sanitiseFloat ((float) (double) v); },
        [] (const RectangleDynamicObject& r) { return r.getRectangle().toFloat(); });
}

juce::Rectangle<int> getIntRectangleFromVar (const juce::var& value, juce::Result* result)
{
    // The two forms treat fractions differently: an array element takes var's int conversion,
    // which cuts a double off, while an object's field is rounded. A width of 2.7 gives 2 from an
    // array and 3 from an object.
    return readRectangleValue<juce::Rectangle<int>> (value, result,
        [] (const juce::var& v) { return (int) v; },
        [] (const RectangleDynamicObject& r)
        {
            return juce::Rectangle<int> (roundHalfToEven (r.x), roundHalfToEven (r.y),
                                         roundHalfToEven (r.width), roundHalfToEven (r.height));
        });
}

juce::var rectangleToScriptValue (juce::Rectangle<float> r, bool asObject)
{
    // Widening is exact but does not restore digits that the float never held: 0.1f arrives in the
    // script as about 0.100000001.
    const auto d = r.toDouble();

    if (asObject)
        return juce::var (new ScriptingObjects::ScriptRectangle (d));

    return juce::Array<juce::var> { d.getX(), d.getY(), d.getWidth(), d.getHeight() };
}

namespace ScriptingObjects
{

ScriptRectangle::ScriptRectangle() = default;

ScriptRectangle::ScriptRectangle (double newX, double newY, double newWidth, double newHeight)
    : RectangleDynamicObject (newX, newY, newWidth, newHeight)
{
}

ScriptRectangle::ScriptRectangle (juce::Rectangle<double> r)
    : ScriptRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight())
{
}

ScriptRectangle::~ScriptRectangle() = default;

// Overridden so that cloneWithRectangle(), which copies through clone(), gives scripts a
// ScriptRectangle again and not the base class.
juce::DynamicObject::Ptr ScriptRectangle::clone()
{
    return new ScriptRectangle (x, y, width, height);
}

bool ScriptRectangle::assignByName (const juce::Identifier& name, const juce::var& newValue)
{
    // setProperty() ignores unknown names silently, so the name is tested first to tell the caller
    // that nothing was assigned.
    if (! hasProperty (name))
        return false;

    setProperty (name, newValue);
    return true;
}

namespace
{
    // The index order must stay the one that getAssignedValue() uses, or an assignment by index
    // would write one field and read another. There is no range check here: the index must be 0 to
    // 3.
    const juce::Identifier& fieldName (int index)
    {
        static const juce::Identifier names[] = { "x", "y", "width", "height" };
        return names[index];
    }
}

void ScriptRectangle::assign (int index, juce::var newValue)
{
    // An index outside 0 to 3 is ignored. Going through setProperty() converts the value and
    // updates the property set together with the field.
    if (juce::isPositiveAndBelow (index, 4))
        setProperty (fieldName (index), newValue);
}

juce::var ScriptRectangle::getAssignedValue (int index) const
{
    // Reads the field directly, which setProperty() and setRectangle() keep equal to the property.
    // An unknown index gives void.
    switch (index)
    {
        case 0: return x;
        case 1: return y;
        case 2: return width;
        case 3: return height;
        default: return {};
    }
}

juce::String ScriptRectangle::getValueText() const
{
    // Separated by spaces and without the base class's brackets, the same text that the script
    // method "toString" returns.
    return juce::String (x) + " " + juce::String (y) + " " + juce::String (width) + " " + juce::String (height);
}

const juce::StringArray& ScriptRectangle::getMethodNames()
{
    // This list is separate from methodTable below and holds the same names in the same order. A
    // method that is added, renamed or removed must be changed in both places.
    static const juce::StringArray names {
        "removeFromTop", "removeFromLeft", "removeFromRight", "removeFromBottom", "withX", "withY",
        "withLeft", "withRight", "withBottom", "withBottomY", "withWidth", "withHeight", "withCentre",
        "withSize", "withSizeKeepingCentre", "translated", "withTrimmedBottom", "withTrimmedLeft",
        "withTrimmedRight", "withTrimmedTop", "scaled", "setPosition", "setSize", "setCentre",
        "constrainedWithin", "contains", "intersects", "getUnion", "getIntersection", "toString",
        "isEmpty", "toArray", "reduced", "expanded", "withAspectRatioLike"
    };

    return names;
}

//==============================================================================
namespace
{
    using Args = juce::var::NativeFunctionArgs;
    using R = juce::Rectangle<double>;
    using Method = juce::var (*) (RectangleDynamicObject&, const Args&);

    RectangleDynamicObject* self (const Args& a)
    {
        // Null when the call's thisObject is no rectangle object; FunctionMap's functions test for
        // that before they run a method.
        return dynamic_cast<RectangleDynamicObject*> (a.thisObject.getObject());
    }

    // The nearest float to v, widened again. The float is held in a volatile: written as a
    // plain cast pair, the optimiser passed the unrounded value on.
    double rectThroughFloat (double v) noexcept
    {
        const volatile float f = (float) v;
        return (double) f;
    }

    // The first argument, or 0 without arguments.
    double rectFirstNumber (const Args& a)
    {
        return a.numArguments > 0 ? (double) a.arguments[0] : 0.0;
    }

    // The first and second arguments; a missing one is 0 (one argument does not fill both).
    std::pair<double, double> rectNumberPair (const Args& a)
    {
        // With the single argument 5 the pair is (5, 0), so withSize(5) gives a height of 0 and
        // translated(5) moves along x only.
        return { rectFirstNumber (a), a.numArguments >= 2 ? (double) a.arguments[1] : 0.0 };
    }

    juce::var rectWithValues (const Args& a, double nx, double ny, double nw, double nh)
    {
        // The clone is taken from thisObject, so the result has the class of the rectangle that
        // the method was called on.
        return RectangleDynamicObject::cloneWithRectangle (a.thisObject, { nx, ny, nw, nh });
    }

    juce::var rectWithRect (const Args& a, R r)
    {
        return RectangleDynamicObject::cloneWithRectangle (a.thisObject, r);
    }

    // A rectangle argument, or none: then the method answers the fallback.
    bool rectReadArgument (const Args& a, R& r)
    {
        // Takes the whole argument list, so further arguments after a rectangle object make the
        // read fail. The values are copied out, which lets a rectangle be passed to its own
        // method.
        return RectangleDynamicObject::rectangleFromArguments (a, r);
    }

    // The one-or-two factor forms of "reduced" and "expanded": false for another count.
    bool rectDeltaArguments (const Args& a, double& dx, double& dy)
    {
        // On false dx and dy are left unset, so a caller must return without reading them.
        if (a.numArguments == 1)      { dx = dy = (double) a.arguments[0]; return true; }
        if (a.numArguments == 2)      { dx = (double) a.arguments[0]; dy = (double) a.arguments[1]; return true; }
        return false;
    }

    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // type Method. In each one s is the object in a.thisObject, so a change to s is seen by every
    // script variable that holds this rectangle.
    const std::pair<const char*, Method> methodTable[] = {
        { "removeFromTop", [] (RectangleDynamicObject& s, const Args& a)
          {
              const auto amount = rectFirstNumber (a);
              // The strip is never taller than the rectangle. Taking 20 from { 0, 0, 100, 50 }
              // leaves { 0, 20, 100, 30 } and returns { 0, 0, 100, 20 }; taking 80 is cut to 50
              // and leaves a height of 0.
              const auto m = s.height < amount ? s.height : amount;
              // Kept before setRectangle() moves s.y, as the returned strip starts at the old top.
              const auto y0 = s.y;
              s.setRectangle ({ s.x, s.y + m, s.width, s.height - m });
              return rectWithValues (a, s.x, y0, s.width, m);
          } },
        { "removeFromLeft", [] (RectangleDynamicObject& s, const Args& a)
          {
              const auto amount = rectFirstNumber (a);
              const auto m = s.width < amount ? s.width : amount;
              // The old left edge is needed for the returned strip, and setRectangle() overwrites
              // it on the next line.
              const auto x0 = s.x;
              s.setRectangle ({ s.x + m, s.y, s.width - m, s.height });
              return rectWithValues (a, x0, s.y, m, s.height);
          } },
        { "removeFromRight", [] (RectangleDynamicObject& s, const Args& a)
          {
              const auto amount = rectFirstNumber (a);
              const auto m = s.width < amount ? s.width : amount;
              // Computed from the old width, so it must stand before setRectangle(). With x = 10
              // and width = 100, taking 30 returns a strip at x = 80 and leaves a width of 70.
              const auto removedX = s.x + s.width - m;
              s.setRectangle ({ s.x, s.y, s.width - m, s.height });
              return rectWithValues (a, removedX, s.y, m, s.height);
          } },
        { "removeFromBottom", [] (RectangleDynamicObject& s, const Args& a)
          {
              const auto amount = rectFirstNumber (a);
              const auto m = s.height < amount ? s.height : amount;
              // The strip starts where the shortened rectangle will end, and s.height still has
              // its old value here.
              const auto removedY = s.y + s.height - m;
              s.setRectangle ({ s.x, s.y, s.width, s.height - m });
              return rectWithValues (a, s.x, removedY, s.width, m);
          } },
        { "withX",       [] (RectangleDynamicObject& s, const Args& a) { return rectWithValues (a, rectFirstNumber (a), s.y, s.width, s.height); } },
        { "withY",       [] (RectangleDynamicObject& s, const Args& a) { return rectWithValues (a, s.x, rectFirstNumber (a), s.width, s.height); } },
        { "withLeft",    [] (RectangleDynamicObject& s, const Args& a) { const auto v = rectFirstNumber (a); return rectWithValues (a, v, s.y, juce::jmax (0.0, s.x + s.width - v), s.height); } },
        { "withRight",   [] (RectangleDynamicObject& s, const Args& a) { const auto v = rectFirstNumber (a); return rectWithValues (a, juce::jmin (s.x, v), s.y, juce::jmax (0.0, v - s.x), s.height); } },
        { "withBottom",  [] (RectangleDynamicObject& s, const Args& a) { const auto v = rectFirstNumber (a); return rectWithValues (a, s.x, juce::jmin (s.y, v), s.width, juce::jmax (0.0, v - s.y)); } },
        { "withBottomY", [] (RectangleDynamicObject& s, const Args& a) { return rectWithValues (a, s.x, rectFirstNumber (a) - s.height, s.width, s.height); } },
        { "withWidth",   [] (RectangleDynamicObject& s, const Args& a) { return rectWithValues (a, s.x, s.y, juce::jmax (0.0, rectFirstNumber (a)), s.height); } },
        { "withHeight",  [] (RectangleDynamicObject& s, const Args& a) { return rectWithValues (a, s.x, s.y, s.width, juce::jmax (0.0, rectFirstNumber (a))); } },
        { "withCentre",  [] (RectangleDynamicObject& s, const Args& a)
          {
              const auto [cx, cy] = rectNumberPair (a);
              // Half the size is subtracted on each axis: a 40 x 20 rectangle centred on (100, 50)
              // gets the position (80, 40).
              return rectWithValues (a, cx - s.width * 0.5, cy - s.height * 0.5, s.width, s.height);
          } },
        { "withSize",    [] (RectangleDynamicObject& s, const Args& a)
          {
              const auto [nw, nh] = rectNumberPair (a);
              // Negative sizes become 0, and the top left corner stays where it is.
              return rectWithValues (a, s.x, s.y, juce::jmax (0.0, nw), juce::jmax (0.0, nh));
          } },
        { "withSizeKeepingCentre", [] (RectangleDynamicObject& s, const Args& a)
          {
              const auto [nw, nh] = rectNumberPair (a);
              // Half of the size difference goes to each side. With x = 10 and width = 100 the
              // centre is 60; a new width of 40 gives x = 40 and the same centre. The new size is
              // used as given, without a lower limit.
              return rectWithValues (a, s.x + (s.width - nw) * 0.5, s.y + (s.height - nh) * 0.5, nw, nh);
          } },
        { "translated",  [] (RectangleDynamicObject& s, const Args& a)
          {
              const auto [dx, dy] = rectNumberPair (a);
              return rectWithValues (a, s.x + dx, s.y + dy, s.width, s.height);
          } },
        { "withTrimmedBottom", [] (RectangleDynamicObject& s, const Args& a) { return rectWithValues (a, s.x, s.y, s.width, juce::jmax (0.0, s.height - rectFirstNumber (a))); } },
        { "withTrimmedLeft",   [] (RectangleDynamicObject& s, const Args& a)
          {
              const auto left = s.x + rectFirstNumber (a);
              // The right edge stays in place until the left one passes it. With x = 10 and width
              // = 100, trimming 30 gives x = 40 and width 70; trimming 150 gives x = 160 and width
              // 0.
              return rectWithValues (a, left, s.y, juce::jmax (0.0, (s.x + s.width) - left), s.height);
          } },
        { "withTrimmedRight",  [] (RectangleDynamicObject& s, const Args& a) { return rectWithValues (a, s.x, s.y, juce::jmax (0.0, s.width - rectFirstNumber (a)), s.height); } },
        { "withTrimmedTop",    [] (RectangleDynamicObject& s, const Args& a)
          {
              const auto top = s.y + rectFirstNumber (a);
              // The bottom edge is fixed in the same way: the height shrinks by the trimmed amount
              // and stops at 0, while top goes on moving.
              return rectWithValues (a, s.x, top, s.width, juce::jmax (0.0, (s.y + s.height) - top));
          } },
        { "scaled", [] (RectangleDynamicObject& s, const Args& a)
          {
              if (a.numArguments != 1 && a.numArguments != 2)
                  return a.thisObject;

              // The factors form a single-precision scaling transform.
              const auto sx = (double) (float) (double) a.arguments[0];
              // A single factor scales both axes.
              const auto sy = a.numArguments == 2 ? (double) (float) (double) a.arguments[1] : sx;

              // The edges are scaled about the origin (0, 0), not about the rectangle's own
              // corner, so the position changes too.
              const double xs[] = { s.x * sx, (s.x + s.width) * sx };
              const double ys[] = { s.y * sy, (s.y + s.height) * sy };
              // A negative factor swaps the edges, and sorting them keeps the size from turning
              // negative. With x = 10, width = 20 and a factor of -1 the edges are -10 and -30,
              // which gives left = -30 and width 20.
              const auto left = juce::jmin (xs[0], xs[1]), right = juce::jmax (xs[0], xs[1]);
              const auto top = juce::jmin (ys[0], ys[1]), bottom = juce::jmax (ys[0], ys[1]);
              return rectWithValues (a, left, top, right - left, bottom - top);
          } },
        { "setPosition", [] (RectangleDynamicObject& s, const Args& a)
          {
              const auto [nx, ny] = rectNumberPair (a);
              // Moves the rectangle itself and returns void, so the call cannot be chained.
              s.setRectangle ({ nx, ny, s.width, s.height });
              return juce::var();
          } },
        { "setSize", [] (RectangleDynamicObject& s, const Args& a)
          {
              const auto [nw, nh] = rectNumberPair (a);
              // The size is stored as given, whereas withSize raises negative values to 0.
              s.setRectangle ({ s.x, s.y, nw, nh });
              return juce::var();
          } },
        { "setCentre", [] (RectangleDynamicObject& s, const Args& a)
          {
              const auto [cx, cy] = rectNumberPair (a);
              // The same arithmetic as withCentre, applied to the rectangle itself.
              s.setRectangle ({ cx - s.width * 0.5, cy - s.height * 0.5, s.width, s.height });
              return juce::var();
          } },
        { "constrainedWithin", [] (RectangleDynamicObject& s, const Args& a)
          {
              R area;

              // Without a readable area the object itself is returned, not a clone.
              if (! rectReadArgument (a, area))
                  return a.thisObject;

              // The far limit is the last position at which the rectangle still fits. For an area
              // from 0 to 100, x = 90 and width = 30 give min (90, 70) = 70. A rectangle wider
              // than the area has a limit of 0, so it starts at the area's left edge, and its
              // width is cut to the area's below.
              const auto nx = s.x < area.getX() ? area.getX() : juce::jmin (s.x, area.getX() + juce::jmax (0.0, area.getWidth() - s.width));
              const auto ny = s.y < area.getY() ? area.getY() : juce::jmin (s.y, area.getY() + juce::jmax (0.0, area.getHeight() - s.height));
              return rectWithValues (a, nx, ny, juce::jmin (s.width, area.getWidth()), juce::jmin (s.height, area.getHeight()));
          } },
        { "contains", [] (RectangleDynamicObject& s, const Args& a)
          {
              R o;

              // A rectangle argument is tried first, so four numbers mean a rectangle and not a
              // point. Shared edges count as inside here: a rectangle contains itself.
              if (rectReadArgument (a, o))
                  return juce::var (o.getX() >= s.x && o.getY() >= s.y
                                    && s.x + s.width >= o.getX() + o.getWidth() && s.y + s.height >= o.getY() + o.getHeight());

              double px, py;

              // Two numbers are a point. Three numbers, or more than four, get here as well, and
              // only the first two are used.
              if (a.numArguments >= 2)
              {
                  px = (double) a.arguments[0];
                  py = (double) a.arguments[1];
              }
              else if (auto* array = a.numArguments == 1 ? a.arguments[0].getArray() : nullptr; array != nullptr && array->size() == 2)
              {
                  px = (double) array->getReference (0);
                  py = (double) array->getReference (1);
              }
              else
              {
                  return juce::var (false);
              }

              // The left and top edges belong to the rectangle, the right and bottom ones do not.
              // With x = 0 and width = 10, a px of 0 is inside and a px of 10 is outside.
              return juce::var (px >= s.x && py >= s.y && px < s.x + s.width && py < s.y + s.height);
          } },
        { "intersects", [] (RectangleDynamicObject& s, const Args& a)
          {
              R o;

              if (! rectReadArgument (a, o))
                  return juce::var (false);

              // Strict comparisons keep rectangles that only touch from intersecting: 0 to 10 and
              // 10 to 20 fail at 10 < 10. A rectangle without width or height intersects nothing.
              return juce::var (o.getX() < s.x + s.width && o.getY() < s.y + s.height
                                && s.x < o.getX() + o.getWidth() && s.y < o.getY() + o.getHeight()
                                && s.width > 0 && s.height > 0 && o.getWidth() > 0 && o.getHeight() > 0);
          } },
        { "getUnion", [] (RectangleDynamicObject& s, const Args& a)
          {
              R o;

              if (! rectReadArgument (a, o))
                  return a.thisObject;

              // An empty rectangle adds nothing to a union; its position would otherwise stretch
              // the result. An empty argument gives a copy of this rectangle, and an empty
              // rectangle gives the argument.
              if (o.getWidth() <= 0 || o.getHeight() <= 0)
                  return rectWithRect (a, s.getRectangle());

              if (s.width <= 0 || s.height <= 0)
                  return rectWithRect (a, o);

              // The far edges are reduced by the new origin to get the size. { 0, 0, 10, 10 } and
              // { 20, 5, 10, 10 } give { 0, 0, 30, 15 }.
              const auto nx = juce::jmin (s.x, o.getX()), ny = juce::jmin (s.y, o.getY());
              return rectWithValues (a, nx, ny, juce::jmax (s.x + s.width, o.getRight()) - nx, juce::jmax (s.y + s.height, o.getBottom()) - ny);
          } },
        { "getIntersection", [] (RectangleDynamicObject& s, const Args& a)
          {
              R o;

              if (! rectReadArgument (a, o))
                  return a.thisObject;

              double ox = o.getX(), oy = o.getY(), ow = o.getWidth(), oh = o.getHeight();
              const auto nx = juce::jmax (s.x, ox);
              // The nearer right edge minus the larger left edge is the overlap. For { 0, 0, 10,
              // 10 } and { 5, 5, 10, 10 } that is min (10, 15) - 5 = 5 on both axes, and the
              // result is { 5, 5, 5, 5 }.
              ow = juce::jmin (s.x + s.width, ox + ow) - nx;

              if (ow > 0)
              {
                  const auto ny = juce::jmax (s.y, oy);
                  oh = juce::jmin (s.y + s.height, oy + oh) - ny;

                  if (oh > 0)
                  {
                      // The position is taken over only when both axes overlap. Otherwise the
                      // width or the height is 0 or less, which "isEmpty" reports as empty.
                      ox = nx;
                      oy = ny;
                  }
              }

              return rectWithValues (a, ox, oy, ow, oh);
          } },
        { "toString", [] (RectangleDynamicObject& s, const Args&)
          {
              return juce::var (juce::String (s.x) + " " + juce::String (s.y) + " " + juce::String (s.width) + " " + juce::String (s.height));
          } },
        { "isEmpty", [] (RectangleDynamicObject& s, const Args&) { return juce::var (s.width <= 0 || s.height <= 0); } },
        { "toArray", [] (RectangleDynamicObject& s, const Args&)
          {
              return juce::var (juce::Array<juce::var> { s.x, s.y, s.width, s.height });
          } },
        { "reduced", [] (RectangleDynamicObject& s, const Args& a)
          {
              double dx, dy;

              if (! rectDeltaArguments (a, dx, dy))
                  return rectWithRect (a, s.getRectangle());

              // Both sides move in, so the size loses twice the amount: { 0, 0, 100, 50 } reduced
              // by 10 gives { 10, 10, 80, 30 }. With 60 the size stops at 0 x 0, but the position
              // still moves to (60, 60).
              return rectWithValues (a, s.x + dx, s.y + dy, juce::jmax (0.0, s.width - 2 * dx), juce::jmax (0.0, s.height - 2 * dy));
          } },
        { "expanded", [] (RectangleDynamicObject& s, const Args& a)
          {
              double dx, dy;

              if (! rectDeltaArguments (a, dx, dy))
                  return rectWithRect (a, s.getRectangle());

              // { 10, 10, 20, 20 } expanded by 5 gives { 5, 5, 30, 30 }. Negative amounts shrink
              // the rectangle, which is why the size is limited here too.
              return rectWithValues (a, s.x - dx, s.y - dy, juce::jmax (0.0, s.width + 2 * dx), juce::jmax (0.0, s.height + 2 * dy));
          } },
        { "withAspectRatioLike", [] (RectangleDynamicObject& s, const Args& a)
          {
              R o;

              if (! rectReadArgument (a, o))
                  return rectWithRect (a, s.getRectangle());

              // Height over width: above 1 the model is taller than wide.
              const auto ratio = o.getHeight() / o.getWidth();
              double nx = s.x, ny = s.y, nw, nh;

              if (ratio > 1.0)
              {
                  // A tall model keeps the height and derives the width. A model of 10 x 20 has
                  // the ratio 2, so a 100 x 100 rectangle becomes 50 x 100 and moves right by 25,
                  // which centres it.
                  nw = s.height / ratio;
                  nh = s.height;
                  nx = s.x + std::abs (nw - s.width) * 0.5;
              }
              else
              {
                  // A wide or square model keeps the width and derives the height. A model of 20 x
                  // 10 has the ratio 0.5, so a 100 x 100 rectangle becomes 100 x 50 and moves down
                  // by 25.
                  nw = s.width;
                  nh = ratio * s.width;
                  ny = s.y + std::abs (nh - s.height) * 0.5;
              }

              // The position passes through single precision; the size keeps double precision.
              return rectWithValues (a, rectThroughFloat (nx), rectThroughFloat (ny), nw, nh);
          } },
    };
}

} // namespace ScriptingObjects

//==============================================================================
// The rectangles' method table is filled here, beside the methods.
RectangleDynamicObject::FunctionMap::FunctionMap()
{
    // Runs when the shared table is made, and wraps every method pointer in a function that finds
    // its own rectangle in the call's arguments.
    for (const auto& [name, method] : ScriptingObjects::methodTable)
    {
        // Copied into a plain variable because C++17 does not let a lambda capture a structured
        // binding.
        const auto m = method;
        (*this)[juce::Identifier (name)] = [m] (const ScriptingObjects::Args& a) -> juce::var
        {
            // The methods take a reference, so the null case must end here; such a call answers
            // void.
            if (auto* s = ScriptingObjects::self (a))
                return m (*s, a);

            return {};
        };
    }
}

} // namespace kobu
