#pragma once

#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/LiteralValue.h"

namespace kobu
{

/** The node of a function expression (`function (x) { ... }`, `(x) => ...`): a literal whose
    value is the function object. Every evaluation gives the same object.

    The node counts itself among the function's code references while it lives, so that a
    native holder told about the function can tell a function that only the handed-over value
    owns (an anonymous one, which it keeps) from one that a script variable holds (which it
    holds weakly).
*/
struct KobuJavascriptEngine::RootObject::FunctionLiteral : public LiteralValue
{
    FunctionLiteral (const ScriptLocation& l, FunctionObject& f)
        : LiteralValue (l, juce::var (&f)), function (f)
    {
        function.numCodeReferences.fetch_add (1);
    }

    /** Runs before the literal lets go of its value, which keeps the function alive. */
    ~FunctionLiteral() override
    {
        function.numCodeReferences.fetch_sub (1);
    }

    FunctionObject& function;

    JUCE_DECLARE_NON_COPYABLE (FunctionLiteral)
};

} // namespace kobu
