#pragma once

#include "scripting/engine/RootObject.h"

namespace kobu
{

/** Code whose local variables can be shown as one object: inline functions and callbacks give
    a snapshot of their locals and parameters on the calling thread, for a debugger's evaluation.
*/
class KobuJavascriptEngine::RootObject::LocalScopeCreator
{
public:
    virtual ~LocalScopeCreator() = default;

    /** A new object holding the variables visible inside the code at this moment. */
    virtual juce::DynamicObject::Ptr createScope() = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LocalScopeCreator)
};

} // namespace kobu
