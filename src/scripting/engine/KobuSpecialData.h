#pragma once

#include "scripting/engine/Callback.h"
#include "scripting/engine/IncludedFile.h"
#include "scripting/engine/JavascriptNamespace.h"

namespace kobu
{

class GlobalScriptCompileBroadcaster;

/** The root's data that the parser resolves names against: the root namespace itself (the
    constants, registers and inline functions declared outside any namespace block) and the
    tables of the whole script: the namespaces, the native API objects, the globals object that
    all scripts of one program share, the processor's callbacks and the included files.

    The script processor registers API objects and callbacks before a script is parsed; parsing
    fills the rest, and a new compilation builds a new root.
*/
class KobuJavascriptEngine::RootObject::KobuSpecialData : public JavascriptNamespace
{
public:
    /** How deep includes may nest: a file included by an included file is one level deeper. */
    static constexpr int maxIncludeDepth = 32;

    explicit KobuSpecialData (RootObject* rootObject);
    ~KobuSpecialData() override;

    /** This root namespace for "root", else the namespace of that name, or null. */
    JavascriptNamespace* findNamespace (const juce::Identifier& name);

    /** The callback of that name, or null. */
    Callback* findCallback (const juce::Identifier& name) const;

    /** The index of the API object of that name in apiIds, or -1. */
    int getApiIndex (const juce::Identifier& name) const    { return apiIds.indexOf (name); }

    /** Registers a native API object under its script name, at the same position in apiIds
        and apiClasses; an object registered under a name already known replaces the earlier
        one. A null name or object is ignored.
    */
    void registerApiObject (const juce::Identifier& name, juce::ReferenceCountedObject* object);

    /** Lets go of the bodies of every inline function and callback, which may hold each other. */
    void releaseParsedCode();

    //==============================================================================
    /** The scripts that the product embeds, where a relative include reference finds its
        text. The source is not owned and must outlive the root; null means none.
    */
    void setEmbeddedScriptSource (const GlobalScriptCompileBroadcaster* source) noexcept  { embeddedScripts = source; }
    const GlobalScriptCompileBroadcaster* getEmbeddedScriptSource() const noexcept         { return embeddedScripts; }

    /** Whether an include may read a file by its absolute path (`~` or `/`). Only development
        builds allow it; by default such an include is a script error.
    */
    void setAbsoluteIncludesAllowed (bool shouldBeAllowed) noexcept   { absoluteIncludesAllowed = shouldBeAllowed; }
    bool areAbsoluteIncludesAllowed() const noexcept                   { return absoluteIncludesAllowed; }

    //==============================================================================
    juce::ReferenceCountedArray<juce::ReferenceCountedObject> apiClasses;
    juce::Array<juce::Identifier> apiIds;
    juce::ReferenceCountedArray<JavascriptNamespace> namespaces;
    RootObject* root = nullptr;
    juce::DynamicObject::Ptr globals;
    juce::ReferenceCountedArray<Callback> callbacks;

    /** One record per include, in the order they were read. */
    juce::OwnedArray<IncludedFile> includedFiles;

    /** The resolved references of the includes being read now, outermost first. */
    juce::StringArray includeStack;

private:
    const GlobalScriptCompileBroadcaster* embeddedScripts = nullptr;
    bool absoluteIncludesAllowed = false;

    JUCE_DECLARE_NON_COPYABLE (KobuSpecialData)
};

} // namespace kobu
