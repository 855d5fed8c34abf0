#pragma once

#include "scripting/engine/InlineFunction.h"
#include "scripting/engine/VarRegister.h"

namespace kobu
{

/** A named group of the storage that the parser resolves at parse time: constants (`const
    var`), register variables (`reg`) and inline functions.

    A script's `namespace Name { ... }` blocks each make one; the root data is the namespace
    "root" that holds the declarations outside any block. The declaration pre-pass creates
    them and registers their names, so a name can be used before its declaration; the nodes that
    read a constant or a register point straight into the tables here.
*/
class KobuJavascriptEngine::RootObject::JavascriptNamespace : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<JavascriptNamespace>;

    /** Where a declaration is: the file (or the program text) and an offset into it. */
    struct Location
    {
        juce::String fileName;
        int charNumber = 0;
    };

    explicit JavascriptNamespace (const juce::Identifier& namespaceId);
    ~JavascriptNamespace() override;

    /** The first inline function of that name, or null. */
    InlineFunction::Object* findInlineFunction (const juce::Identifier& name) const;

    /** The index of a constant in constObjects, or -1. */
    int getConstIndex (const juce::Identifier& name) const;

    /** Lets go of the bodies of the inline functions: a body that calls a function holds it,
        so functions that call each other would never be freed.
    */
    void releaseInlineFunctionBodies();

    juce::Identifier id;
    juce::ReferenceCountedArray<InlineFunction::Object> inlineFunctions;
    juce::NamedValueSet constObjects;
    VarRegister registers;
    juce::NamedValueSet comments;
    juce::Array<Location> registerLocations;
    juce::Array<Location> constLocations;
    Location declarationLocation;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptNamespace)
    JUCE_DECLARE_NON_COPYABLE (JavascriptNamespace)
};

} // namespace kobu
