#include "scripting/graphics/ScriptRectangle.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace kobu
{

float sanitiseFloat (float value) noexcept
{
    juce::uint32 bits;
    std::memcpy (&bits, &value, sizeof (bits));
    const auto exponent = bits & 0x7f800000u;
    return (exponent == 0 || exponent == 0x7f800000u) ? 0.0f : value;
}

namespace
{
    const char* const needs4Elements = "Rectangle array needs 4 elements";
    const char* const notAnArray = "Rectangle data is not an array";

    int roundHalfToEven (double v) noexcept
    {
        if (! std::isfinite (v))
            return 0;

        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(),
                                   std::nearbyint (v));
    }

    template <typename Result, typename ReadElement, typename ReadObject>
    Result readRectangleValue (const juce::var& value, juce::Result* result, ReadElement readElement, ReadObject readObject)
    {
        if (auto* array = value.getArray())
        {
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

        if (auto* r = dynamic_cast<RectangleDynamicObject*> (value.getObject()))
            return readObject (*r);

        if (result != nullptr)
            *result = juce::Result::fail (notAnArray);

        return {};
    }
}

juce::Rectangle<float> getRectangleFromVar (const juce::var& value, juce::Result* result)
{
    return readRectangleValue<juce::Rectangle<float>> (value, result,
        [] (const juce::var& v) { return sanitiseFloat ((float) (double) v); },
        [] (const RectangleDynamicObject& r) { return r.getRectangle().toFloat(); });
}

juce::Rectangle<int> getIntRectangleFromVar (const juce::var& value, juce::Result* result)
{
    return readRectangleValue<juce::Rectangle<int>> (value, result,
        [] (const juce::var& v) { return (int) v; },
        [] (const RectangleDynamicObject& r)
        {
            return juce::Rectangle<int> (roundHalfToEven (r.x), roundHalfToEven (r.y),
                                         roundHalfToEven (r.width), roundHalfToEven (r.height));
        });
}

namespace ScriptingObjects
{

ScriptRectangle::ScriptRectangle()                             { registerMethods(); }

ScriptRectangle::ScriptRectangle (double newX, double newY, double newWidth, double newHeight)
    : RectangleDynamicObject (newX, newY, newWidth, newHeight)
{
    registerMethods();
}

ScriptRectangle::ScriptRectangle (juce::Rectangle<double> r)
    : ScriptRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight())
{
}

ScriptRectangle::~ScriptRectangle() = default;

juce::DynamicObject::Ptr ScriptRectangle::clone()
{
    return new ScriptRectangle (x, y, width, height);
}

bool ScriptRectangle::assignByName (const juce::Identifier& name, const juce::var& newValue)
{
    if (! hasProperty (name))
        return false;

    setProperty (name, newValue);
    return true;
}

namespace
{
    const juce::Identifier& fieldName (int index)
    {
        static const juce::Identifier names[] = { "x", "y", "width", "height" };
        return names[index];
    }
}

void ScriptRectangle::assign (int index, juce::var newValue)
{
    if (juce::isPositiveAndBelow (index, 4))
        setProperty (fieldName (index), newValue);
}

juce::var ScriptRectangle::getAssignedValue (int index) const
{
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
    return juce::String (x) + " " + juce::String (y) + " " + juce::String (width) + " " + juce::String (height);
}

const juce::StringArray& ScriptRectangle::getMethodNames()
{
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

    ScriptRectangle* self (const Args& a)
    {
        return dynamic_cast<ScriptRectangle*> (a.thisObject.getObject());
    }

    double number (const Args& a, int i, double fallback = 0.0)
    {
        return i < a.numArguments ? (double) a.arguments[i] : fallback;
    }

    juce::var make (R r)
    {
        return juce::var (new ScriptRectangle (r));
    }

    /** A rectangle argument: a Rectangle object or an array of four numbers. */
    R rectangleArgument (const Args& a, int i)
    {
        if (i >= a.numArguments)
            return {};

        if (auto* r = dynamic_cast<RectangleDynamicObject*> (a.arguments[i].getObject()))
            return r->getRectangle();

        return getRectangleFromVar (a.arguments[i]).toDouble();
    }

    /** A point from (x, y) numbers or an array [x, y] at argument i. */
    juce::Point<double> pointArgument (const Args& a, int i)
    {
        if (i < a.numArguments)
            if (auto* array = a.arguments[i].getArray(); array != nullptr && array->size() >= 2)
                return { (double) array->getReference (0), (double) array->getReference (1) };

        return { number (a, i), number (a, i + 1) };
    }

    using Method = juce::var (*) (ScriptRectangle&, const Args&);

    juce::var removeFrom (ScriptRectangle& s, R (R::*remove) (double), double amount)
    {
        auto r = s.getRectangle();
        const auto removed = (r.*remove) (amount);
        s.setRectangle (r);
        return make (removed);
    }

    const std::pair<const char*, Method> methodTable[] = {
        { "removeFromTop",    [] (ScriptRectangle& s, const Args& a) { return removeFrom (s, &R::removeFromTop, number (a, 0)); } },
        { "removeFromLeft",   [] (ScriptRectangle& s, const Args& a) { return removeFrom (s, &R::removeFromLeft, number (a, 0)); } },
        { "removeFromRight",  [] (ScriptRectangle& s, const Args& a) { return removeFrom (s, &R::removeFromRight, number (a, 0)); } },
        { "removeFromBottom", [] (ScriptRectangle& s, const Args& a) { return removeFrom (s, &R::removeFromBottom, number (a, 0)); } },
        { "withX",            [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().withX (number (a, 0))); } },
        { "withY",            [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().withY (number (a, 0))); } },
        { "withLeft",         [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().withLeft (number (a, 0))); } },
        { "withRight",        [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().withRight (number (a, 0))); } },
        { "withBottom",       [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().withBottom (number (a, 0))); } },
        { "withBottomY",      [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().withBottomY (number (a, 0))); } },
        { "withWidth",        [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().withWidth (number (a, 0))); } },
        { "withHeight",       [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().withHeight (number (a, 0))); } },
        { "withCentre",       [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().withCentre (pointArgument (a, 0))); } },
        { "withSize",         [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().withSize (number (a, 0), number (a, 1))); } },
        { "withSizeKeepingCentre", [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().withSizeKeepingCentre (number (a, 0), number (a, 1))); } },
        { "translated",       [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().translated (number (a, 0), number (a, 1))); } },
        { "withTrimmedBottom", [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().withTrimmedBottom (number (a, 0))); } },
        { "withTrimmedLeft",  [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().withTrimmedLeft (number (a, 0))); } },
        { "withTrimmedRight", [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().withTrimmedRight (number (a, 0))); } },
        { "withTrimmedTop",   [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().withTrimmedTop (number (a, 0))); } },
        { "scaled",           [] (ScriptRectangle& s, const Args& a)
          {
              const auto sx = number (a, 0, 1.0);
              const auto sy = number (a, 1, sx);
              const auto r = s.getRectangle();
              return make ({ r.getX() * sx, r.getY() * sy, r.getWidth() * sx, r.getHeight() * sy });
          } },
        { "setPosition",      [] (ScriptRectangle& s, const Args& a) { s.setRectangle (s.getRectangle().withPosition (pointArgument (a, 0))); return juce::var(); } },
        { "setSize",          [] (ScriptRectangle& s, const Args& a) { s.setRectangle (s.getRectangle().withSize (number (a, 0), number (a, 1))); return juce::var(); } },
        { "setCentre",        [] (ScriptRectangle& s, const Args& a) { s.setRectangle (s.getRectangle().withCentre (pointArgument (a, 0))); return juce::var(); } },
        { "constrainedWithin", [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().constrainedWithin (rectangleArgument (a, 0))); } },
        { "contains",         [] (ScriptRectangle& s, const Args& a)
          {
              if (a.numArguments == 1 && (a.arguments[0].size() == 4 || dynamic_cast<RectangleDynamicObject*> (a.arguments[0].getObject()) != nullptr))
                  return juce::var (s.getRectangle().contains (rectangleArgument (a, 0)));

              return juce::var (s.getRectangle().contains (pointArgument (a, 0)));
          } },
        { "intersects",       [] (ScriptRectangle& s, const Args& a) { return juce::var (s.getRectangle().intersects (rectangleArgument (a, 0))); } },
        { "getUnion",         [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().getUnion (rectangleArgument (a, 0))); } },
        { "getIntersection",  [] (ScriptRectangle& s, const Args& a) { return make (s.getRectangle().getIntersection (rectangleArgument (a, 0))); } },
        { "toString",         [] (ScriptRectangle& s, const Args&)   { return juce::var (s.getValueText()); } },
        { "isEmpty",          [] (ScriptRectangle& s, const Args&)   { return juce::var (s.getRectangle().isEmpty()); } },
        { "toArray",          [] (ScriptRectangle& s, const Args&)
          {
              return juce::var (juce::Array<juce::var> { s.x, s.y, s.width, s.height });
          } },
        { "reduced",          [] (ScriptRectangle& s, const Args& a) { const auto dx = number (a, 0); return make (s.getRectangle().reduced (dx, number (a, 1, dx))); } },
        { "expanded",         [] (ScriptRectangle& s, const Args& a) { const auto dx = number (a, 0); return make (s.getRectangle().expanded (dx, number (a, 1, dx))); } },
        { "withAspectRatioLike", [] (ScriptRectangle& s, const Args& a)
          {
              // The largest rectangle of the other's proportions, centred in this one.
              const auto other = rectangleArgument (a, 0);
              const auto r = s.getRectangle();

              if (other.getWidth() <= 0.0 || other.getHeight() <= 0.0)
                  return make (r);

              const auto scale = juce::jmin (r.getWidth() / other.getWidth(), r.getHeight() / other.getHeight());
              return make (r.withSizeKeepingCentre (other.getWidth() * scale, other.getHeight() * scale));
          } },
    };
}

void ScriptRectangle::registerMethods()
{
    static std::once_flag once;

    std::call_once (once, []
    {
        auto& map = getFunctionMap();

        for (const auto& [name, method] : methodTable)
        {
            const auto m = method;
            map[juce::Identifier (name)] = [m] (const Args& a) -> juce::var
            {
                if (auto* s = self (a))
                    return m (*s, a);

                return {};
            };
        }
    });
}

} // namespace ScriptingObjects
} // namespace kobu
