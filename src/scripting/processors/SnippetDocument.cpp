#include "scripting/processors/SnippetDocument.h"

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

} // namespace kobu
