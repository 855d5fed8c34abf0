#pragma once

#include "scripting/engine/FunctionObject.h"

namespace kobu
{

/** A function expression with a capture list. Each evaluation stores the current values of
    the captured names in the one function object and yields it.
*/
struct KobuJavascriptEngine::RootObject::AnonymousFunctionWithCapture : public Expression
{
    AnonymousFunctionWithCapture (const ScriptLocation& l, const juce::var& f) : Expression (l), function (f) {}

    juce::var evaluate (const Scope& s) const override
    {
        if (auto* f = dynamic_cast<FunctionObject*> (function.getObject()))
            for (auto& e : f->captureList)
                f->capturedValues.set (e->getVariableName(), e->evaluate (s));

        return function;
    }

    bool isConstant() const override    { return true; }

    juce::var function;
};

} // namespace kobu
