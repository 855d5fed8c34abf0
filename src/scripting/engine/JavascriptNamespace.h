#pragma once

#include "scripting/api/DebugableObject.h"
#include "scripting/engine/CyclicReferenceCheckBase.h"
#include "scripting/engine/InlineFunction.h"
#include "scripting/engine/OptimizationPass.h"
#include "scripting/engine/VarRegister.h"

namespace kobu
{

/** A named group of the storage that the parser resolves at parse time: constants (`const
    var`), register variables (`reg`) and inline functions.

    A script's `namespace Name { ... }` blocks each make one; the root data is the namespace
    "root" that holds the declarations outside any block. The declaration pre-pass creates
    them and registers their names, so a name can be used before its declaration; the nodes that
    read a constant or a register point straight into the tables here.

    In the watch table a namespace lists its registers, its inline functions and its constants,
    in that order; the entries read the values live and hold the namespace weakly.
*/
class KobuJavascriptEngine::RootObject::JavascriptNamespace : public juce::ReferenceCountedObject,
                                                               public DebugableObject,
                                                               public KobuJavascriptEngine::CyclicReferenceCheckBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<JavascriptNamespace>;
    using Location = DebugableObjectBase::Location;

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

    //==============================================================================
    juce::Identifier getObjectName() const override     { return "Namespace"; }
    juce::String getValueText() const override          { return id.toString(); }
    juce::String getDisplayName() const override        { return id.toString(); }
    juce::String getCategory() const override           { return "Namespace"; }
    juce::Identifier getInstanceName() const override   { return id; }

    /** Registers in use + inline functions + constants. */
    int getNumChildElements() const override;

    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

    /** The child entry at that index: a register (below the number in use), then an inline
        function, then a constant; null past the last.
    */
    juce::ReferenceCountedObjectPtr<DebugInformationBase> createDebugInformation (int index);

    //==============================================================================
    /** Applies the pass to the bodies of the inline functions and of the functions that API
        objects held in constants keep; the count of replacements under the pass's name.
    */
    OptimizationPass::OptimisationResult runOptimisation (OptimizationPass* pass);

    /** Prepares the register values, constants and inline functions that take part. */
    void prepareCyclicCheck() override;

    /** Walks the constants, the registers in use and the inline functions, each under the
        namespace id, a point and its name.
    */
    bool collectCyclicReferences (CycleCheckState& data, const juce::Identifier& path) override;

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
