#pragma once

#include "scripting/api/ApiClass.h"
#include "scripting/engine/RootObject.h"

namespace kobu
{

namespace fixobj { class ObjectReference; }

/** The script object "Math": numeric functions and constants, registered as an API class so
    that the parser binds every call to its method slot.

    abs, round, min, max, range and sign keep 32-bit integers integers; every other function
    works on doubles. from0To1 and to0To1 read a value range from a script object in any of
    three key sets ("MinValue"/"MaxValue"/"StepSize"/"SkewFactor", "min"/"max"/"stepSize"/
    "middlePosition", "Start"/"End"/"StepSize"/"Skew", each with "Inverted"), or from a
    fixed-layout record of one of the nine range layouts (see readRangeRecord()).

    Every function except random and randInt is pure (a call of it with constant arguments is
    a constant expression), and only those two have state: one
    random generator shared by the whole program, whose 48-bit state each draw advances with
    one atomic update, so that draws on several threads at once each take their own step of
    the sequence. Nothing here allocates except the range readers, which read the range object
    on every call.
*/
class KobuJavascriptEngine::RootObject::MathClass : public ApiClass
{
public:
    MathClass();

    juce::Identifier getObjectName() const override;

    /** A value range as from0To1 and to0To1 read it. */
    struct Range
    {
        double start = 0.0, end = 1.0, interval = 0.0, skew = 1.0;
        bool inverted = false;
    };

    /** The range that a script value describes: a fixed-layout record of one of the range
        layouts, or a script object in one of the key sets; the default range for anything
        else. A record of another layout throws "unknown type layout " and its JSON text.
    */
    static Range readRange (const juce::var& value);

    static double from0To1 (double normalised, const Range& range);
    static double to0To1 (double value, const Range& range);

    /** The next 32 bits of the shared random generator. */
    static juce::uint32 nextRandomBits() noexcept;

    /** Restarts the shared generator from a seed (the same sequence as juce::Random (seed)). */
    static void setRandomSeed (juce::int64 seed) noexcept;

    /** Rounds to the nearest integer, ties to even. */
    static int roundToInt (double x) noexcept;

    /** Zero for zero, denormals, infinities and NaN; x otherwise. */
    static double sanitize (double x) noexcept;

private:
    /** Native code hands ranges over as records of five floats (start, end, skew or middle
        position, interval, inverted when above 0.5) or of three (start, end, and the skew,
        the middle position or the interval), each layout known by its identifier.
    */
    static Range readRangeRecord (const fixobj::ObjectReference& record, const juce::var& value);

    JUCE_DECLARE_NON_COPYABLE (MathClass)
};

} // namespace kobu
