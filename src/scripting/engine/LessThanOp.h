#pragma once

#include "scripting/engine/BinaryOperator.h"

namespace kobu
{

/** Ordering of numbers by value and of texts by code points. */
struct KobuJavascriptEngine::RootObject::LessThanOp : public BinaryOperator
{
    LessThanOp (const ScriptLocation& l, Expression::Ptr a, Expression::Ptr b)
        : BinaryOperator (l, std::move (a), std::move (b), "<") {}

    juce::var applyToDoubles (double a, double b) const override { return a < b; }
    [[gnu::hot]] juce::var applyToInts (juce::int64 a, juce::int64 b) const override { return a < b; }
    juce::var applyToStrings (const juce::String& a, const juce::String& b) const override { return a.compare (b) < 0; }
};

} // namespace kobu
