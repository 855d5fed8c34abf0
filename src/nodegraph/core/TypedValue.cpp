#include "nodegraph/core/TypedValue.h"

#include <cmath>
#include <cstring>

namespace brel::Types
{

namespace
{
    /** A double as a literal: a whole number as its digits and a point, any number with a
        fraction in the general format of six significant digits (juce::String's). Whole
        numbers too large for a 64-bit integer, and non-finite ones, keep the general format,
        whose exponent keeps its zeros ("1e+20").
    */
    juce::String numberLiteral (double d)
    {
        constexpr double largestWhole = 9.0e15;

        if (std::isfinite (d) && std::abs (d) < largestWhole && std::fmod (d, 1.0) == 0.0)
            return juce::String ((juce::int64) d) + ".";

        return juce::String (d);
    }
} // namespace

TypedValue TypedValue::withCode (uint8_t typeCode, uint64_t rawPayload) noexcept
{
    TypedValue v;
    v.code = typeCode;
    v.payload = rawPayload;
    return v;
}

TypedValue TypedValue::fromFloat (float value) noexcept
{
    uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return withCode (Float, bits);
}

TypedValue TypedValue::fromDouble (double value) noexcept
{
    uint64_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return withCode (Double, bits);
}

TypedValue TypedValue::fromInteger (int32_t value) noexcept
{
    return withCode (Integer, (uint32_t) value);
}

TypedValue TypedValue::fromPointer (uint64_t address) noexcept
{
    return withCode (Pointer, address);
}

TypedValue TypedValue::block() noexcept
{
    return withCode (Block, 0);
}

TypedValue TypedValue::fromEvent (const kobu::KobuEvent& e) noexcept
{
    auto v = withCode ((uint8_t) vantra::NoteEvent::getTypeValue (e), 0);
    vantra::NoteEvent::copyInto (e, v.event);
    v.hasEvent = true;
    return v;
}

const kobu::KobuEvent& TypedValue::getEvent() const noexcept
{
    if (hasEvent)
        return vantra::NoteEvent::get (event);

    static const auto empty = []
    {
        vantra::NoteEvent::Storage s;
        vantra::NoteEvent::clear (s);
        return s;
    }();

    return vantra::NoteEvent::get (empty);
}

float TypedValue::getFloat() const noexcept
{
    const auto bits = (uint32_t) payload;
    float f = 0.0f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

double TypedValue::getDouble() const noexcept
{
    double d = 0.0;
    std::memcpy (&d, &payload, sizeof (d));
    return d;
}

int32_t TypedValue::getInteger() const noexcept
{
    return (int32_t) (uint32_t) payload;
}

juce::String getLiteralText (const TypedValue& v)
{
    const auto code = v.getTypeCode();

    if (v.isEvent())
    {
        using vantra::NoteEvent;
        const auto& e = v.getEvent();

        return juce::String ("KobuEvent(KobuEvent::Type") + NoteEvent::getTypeName ((int) code)
             + "," + juce::String (NoteEvent::getNumber (e)) + "," + juce::String (NoteEvent::getValue (e))
             + "," + juce::String (NoteEvent::getChannel (e)) + ")";
    }

    switch (code)
    {
        case TypedValue::Float:     return numberLiteral ((double) v.getFloat()) + "f";
        case TypedValue::Double:    return numberLiteral (v.getDouble());
        case TypedValue::Block:     return "block()";
        case TypedValue::Pointer:   return "p0x" + juce::String::toHexString ((juce::uint64) v.getPointer());
        default:                    return juce::String (v.getInteger());
    }
}

juce::String formatValueAsLiteral (const juce::var& value, int typeCode)
{
    if (typeCode != 16 && typeCode != 32)
        return juce::String ((juce::int64) value);

    const double d = (double) value;

    // Whole numbers (and those within a thousandth of one above 10) as the whole number and a
    // point. Numbers too large for a 64-bit integer, and non-finite ones, keep the general
    // format, whose exponent must not lose its zeros ("1e+20").
    constexpr double largestWhole = 9.0e15;
    juce::String text;

    if (std::isfinite (d) && std::abs (d) < largestWhole)
    {
        double whole = 0.0;
        const double fraction = std::modf (d, &whole);

        if (fraction == 0.0 || (std::abs (fraction) < 0.001 && std::abs (d) > 10.0))
            text = juce::String ((juce::int64) d) + ".";
    }

    if (text.isEmpty())
        text = juce::String (d);

    if (typeCode == 16)
        text << "f";

    return text;
}

} // namespace brel::Types
