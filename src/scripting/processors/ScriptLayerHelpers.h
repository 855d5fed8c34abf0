#pragma once

#include "scripting/engine/RootObject.h"
#include "scripting/processors/NodeTreeJson.h"

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

/** Adds the names of the inline functions of a script namespace that take the wanted number
    of parameters (-1: any number) to the list, in the namespace's order and without removing
    duplicates. A function of the root namespace is listed by its name, one of another
    namespace as "Namespace.name" ("Ui.f"). The node property editor offers these names.
*/
void collectInlineFunctionNames (int wantedNumParameters, const KobuJavascriptEngine::RootObject::JavascriptNamespace& ns,
                                 juce::StringArray& names);

} // namespace kobu
