#pragma once

#include "scripting/engine/SelfAssignment.h"

namespace kobu
{

/** `x++` and `x--`: assigns the new value and yields the old one. */
struct KobuJavascriptEngine::RootObject::PostAssignment : public SelfAssignment
{
    using SelfAssignment::SelfAssignment;

    juce::var evaluate (const Scope& s) const override
    {
        auto oldValue = target->evaluate (s);
        target->assign (s, newValue->evaluate (s));
        return oldValue;
    }
};

} // namespace kobu
