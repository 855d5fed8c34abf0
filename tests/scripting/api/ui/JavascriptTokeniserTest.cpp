// The script tokeniser of the code editors: token boundaries and types, letters of any script
// in every locale, and the colouring of scoped statements.

#include "ui/widgets/JavascriptTokeniser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace kobu::test
{

namespace javascriptTokeniserTests
{
    /** Each token as "<type>:<text>", blanks between tokens (and those that a token takes
        along at its end) dropped.
    */
    juce::StringArray tokensOf (const juce::String& text, bool scopedStatements = false)
    {
        juce::CodeDocument doc;
        doc.replaceAllContent (text);
        juce::CodeDocument::Iterator it (doc);
        JavascriptTokeniser tokeniser;
        tokeniser.setScopedStatementMode (scopedStatements);
        juce::StringArray tokens;

        for (int guard = 0; guard < 1000; ++guard)
        {
            it.skipWhitespace();

            if (it.isEOF())
                break;

            const auto start = it.getPosition();
            const auto type = tokeniser.readNextToken (it);
            tokens.add (juce::String (type) + ":" + text.substring (start, it.getPosition()).trimEnd());
        }

        return tokens;
    }

    /** Runs the process in another locale for the scope of the object. */
    struct ScopedLocale
    {
        explicit ScopedLocale (const char* name)
            : previous (std::setlocale (LC_ALL, nullptr))
        {
            std::setlocale (LC_ALL, name);
        }

        ~ScopedLocale()     { std::setlocale (LC_ALL, previous.c_str()); }

        const std::string previous;
    };
} // namespace javascriptTokeniserTests

TEST (JavascriptTokeniser, TokensOfShortTexts)
{
    using T = JavascriptTokeniser;
    struct Case { const char* text; juce::StringArray tokens; };

    auto tok = [] (int type, const char* s) { return juce::String (type) + ":" + s; };

    const Case cases[] = {
        { "a &&= b", { tok (T::tokenType_identifier, "a"), tok (T::tokenType_operator, "&&="), tok (T::tokenType_identifier, "b") } },
        { "x-1", { tok (T::tokenType_identifier, "x"), tok (T::tokenType_integer, "-1") } },
        { "x--", { tok (T::tokenType_identifier, "x"), tok (T::tokenType_operator, "--") } },
        { "1.5f 0x1F 08", { tok (T::tokenType_float, "1.5f"), tok (T::tokenType_integer, "0x1F"), tok (T::tokenType_integer, "08") } },
        { "Server server Engine Console FileSystems Rectangle",
          { tok (T::tokenType_keyword, "Server"), tok (T::tokenType_identifier, "server"), tok (T::tokenType_keyword, "Engine"),
            tok (T::tokenType_keyword, "Console"), tok (T::tokenType_identifier, "FileSystems"), tok (T::tokenType_keyword, "Rectangle") } },
        { "@abc", { tok (T::tokenType_identifier, "@abc") } },
        { "# include x // note", { tok (T::tokenType_preprocessor, "# include x"), tok (T::tokenType_comment, "// note") } },
        { "/* open", { tok (T::tokenType_comment, "/* open") } },
        { "{.lock(x); }", { tok (T::tokenType_bracket, "{"), tok (T::tokenType_punctuation, "."), tok (T::tokenType_identifier, "lock"),
                            tok (T::tokenType_bracket, "("), tok (T::tokenType_identifier, "x"), tok (T::tokenType_bracket, ")"),
                            tok (T::tokenType_punctuation, ";"), tok (T::tokenType_bracket, "}") } },
        { "\"a\\\"b\" 'c", { tok (T::tokenType_string, "\"a\\\"b\""), tok (T::tokenType_string, "'c") } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (javascriptTokeniserTests::tokensOf (c.text).joinIntoString (" | "), c.tokens.joinIntoString (" | ")) << c.text;
}

// The plug-in never sets a locale, so it runs in "C", where the C library takes no letter
// beyond ASCII for one: letters of any script still make identifiers there.
TEST (JavascriptTokeniser, LettersOfAnyScriptMakeIdentifiersInEveryLocale)
{
    using T = JavascriptTokeniser;
    const auto tok = [] (int type, const juce::String& s) { return juce::String (type) + ":" + s; };
    const auto ete = juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9"));
    const auto cafe = juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9"));
    const auto greek = juce::String (juce::CharPointer_UTF8 ("\xce\xb1\xce\xb2_1"));
    const auto euro = juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac"));

    for (const char* locale : { "C", "C.UTF-8" })
    {
        javascriptTokeniserTests::ScopedLocale inLocale (locale);
        SCOPED_TRACE (locale);

        EXPECT_EQ (javascriptTokeniserTests::tokensOf (ete + " = " + cafe + ";").joinIntoString (" | "),
                   tok (T::tokenType_identifier, ete) + " | " + tok (T::tokenType_operator, "=") + " | "
                       + tok (T::tokenType_identifier, cafe) + " | " + tok (T::tokenType_punctuation, ";"));

        // A letter may start a word and be followed by digits; a sign is no letter.
        EXPECT_EQ (javascriptTokeniserTests::tokensOf (greek).joinIntoString (" | "), tok (T::tokenType_identifier, greek));
        EXPECT_EQ (javascriptTokeniserTests::tokensOf (euro + "x").joinIntoString (" | "),
                   tok (T::tokenType_error, euro) + " | " + tok (T::tokenType_identifier, "x"));
    }
}

TEST (JavascriptTokeniser, TheScopedStatementModeColoursTheHeadsOfScopedStatements)
{
    using T = JavascriptTokeniser;
    const auto tok = [] (int type, const char* s) { return juce::String (type) + ":" + s; };
    struct Case { const char* text; juce::StringArray tokens; };

    const Case cases[] = {
        { "{.lock(x); }", { tok (T::tokenType_bracket, "{"), tok (T::tokenType_scopedstatement, ".lock"),
                            tok (T::tokenType_scopedstatement, "("), tok (T::tokenType_identifier, "x"),
                            tok (T::tokenType_scopedstatement, ")"), tok (T::tokenType_scopedstatement, ";"),
                            tok (T::tokenType_bracket, "}") } },
        // A word that names no scoped statement is an error; a dot that follows no brace is
        // plain punctuation.
        { "{.unknown; a.b }", { tok (T::tokenType_bracket, "{"), tok (T::tokenType_error, ".unknown"),
                                tok (T::tokenType_scopedstatement, ";"), tok (T::tokenType_identifier, "a"),
                                tok (T::tokenType_punctuation, "."), tok (T::tokenType_identifier, "b"),
                                tok (T::tokenType_bracket, "}") } },
        // Chained statements, a word after the closing parenthesis's colon, and inner
        // parentheses and braces that stay plain.
        { "{.defer.lock(f(1)):sample; { } }",
          { tok (T::tokenType_bracket, "{"), tok (T::tokenType_scopedstatement, ".defer"), tok (T::tokenType_scopedstatement, ".lock"),
            tok (T::tokenType_scopedstatement, "("), tok (T::tokenType_identifier, "f"), tok (T::tokenType_bracket, "("),
            tok (T::tokenType_integer, "1"), tok (T::tokenType_bracket, ")"), tok (T::tokenType_scopedstatement, "):sample"),
            tok (T::tokenType_scopedstatement, ";"), tok (T::tokenType_bracket, "{"), tok (T::tokenType_bracket, "}"),
            tok (T::tokenType_bracket, "}") } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (javascriptTokeniserTests::tokensOf (c.text, true).joinIntoString (" | "), c.tokens.joinIntoString (" | ")) << c.text;
        EXPECT_NE (javascriptTokeniserTests::tokensOf (c.text, false).joinIntoString (" | "), c.tokens.joinIntoString (" | ")) << c.text;
    }

    EXPECT_FALSE (JavascriptTokeniser().isScopedStatementMode());
}

TEST (JavascriptTokeniser, ColourSchemeNamesEveryType)
{
    JavascriptTokeniser t;
    const auto scheme = t.getDefaultColourScheme();
    ASSERT_EQ (scheme.types.size(), 13);
    EXPECT_EQ (scheme.types[0].name, "Error");
    EXPECT_EQ (scheme.types[11].name, "ScopedStatement");
    EXPECT_EQ (scheme.types[6].colour, juce::Colour (0xffeeaa00));
}

} // namespace kobu::test
