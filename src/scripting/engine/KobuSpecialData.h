#pragma once

#include "tools/debug/DebugInformationBase.h"
#include "scripting/engine/Callback.h"
#include "scripting/engine/IncludedFile.h"
#include "scripting/engine/JavascriptNamespace.h"

namespace kobu
{

class GlobalScriptCompileBroadcaster;
class JavascriptProcessor;

/** The root's data that the parser resolves names against: the root namespace itself (the
    constants, registers and inline functions declared outside any namespace block) and the
    tables of the whole script: the namespaces, the native API objects, the globals object that
    all scripts of one program share, the processor's callbacks and the included files.

    The script processor registers API objects and callbacks before a script is parsed; parsing
    fills the rest, and a new compilation builds a new root.

    It also builds the entries of the script watch table (createDebugInformation), applies
    optimisation passes to every tree of the script (runOptimisation) and walks the namespaces
    for the reference-cycle check.
*/
class KobuJavascriptEngine::RootObject::KobuSpecialData : public JavascriptNamespace
{
public:
    /** How deep includes may nest: a file included by an included file is one level deeper. */
    static constexpr int maxIncludeDepth = 32;

    explicit KobuSpecialData (RootObject* rootObject, JavascriptProcessor* owningProcessor = nullptr);
    ~KobuSpecialData() override;

    juce::Identifier getObjectName() const override     { return "RootNamespace"; }

    /** The root property names that the watch table never lists: the built-in objects and
        functions of every engine.
    */
    static const juce::Array<juce::Identifier>& getHiddenRootNames();

    /** Rebuilds the watch-table entries under the debug lock: the root namespace's constants
        (kind 2) and registers (0), the API objects (6), the globals (4), the root's visible
        properties (1 for a native method, 7 for any other value), the namespaces (8), the
        root's inline functions (3), the defined callbacks (5), and last the documentation
        entries of the graphics and the mouse-event object.
    */
    void createDebugInformation (juce::DynamicObject* rootObject);

    /** Applies the pass to every tree of the script: the root namespace's, the functions that
        API objects keep, the root properties that hold functions, each namespace's and the
        defined callbacks' bodies; the summed count under the pass's name.
    */
    OptimizationPass::OptimisationResult runOptimisation (OptimizationPass* pass);

    /** The root namespace's, then each namespace's. */
    void prepareCyclicCheck() override;

    /** The root namespace's walk under the path, then each namespace's under its id, with the
        progress going from 0 towards 1.
    */
    bool collectCyclicReferences (CycleCheckState& data, const juce::Identifier& path) override;

    /** This root namespace for "root", else the namespace of that name, or null. */
    JavascriptNamespace* findNamespace (const juce::Identifier& name);

    /** The callback of that name, or null. */
    Callback* findCallback (const juce::Identifier& name) const;

    /** The index in apiIds of the API object that scripts reach by the name (the one registered
        last), or -1.
    */
    int getApiIndex (const juce::Identifier& name) const
    {
        for (int i = apiIds.size(); --i >= 0;)
            if (apiIds.getReference (i) == name)
                return i;

        return -1;
    }

    /** Appends a native API object under its script name, at the same position in apiIds and
        apiClasses. An object of a name already known is kept beside the earlier one (both are
        held and listed, in call order); scripts reach the one registered last. A null name or
        object is ignored.
    */
    void registerApiObject (const juce::Identifier& name, juce::ReferenceCountedObject* object);

    /** Lets go of the bodies of every inline function and callback, which may hold each other. */
    void releaseParsedCode();

    /** Ends the script's code when its engine ends. Function values that the script made may
        outlive it (in the globals object that all scripts of a program share, or wherever
        another script put them), and their nodes point into these tables: from now on such a
        value refuses to run with a script error. The weak references to this data (the
        function values, constant references, watch entries) read as gone; then the bodies are
        released.
    */
    void endScript();

    //==============================================================================
    /** The scripts that the product embeds, where a relative include reference finds its
        text. The source is not owned and must outlive the root; null means none.
    */
    void setEmbeddedScriptSource (const GlobalScriptCompileBroadcaster* source) noexcept  { embeddedScripts = source; }
    const GlobalScriptCompileBroadcaster* getEmbeddedScriptSource() const noexcept         { return embeddedScripts; }

    //==============================================================================
    juce::ReferenceCountedArray<juce::ReferenceCountedObject> apiClasses;
    juce::Array<juce::Identifier> apiIds;
    juce::ReferenceCountedArray<JavascriptNamespace> namespaces;
    RootObject* root = nullptr;

    /** The script processor that owns the engine; may be null. */
    JavascriptProcessor* processor = nullptr;

    /** The passes run over the parsed trees (none are registered by default). */
    juce::OwnedArray<OptimizationPass> optimizationPasses;

    juce::DynamicObject::Ptr globals;
    juce::ReferenceCountedArray<Callback> callbacks;

    /** One record per include, in the order they were read. */
    juce::OwnedArray<IncludedFile> includedFiles;

    /** Guards debugInformation (recursive, so a holder may rebuild the list). */
    juce::CriticalSection debugLock;

    /** The watch-table entries, as createDebugInformation last built them. */
    juce::ReferenceCountedArray<DebugInformationBase> debugInformation;

    /** The resolved references of the includes being read now, outermost first. */
    juce::StringArray includeStack;

private:
    const GlobalScriptCompileBroadcaster* embeddedScripts = nullptr;

    JUCE_DECLARE_NON_COPYABLE (KobuSpecialData)
};

} // namespace kobu
