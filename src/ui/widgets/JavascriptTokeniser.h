#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace kobu
{

/** The tokeniser of script and JSON text for the code editors: comments, strings, numbers,
    brackets, operators, identifiers and the keywords of the script language, each with its
    colour.
*/
class JavascriptTokeniser : public juce::CodeTokeniser
{
public:
    enum TokenType
    {
        tokenType_error = 0,
        tokenType_comment,
        tokenType_keyword,
        tokenType_operator,
        tokenType_identifier,
        tokenType_integer,
        tokenType_float,
        tokenType_string,
        tokenType_bracket,
        tokenType_punctuation
    };

    JavascriptTokeniser() = default;

    int readNextToken (juce::CodeDocument::Iterator& source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    /** True for the keywords of the script language ("var", "function", "true", ...). */
    static bool isKeyword (const juce::String& token);

private:
    JUCE_DECLARE_NON_COPYABLE (JavascriptTokeniser)
};

} // namespace kobu
