#include "scripting/processors/JavascriptProcessor.h"

namespace kobu
{

JavascriptProcessor::SnippetDocument::SnippetDocument (const juce::Identifier& callbackId, const juce::String& parameterNames)
    : callbackName (callbackId)
{
    parameters.addTokens (parameterNames, " ", "");
    parameters.removeEmptyStrings();

    replaceAllContent (createEmptyFunctionText());
    clearUndoHistory();
    setSavePoint();
}

JavascriptProcessor::SnippetDocument::~SnippetDocument() = default;

juce::String JavascriptProcessor::SnippetDocument::createEmptyFunctionText() const
{
    if (callbackName == juce::Identifier ("onInit"))
        return {};

    return "function " + callbackName.toString() + "(" + parameters.joinIntoString (", ") + ")\n{\n\t\n}\n";
}

//==============================================================================
JavascriptProcessor::JavascriptProcessor (MainController* mc)
    : scriptController (mc)
{
    juce::ignoreUnused (scriptController);
}

JavascriptProcessor::~JavascriptProcessor() = default;

JavascriptProcessor::SnippetDocument* JavascriptProcessor::getSnippet (const juce::Identifier& callbackId) const
{
    for (auto* d : callbacks)
        if (d->getCallbackName() == callbackId)
            return d;

    return nullptr;
}

void JavascriptProcessor::addCallback (const juce::Identifier& callbackId, const juce::String& parameterNames)
{
    callbacks.add (new SnippetDocument (callbackId, parameterNames));
}

//==============================================================================
ProcessorWithScriptingContent::ProcessorWithScriptingContent (MainController* mc)
    : contentController (mc)
{
    juce::ignoreUnused (contentController);
}

ProcessorWithScriptingContent::~ProcessorWithScriptingContent() = default;

void ProcessorWithScriptingContent::createContent()
{
    content = std::make_unique<Content>();
}

} // namespace kobu
