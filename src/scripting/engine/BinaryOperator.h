#pragma once

#include "scripting/engine/BinaryOperatorBase.h"

namespace kobu
{

/** The arithmetic, bitwise, shift, equality and ordering operators share this evaluation:
    both operands are evaluated (left first), then a combination is picked by their types.

    - Both number-like (int, int64, bool, double, undefined, void): applyToDoubles when either
      is a double, else applyToInts over 64-bit integers.
    - The left one an array or object (buffers included), or the left one number-like and the
      right one a buffer: applyToArrayOrObject.
    - Otherwise applyToStrings of both values' texts.

    The defaults raise the type error ("'op' is not allowed on the T type").
*/
struct KobuJavascriptEngine::RootObject::BinaryOperator : public BinaryOperatorBase
{
    using BinaryOperatorBase::BinaryOperatorBase;

    [[gnu::hot]] juce::var evaluate (const Scope&) const override;

    /** The shared rule over two evaluated operands. */
    [[gnu::hot]] juce::var combine (const juce::var& a, const juce::var& b) const;

    virtual juce::var applyToUndefined() const                                  { return juce::var::undefined(); }
    virtual juce::var applyToDoubles (double, double) const                     { raiseTypeError ("Double"); }
    virtual juce::var applyToInts (juce::int64, juce::int64) const = 0;
    virtual juce::var applyToArrayOrObject (const juce::var& a, const juce::var&) const;
    virtual juce::var applyToStrings (const juce::String&, const juce::String&) const { raiseTypeError ("String"); }

    enum class BufferOperation { add, subtract, multiply };

    /** `buffer op number` or `buffer op buffer` in place, for +, - and *; the result is the
        left buffer. A left value that is not a buffer raises the type error.
    */
    juce::var applyToBuffer (const juce::var& a, const juce::var& b, BufferOperation op) const;

    /** `module << data` and `module >> data`: when the module is a script DSP module and the
        data a buffer or an array of buffers, the module processes the data in place (its
        errors become script errors here) and the result is true; false for anything else.
    */
    bool processWithDspModule (const juce::var& module, const juce::var& data) const;

    [[noreturn]] void raiseTypeError (const juce::String& typeName) const;

    /** True for int, int64, bool, double, undefined and void. */
    static bool isNumberLike (const juce::var& v) noexcept;

    /** A float that is not a normal number becomes 0. */
    static float sanitisedFloat (const juce::var& v) noexcept;
};

} // namespace kobu
