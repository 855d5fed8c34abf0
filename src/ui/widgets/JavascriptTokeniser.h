#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace kobu
{

/** Splits the framework's script dialect into coloured tokens for code editors: the JSON
    editor, and markdown code blocks whose language has no tokeniser of its own.

    Token types 0 to 10 are numbered as in juce::CPlusPlusCodeTokeniser; keywords are the
    script dialect's words and the names of its API objects ("Engine", "Console", ...), which
    are keywords only in exactly that spelling. A minus directly before a number belongs to
    the number ("x-1" is "x" and "-1").

    @code
    JavascriptTokeniser tokeniser;
    juce::CodeEditorComponent editor (document, &tokeniser);
    @endcode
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
        tokenType_punctuation,
        tokenType_preprocessor,
        tokenType_scopedstatement,
        tokenType_deactivated
    };

    JavascriptTokeniser() = default;

    int readNextToken (juce::CodeDocument::Iterator& source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    /** True for the keywords of the dialect (case-sensitive, 2 to 11 characters). */
    static bool isKeyword (const juce::String& word);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JavascriptTokeniser)
};

} // namespace kobu
