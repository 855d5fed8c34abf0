#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace kobu
{

/** Splits the framework's script dialect into coloured tokens for code editors: the JSON
    editor, and markdown code blocks whose language has no tokeniser of its own.

    Token types 0 to 10 are numbered as in juce::CPlusPlusCodeTokeniser; keywords are the
    script dialect's words and the names of its API objects ("Engine", "Console", ...), which
    are keywords only in exactly that spelling. A minus directly before a number belongs to
    the number ("x-1" is "x" and "-1"). Identifiers may hold letters of any script ("été"),
    whatever the process's locale (the plug-in never sets one, so it runs in the "C" locale,
    where the C library knows no letter beyond ASCII).

    The scoped-statement mode (off unless setScopedStatementMode() turns it on) colours the
    heads of scoped statements, the blocks that begin with a dot right after an opening brace
    ("{.lock(x); ...}"): the dot with its word, the parentheses and the closing semicolon get
    tokenType_scopedstatement, a word after the dot that names no scoped statement is an
    error. The mode keeps the open statements from one token to the next and starts afresh at
    the start of the document.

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

    /** Switches the colouring of scoped statements on or off (off after construction). */
    void setScopedStatementMode (bool shouldColourScopedStatements) noexcept  { scopedStatementMode = shouldColourScopedStatements; }
    bool isScopedStatementMode() const noexcept                               { return scopedStatementMode; }

    /** True for the keywords of the dialect (case-sensitive, 2 to 11 characters). */
    static bool isKeyword (const juce::String& word);

    /** True for the words that name a scoped statement ("lock", "defer", ...). */
    static bool isScopedStatementKeyword (const juce::String& word);

    /** A letter of any script: ASCII letters, and beyond ASCII what Unicode counts as a
        letter, independent of the process's locale.
    */
    static bool isLetter (juce::juce_wchar c) noexcept;

private:
    /** One open scoped statement. */
    struct Scope
    {
        bool active = true;             ///< its head is still open
        bool insideParentheses = false;
        int parenthesisDepth = 0;
        int braceDepth = 0;
    };

    static int readPlainToken (juce::CodeDocument::Iterator& source);
    int readScopedToken (juce::CodeDocument::Iterator& source);
    static int readScopedWord (juce::CodeDocument::Iterator& source);
    static juce::String readIdentifier (juce::CodeDocument::Iterator& source);

    juce::Array<Scope> scopeStack;
    bool afterOpeningBrace = false;
    bool scopedStatementMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JavascriptTokeniser)
};

} // namespace kobu
