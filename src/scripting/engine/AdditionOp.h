#pragma once

#include "scripting/engine/BinaryOperator.h"
#include "scripting/engine/GrowthLimits.h"

namespace kobu
{

/** Addition: integers wrap, doubles add, texts join (up to GrowthLimits::maxTextBytes); a
    buffer on the left gets the right value or buffer added in place.
*/
struct KobuJavascriptEngine::RootObject::AdditionOp : public BinaryOperator
{
    AdditionOp (const ScriptLocation& l, Expression::Ptr a, Expression::Ptr b)
        : BinaryOperator (l, std::move (a), std::move (b), "+") {}

    juce::var applyToDoubles (double a, double b) const override { return a + b; }
    [[gnu::hot]] juce::var applyToInts (juce::int64 a, juce::int64 b) const override { return (juce::int64) ((juce::uint64) a + (juce::uint64) b); }
    juce::var applyToStrings (const juce::String& a, const juce::String& b) const override
    {
        return GrowthLimits::joinTexts (a, b, location);
    }

    juce::var applyToArrayOrObject (const juce::var& a, const juce::var& b) const override { return applyToBuffer (a, b, BufferOperation::add); }
};

} // namespace kobu
