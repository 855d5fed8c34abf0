/*
 * Lets a node without its own perform() run as a no-op.
 */
#include "scripting/engine/Statement.h"

namespace kobu
{

KobuJavascriptEngine::RootObject::Statement::PerformResult
KobuJavascriptEngine::RootObject::Statement::perform (const Scope&, juce::var*) const
{
    return ok;
}

} // namespace kobu
