#pragma once

#include "scripting/processors/JavascriptProcessor.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace kobu
{

/** The code of one script callback. A new document holds the empty function of its
    callback with the blank-separated parameter names; "onInit" has no function head.
*/
class JavascriptProcessor::SnippetDocument : public juce::CodeDocument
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

} // namespace kobu
