#pragma once

#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/Scope.h"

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
        {
            // The captured values may lead back to the function through the text that holds
            // it, which no store check sees: the root empties them when it breaks cycles.
            s.root->keepForCycleBreaking (function);

            for (auto& e : f->captureList)
            {
                auto value = e->evaluate (s);
                s.root->checkStore (location, function, value);
                f->capturedValues.set (e->getVariableName(), std::move (value));
            }
        }

        return function;
    }

    bool isConstant() const override    { return true; }

    juce::var function;
};

} // namespace kobu
