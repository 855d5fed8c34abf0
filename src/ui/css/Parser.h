#pragma once

#include "ui/css/ComplexSelector.h"
#include "ui/css/PropertyType.h"
#include "ui/css/StyleSheetCollection.h"
#include "ui/css/TransitionData.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace kobu::simple_css
{

/** Reads CSS text into rules: per rule its comma-separated selector chains and its
    declarations as raw names and value tokens.

    parse() reports the first syntax error as a failed result whose message starts with
    "Line L, column C: "; names that the keyword database does not know (element types,
    pseudo-classes, properties) become warnings of the same form and are kept. Every
    declaration ends with ";". createStyleSheets() then turns the rules into style sheets.

    A parser is made for one text and one parse. The outcome of a text, its rules, warnings and
    result and the sheets that they build, is kept process-wide for the last texts parsed: a
    parser of a text read before takes it, and its sheets are new copies of those first built.

    @code
    Parser parser (code);

    if (auto result = parser.parse(); result.wasOk())
        root.css = parser.createStyleSheets();
    @endcode
*/
class Parser
{
public:
    /** The kinds of token the parser matches. */
    enum class TokenType
    {
        EndOfFile,
        OpenBrace,
        CloseBrace,
        At,
        Keyword,
        Dot,
        Hash,
        Colon,
        Comma,
        Semicolon,
        OpenParen,
        Quote,
        CloseParen,
        ValueString,
        Asterisk
    };

    /** One declaration as written: its name and its value tokens. */
    struct RawProperty
    {
        juce::String name;
        std::vector<juce::String> values;
    };

    /** One rule: a chain of items per comma-separated selector (descendant combinators as
        ParentDivider items) and the declarations in text order.
    */
    struct ParsedRule
    {
        std::vector<std::vector<ComplexSelector::Item>> selectors;
        std::vector<RawProperty> properties;
    };

    explicit Parser (const juce::String& cssCode);

    /** Parses the whole text. On a failure the rules completed before the error remain. */
    juce::Result parse();

    const std::vector<ParsedRule>& getRules() const noexcept     { return rules; }
    const juce::StringArray& getWarnings() const noexcept        { return warnings; }

    /** "Line L, column C: " for a position of the text; columns count code points. */
    juce::String getLocation (juce::String::CharPointerType position) const;
    juce::String getLocation() const                             { return getLocation (current); }

    /** The style sheets of the parsed rules (see the other overload). */
    StyleSheet::Collection createStyleSheets() const;

    /** Builds style sheets from parsed rules: one sheet per selector list (a later rule with an
        equal list, whatever its pseudo-classes, adds to the same sheet), shorthands expanded,
        colours and times normalised, "!important", "initial", "unset", "inherit", variables
        and transitions applied. The collection lists a sheet once per rule that used it.
    */
    static StyleSheet::Collection createStyleSheets (const std::vector<ParsedRule>& rules);

    //==============================================================================
    /** Whether a word is a CSS colour keyword (case-sensitive), and its colour; transparent
        black when it is none.
    */
    static std::pair<bool, juce::Colour> getNamedColour (const juce::String& text);

    /** Any colour text: "#rgb", "#rrggbb", "#aarrggbb", "0xaarrggbb", "rgb(...)", "rgba(...)",
        "hsl(...)" or a keyword. Never fails: unknown texts give transparent black.
    */
    static juce::Colour parseColour (const juce::String& text);

    /** An easing function for a timing-function text: "linear", "ease", "ease-in", "ease-out",
        "ease-in-out", "steps(n[, position])" or "cubic-bezier(x1, y1, x2, y2)". Empty when
        the text is none of them.
    */
    static std::function<double (double)> parseTimingFunction (const juce::String& text);

    /** A duration in seconds: "300ms" (its integer part) or "0.3s"; 0 without a number. */
    static double parseTime (const juce::String& text);

    /** The target property and the transition of a "transition" declaration's tokens:
        [property] duration [timing function [delay]], or a lone duration for "all".
    */
    static std::pair<juce::String, TransitionData> parseTransition (const std::vector<juce::String>& tokens);

    //==============================================================================
    /** The kind of a value text. */
    static ValueType getValueType (const juce::String& text);

    /** The value as it is stored: a colour as "0x" and eight upper-case hexadecimal ARGB
        digits, a Time in seconds, everything else (and texts with variable references) as
        written. A type of Undefined is detected from the text.
    */
    static juce::String processValue (const juce::String& text, ValueType type);

    /** The part of a shorthand that a value sets: "-color", "-width", "-style" or nothing. A
        colour value is replaced by its stored form.
    */
    static juce::String getPropertySuffix (PropertyType type, const juce::String& name, juce::String& value);

    /** Stores a value under the name for every pseudo-state of a rule, keeping an existing
        value that is more important; a variable is set for the whole sheet.
    */
    static void addProperty (StyleSheet& sheet, const std::vector<PseudoState>& states, PropertyType type,
                             bool important, const juce::String& name, const juce::String& value);

private:
    /** A syntax error, caught by parse(). */
    struct ParseError
    {
        juce::String message;
    };

    void skipWhitespaceAndComments();
    bool matchIf (TokenType type);
    void match (TokenType type);
    bool matchValueString();
    [[noreturn]] void fail (const juce::String& messageAfterLocation) const;

    bool atEnd() const noexcept;
    juce::juce_wchar peek() const noexcept;

    /** Checks the current token against one list of the keyword database and adds a
        warning for the saved position when the list does not have it. It holds the
        database while it lives.
    */
    class KeywordChecker;

    void parseRules();
    ComplexSelector::Item readSelector();

    juce::String currentToken;
    std::vector<ParsedRule> rules;
    juce::String code;
    juce::String::CharPointerType current;
    juce::String::CharPointerType end;
    juce::StringArray warnings;
    bool parsed = false;

    struct Location
    {
        juce::String::CharPointerType position;
        int line = 1;
        int count = 0;
    };

    mutable Location lastLocation { code.getCharPointer() };

    JUCE_DECLARE_NON_COPYABLE (Parser)
};

} // namespace kobu::simple_css
