#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The preprocessor that script texts are read with. One object is shared by every script
    engine of a main controller: the first engine creates it and stores it in the controller
    (SharedScriptServices), later engines take it from there.

    It holds no definitions yet; a text passes through it unchanged.
*/
class KobuJavascriptPreprocessor : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KobuJavascriptPreprocessor>;

    KobuJavascriptPreprocessor() = default;
    ~KobuJavascriptPreprocessor() override = default;

    /** The text as the parser is to read it. */
    juce::String process (const juce::String& text) const     { return text; }

private:
    JUCE_DECLARE_NON_COPYABLE (KobuJavascriptPreprocessor)
};

} // namespace kobu
