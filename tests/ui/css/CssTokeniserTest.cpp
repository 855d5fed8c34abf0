// The syntax colouring of CSS text.

#include "ui/css/LanguageManager.h"

#include <gtest/gtest.h>

namespace kobu::simple_css::test
{

namespace tokeniserTests
{
    /** The tokens of a text as "text:kind" pairs, white space left out. */
    juce::String tokenise (const juce::String& text)
    {
        // Runs the tokeniser over a whole text and writes what it found as one line, which the
        // table test compares with lines built in the same form. A code document holds the text,
        // and one iterator moves through it, with the tokeniser advancing it by a token per call.
        // The kinds are plain numbers that also serve as indexes into the colour scheme, which the
        // second test checks.
        juce::CodeDocument document;
        document.replaceAllContent (text);
        LanguageManager::Tokeniser tokeniser;
        juce::CodeDocument::Iterator source (document);
        juce::StringArray tokens;

        // The guard ends the loop after 1000 rounds, so a tokeniser that fails to advance gives a
        // failed comparison instead of a test that hangs.
        for (int guard = 0; ! source.isEOF() && guard < 1000; ++guard)
        {
            source.skipWhitespace();

            // Blanks at the end of the text leave the iterator at the end, where there is no token
            // left to read.
            if (source.isEOF())
                break;

            // Positions are character offsets into the document, so they can cut the token out of
            // the original text. Trimming removes blanks that a token took along at its end.
            const auto start = source.getPosition();
            const auto kind = tokeniser.readNextToken (source);
            tokens.add (text.substring (start, source.getPosition()).trim() + ":" + juce::String (kind));
        }

        return tokens.joinIntoString (" ");
    }
} // namespace tokeniserTests

TEST (CssTokeniser, ClassifiesTokens)
{
    using T = LanguageManager::Tokeniser;

    struct Case { const char* text; juce::String tokens; };

    // Builds one expected pair in the same "text:kind" form as tokenise(), so the table does not
    // depend on the numbers behind the kinds.
    auto k = [] (const char* text, int kind) { return juce::String (text) + ":" + juce::String (kind); };

    // Words are classified by lookup, not by their place: "button" is a known type, while "a" is
    // not and falls back to a value. Likewise "#fff" counts as an ID even though it could be a
    // colour. After a colon, a known name such as "hover" makes a pseudo-class. The colon belongs
    // to the token in ":hover" and ":solid 1px red".
    const Case cases[] = {
        { "button", k ("button", T::Type) },
        { "color", k ("color", T::Properties) },
        { "a:hover", k ("a", T::Value) + " " + k (":hover", T::PseudoClass) },
        { "p::before", k ("p", T::Type) + " " + k ("::before", T::PseudoClass) },
        { "@import", k ("@import", T::AtRule) },
        { "calc", k ("calc", T::Expression) },
        { ".big", k (".big", T::Class) },
        { "#main", k ("#main", T::ID) },
        { "#fff", k ("#fff", T::ID) },
        { "10px 50%", k ("10px", T::Value) + " " + k ("50%", T::Value) },
        { "!important", k ("!important", T::Important) },
        { "!foo", k ("!foo", T::Value) },
        { "/* note */", k ("/* note */", T::Comment) },
        { "'a b'", k ("'a b'", T::String) },
        { "\"x\"", k ("\"x\"", T::String) },
        { "*", k ("*", T::Type) },
        { "{ } ; , (", k ("{", T::SpecialCharacters) + " " + k ("}", T::SpecialCharacters) + " "
                           + k (";", T::SpecialCharacters) + " " + k (",", T::SpecialCharacters) + " "
                           + k ("(", T::SpecialCharacters) },
        // An unknown word right after a colon takes the rest of the value with it.
        { "x:solid 1px red;", k ("x", T::Value) + " " + k (":solid 1px red", T::Value) + " " + k (";", T::SpecialCharacters) },
        // With a blank after the colon, the colon is a token of its own.
        { "color: red;", k ("color", T::Properties) + " " + k (":", T::Value) + " " + k ("red", T::Value) + " "
                         + k (";", T::SpecialCharacters) },
        { "a:x /* c */", k ("a", T::Value) + " " + k (":x", T::Value) + " " + k ("/* c */", T::Comment) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tokeniserTests::tokenise (c.text), c.tokens) << c.text;
}

TEST (CssTokeniser, DefaultColourScheme)
{
    LanguageManager::Tokeniser tokeniser;
    const auto scheme = tokeniser.getDefaultColourScheme();

    ASSERT_EQ (scheme.types.size(), 13);
    EXPECT_EQ (scheme.types.getFirst().name, "Type");
    EXPECT_EQ (scheme.types.getLast().name, "String");
    // Looking up a colour by kind works only while the scheme lists its types in the order of the
    // kind numbers, so a new kind needs its entry at the same place.
    EXPECT_EQ (scheme.types[LanguageManager::Tokeniser::Keyword].colour, juce::Colours::orange);
    EXPECT_EQ (scheme.types[LanguageManager::Tokeniser::String].colour,
               juce::Colour (0xffccccee).withMultipliedSaturation (0.8f));

    // No word is ever a general keyword: that list is empty.
    EXPECT_EQ (tokeniserTests::tokenise ("auto none inherit").contains (":4"), false);
}

} // namespace kobu::simple_css::test
