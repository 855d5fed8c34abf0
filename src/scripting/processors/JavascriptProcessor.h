#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/*  The start of the script processors: the code documents of a module's script callbacks and
    the content that a script builds its interface in. Compiling and running scripts comes with
    the script engine, which is not part of this build yet.
*/

namespace kobu
{

class MainController;

/** The base of every module that hosts a script: it owns one code document per callback. */
class JavascriptProcessor
{
public:
    /** The code of one script callback. A new document holds the empty function of its
        callback with the blank-separated parameter names; "onInit" has no function head.
    */
    class SnippetDocument : public juce::CodeDocument
    {
    public:
        SnippetDocument (const juce::Identifier& callbackId, const juce::String& parameterNames = {});
        ~SnippetDocument();

        const juce::Identifier& getCallbackName() const noexcept     { return callbackName; }
        const juce::StringArray& getParameterNames() const noexcept  { return parameters; }
        int getNumArgs() const noexcept                             { return parameters.size(); }

        /** The empty function text of the callback. */
        juce::String createEmptyFunctionText() const;

    private:
        juce::Identifier callbackName;
        juce::StringArray parameters;

        JUCE_DECLARE_NON_COPYABLE (SnippetDocument)
    };

    explicit JavascriptProcessor (MainController* mc);
    virtual ~JavascriptProcessor();

    int getNumSnippets() const noexcept                             { return callbacks.size(); }
    SnippetDocument* getSnippet (int index) const                   { return callbacks[index]; }

    /** The document of a callback, or null. */
    SnippetDocument* getSnippet (const juce::Identifier& callbackId) const;

protected:
    /** Appends the document of a callback (done by the constructors of the script modules). */
    void addCallback (const juce::Identifier& callbackId, const juce::String& parameterNames = {});

private:
    MainController* scriptController;
    juce::OwnedArray<SnippetDocument> callbacks;

    JUCE_DECLARE_NON_COPYABLE (JavascriptProcessor)
};

//==============================================================================
/** A module whose script builds an interface: it owns the content that holds the script's
    controls, which are also the module's attributes.
*/
class ProcessorWithScriptingContent
{
public:
    /** The controls that a script made. Until the script engine is part of this build, the
        content is empty.
    */
    class Content
    {
    public:
        int getNumComponents() const noexcept                       { return 0; }
    };

    explicit ProcessorWithScriptingContent (MainController* mc);
    virtual ~ProcessorWithScriptingContent();

    /** Creates the content, replacing any earlier one. */
    void createContent();

    Content* getScriptingContent() const noexcept                   { return content.get(); }

    /** The number of script controls, which is the module's attribute count. */
    int getNumScriptParameters() const noexcept                     { return content != nullptr ? content->getNumComponents() : 0; }

private:
    MainController* contentController;
    std::unique_ptr<Content> content;

    JUCE_DECLARE_NON_COPYABLE (ProcessorWithScriptingContent)
};

} // namespace kobu
