/*
 * Registers the local with its inline function while the statement is being built, and stores the
 * initialiser's value under that index on each run.
 */
#include "scripting/engine/LocalVarStatement.h"

#include "scripting/engine/InlineFunctionObject.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::LocalVarStatement::LocalVarStatement (const ScriptLocation& l, InlineFunction::Object* f,
                                                  const juce::Identifier& localName, Expression::Ptr init)
    : Expression (l), owner (f), name (localName), index (f->addLocalName (localName)), initialiser (std::move (init))
{
}

RootObject::Statement::PerformResult RootObject::LocalVarStatement::perform (const Scope& s, juce::var*) const
{
    // Evaluated before the slot is fetched, so that calls inside the initialiser are over by then.
    auto value = initialiser->evaluate (s);

    if (auto* slot = owner->getLocalSlot (index))
        *slot = std::move (value);

    return ok;
}

} // namespace kobu
