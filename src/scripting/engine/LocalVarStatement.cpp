#include "scripting/engine/LocalVarStatement.h"

#include "scripting/engine/InlineFunctionObject.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::Statement::PerformResult RootObject::LocalVarStatement::perform (const Scope& s, juce::var*) const
{
    owner->localProperties.get().set (name, initialiser->evaluate (s));
    return ok;
}

} // namespace kobu
