/*
 * Appends the names of one namespace's inline functions, filtered by parameter count, to the
 * caller's list.
 */
#include "scripting/processors/ScriptLayerHelpers.h"

#include "scripting/engine/InlineFunctionObject.h"
#include "scripting/engine/JavascriptNamespace.h"

namespace kobu
{

void collectInlineFunctionNames (int wantedNumParameters, const KobuJavascriptEngine::RootObject::JavascriptNamespace& ns,
                                 juce::StringArray& names)
{
    const auto prefix = ns.id == juce::Identifier ("root") ? juce::String() : ns.id.toString() + ".";

    // Null entries are skipped; with 1 wanted, a function of two parameters is left out, with -1
    // it is listed.
    for (auto* f : ns.inlineFunctions)
        if (f != nullptr && (wantedNumParameters == -1 || wantedNumParameters == f->getNumParameters()))
            names.add (prefix + f->name.toString());
}

} // namespace kobu
