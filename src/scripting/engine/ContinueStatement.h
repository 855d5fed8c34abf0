#pragma once

#include "scripting/engine/Statement.h"

namespace kobu
{

/** `continue`: starts the next pass of the enclosing loop. */
struct KobuJavascriptEngine::RootObject::ContinueStatement : public Statement
{
    using Statement::Statement;
    PerformResult perform (const Scope&, juce::var*) const override    { return continueHit; }
};

} // namespace kobu
