/*
 * Runs a global's declaration by evaluating its initialiser and storing the result in the root's
 * globals object.
 */
#include "scripting/engine/GlobalVarStatement.h"

#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/Scope.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::Statement::PerformResult RootObject::GlobalVarStatement::perform (const Scope& s, juce::var*) const
{
    // Evaluated first, so its side effects happen even without a globals object.
    auto value = initialiser->evaluate (s);

    if (auto* g = s.root->getSpecialData().globals.get())
        storeProperty (*g, name, value);

    return ok;
}

} // namespace kobu
