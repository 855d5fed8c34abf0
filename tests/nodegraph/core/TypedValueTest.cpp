// Typed values of node data written as source-code literals.

#include "update/events/KobuEvent.h"
#include "nodegraph/core/TypedValue.h"

#include <gtest/gtest.h>

namespace brel::Types
{

TEST (TypedValue, LiteralTexts)
{
    using kobu::KobuEvent;

    const struct { TypedValue value; const char* text; } cases[] = {
        { TypedValue::fromDouble (200.0), "200." },
        { TypedValue::fromDouble (2.5), "2.5" },
        { TypedValue::fromDouble (0.1), "0.1" },
        { TypedValue::fromDouble (1.0 / 3.0), "0.333333" },
        { TypedValue::fromDouble (7654321.5), "7.65432e+06" },
        { TypedValue::fromDouble (-0.5), "-0.5" },
        { TypedValue::fromDouble (-3.0), "-3." },
        { TypedValue::fromDouble (0.0), "0." },
        { TypedValue::fromDouble (12.0004), "12.0004" },      // a fraction, however small, stays one
        { TypedValue::fromDouble (10.0009), "10.0009" },
        { TypedValue::fromDouble (100.0004), "100" },         // six significant digits; its zeros are digits of the number
        { TypedValue::fromFloat (100.0005f), "100.001f" },    // six significant digits of the widened float
        { TypedValue::fromFloat (2.0f), "2.f" },
        { TypedValue::fromFloat (0.25f), "0.25f" },
        { TypedValue::fromInteger (42), "42" },
        { TypedValue::fromInteger (-7), "-7" },
        { TypedValue(), "0" },
        { TypedValue::withCode (99, 0xffffffffu), "-1" },
        { TypedValue::fromPointer (255), "p0xff" },
        { TypedValue::fromPointer (0), "p0x0" },
        { TypedValue::fromPointer (0xfedcba9876543210ull), "p0xfedcba9876543210" },
        { TypedValue::block(), "block()" },
        { TypedValue::fromEvent (KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 127)), "KobuEvent(KobuEvent::TypeNoteOn,60,127,1)" },
        { TypedValue::fromEvent (KobuEvent (KobuEvent::Type::ProgramChange, 16, 5, 0)), "KobuEvent(KobuEvent::TypeProgramChange,5,0,16)" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getLiteralText (c.value), c.text);
}

// The general number format keeps the zeros of an exponent, and whole numbers too large for
// an integer are not converted to one.
TEST (TypedValue, ExponentsAndHugeNumbersStayTheSameNumber)
{
    const double values[] = { 1.5e-10, 2.5e-20, 1.0e20, -3.0e100, 1.25e17 };

    for (auto v : values)
    {
        const auto text = getLiteralText (TypedValue::fromDouble (v));
        EXPECT_DOUBLE_EQ (text.getDoubleValue(), v) << text;
    }

    EXPECT_EQ (getLiteralText (TypedValue::fromDouble (1.5e-10)), "1.5e-10");
    EXPECT_EQ (getLiteralText (TypedValue::fromFloat (1.0e20f)), "1e+20f");
}

} // namespace brel::Types
