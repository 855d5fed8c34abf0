#pragma once

#include "scripting/engine/Statement.h"

namespace kobu
{

/** `break`: ends the enclosing loop or switch. */
struct KobuJavascriptEngine::RootObject::BreakStatement : public Statement
{
    using Statement::Statement;
    PerformResult perform (const Scope&, juce::var*) const override    { return breakHit; }
};

} // namespace kobu
