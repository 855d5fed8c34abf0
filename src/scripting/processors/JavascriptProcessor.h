#pragma once

#include <juce_data_structures/juce_data_structures.h>

/*  The start of the script processors: the code documents of a module's script callbacks and
    the content that a script builds its interface in. Compiling and running scripts comes with
    the script engine, which is not part of this build yet.
*/

namespace kobu
{

class KobuJavascriptEngine;
class MainController;

/** The base of every module that hosts a script: it owns one code document per callback. */
class JavascriptProcessor
{
public:
    /** The code of one script callback (see SnippetDocument.h). */
    class SnippetDocument;

    explicit JavascriptProcessor (MainController* mc);
    virtual ~JavascriptProcessor();

    int getNumSnippets() const noexcept                             { return callbacks.size(); }

    /** Compiles the current script and calls the function with the outcome. Until the script
        engine is part of this build there is nothing to compile: the outcome is always a
        success and the number of compilations is counted.
    */
    virtual juce::Result compileScript (const std::function<void (const juce::Result&)>& onCompiled = {});

    /** How often the script was compiled. */
    int getNumCompilations() const noexcept                         { return numCompilations; }

    /** The engine of the current script, or null before the first one was built. */
    KobuJavascriptEngine* getScriptEngine() const noexcept          { return scriptEngine.get(); }

    /** Builds a fresh engine for the script, dropping the previous one first (a compilation
        starts so); objects that hold functions of the old script find its engine gone.
    */
    KobuJavascriptEngine& createScriptEngine();
    SnippetDocument* getSnippet (int index) const                   { return callbacks[index]; }

    /** The document of a callback, or null. */
    SnippetDocument* getSnippet (const juce::Identifier& callbackId) const;

protected:
    /** Appends the document of a callback (done by the constructors of the script modules). */
    void addCallback (const juce::Identifier& callbackId, const juce::String& parameterNames = {});

private:
    MainController* scriptController;
    juce::OwnedArray<SnippetDocument> callbacks;
    std::unique_ptr<KobuJavascriptEngine> scriptEngine;
    int numCompilations = 0;

    JUCE_DECLARE_NON_COPYABLE (JavascriptProcessor)
};

//==============================================================================
/** A module whose script builds an interface: it owns the content that holds the script's
    controls, which are also the module's attributes.
*/
class ProcessorWithScriptingContent
{
public:
    /** The controls that a script made, with the values that user presets keep.

        Until the script engine is part of this build, a control is only its type, its id, its
        value and whether presets store it; the engine adds them as the script makes them.
        Any thread; the list has its own lock.
    */
    class Content
    {
    public:
        /** One control. */
        struct Component
        {
            juce::Identifier type;
            juce::String id;
            juce::var value;
            bool saveInPreset = true;
        };

        int getNumComponents() const;

        /** Adds a control (or replaces the one with the same id). */
        void addComponent (const juce::Identifier& type, const juce::String& id, const juce::var& value, bool saveInPreset = true);

        /** A copy of the control with the id; a component with an empty id when there is none. */
        Component getComponent (const juce::String& id) const;

        /** Sets the value of the control with the id; false when there is none. */
        bool setComponentValue (const juce::String& id, const juce::var& value);
        juce::var getComponentValue (const juce::String& id) const;

        /** The "Content" tree: one "Control" child ("type", "id", "value") per control that
            presets store, in the order of the controls.
        */
        juce::ValueTree exportAsValueTree() const;

        /** Sets the value of each control that presets store from the "Control" child with its
            id; controls without a child keep their values, children without a control are
            ignored.
        */
        void restoreControlValuesFromTree (const juce::ValueTree& contentTree);

    private:
        mutable juce::CriticalSection lock;
        juce::Array<Component> components;
    };

    explicit ProcessorWithScriptingContent (MainController* mc);
    virtual ~ProcessorWithScriptingContent();

    /** Creates the content, replacing any earlier one. */
    void createContent();

    Content* getScriptingContent() const noexcept                   { return content.get(); }

    /** The main controller of the module (where its script's tasks are queued). */
    MainController* getMainControllerOfContent() const noexcept     { return contentController; }

    /** The number of script controls, which is the module's attribute count. */
    int getNumScriptParameters() const noexcept                     { return content != nullptr ? content->getNumComponents() : 0; }

private:
    MainController* contentController;
    std::unique_ptr<Content> content;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorWithScriptingContent)
    JUCE_DECLARE_NON_COPYABLE (ProcessorWithScriptingContent)
};

} // namespace kobu
