// The script tokeniser of the code editors: token boundaries and types.

#include "ui/widgets/JavascriptTokeniser.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace javascriptTokeniserTests
{
    /** Each token as "<type>:<text>", blanks between tokens dropped. */
    juce::StringArray tokensOf (const juce::String& text)
    {
        juce::CodeDocument doc;
        doc.replaceAllContent (text);
        juce::CodeDocument::Iterator it (doc);
        JavascriptTokeniser tokeniser;
        juce::StringArray tokens;

        for (int guard = 0; guard < 1000; ++guard)
        {
            it.skipWhitespace();

            if (it.isEOF())
                break;

            const auto start = it.getPosition();
            const auto type = tokeniser.readNextToken (it);
            tokens.add (juce::String (type) + ":" + text.substring (start, it.getPosition()));
        }

        return tokens;
    }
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
        { "# include x // note", { tok (T::tokenType_preprocessor, "# include x "), tok (T::tokenType_comment, "// note") } },
        { "/* open", { tok (T::tokenType_comment, "/* open") } },
        { "{.lock(x); }", { tok (T::tokenType_bracket, "{"), tok (T::tokenType_punctuation, "."), tok (T::tokenType_identifier, "lock"),
                            tok (T::tokenType_bracket, "("), tok (T::tokenType_identifier, "x"), tok (T::tokenType_bracket, ")"),
                            tok (T::tokenType_punctuation, ";"), tok (T::tokenType_bracket, "}") } },
        { "\"a\\\"b\" 'c", { tok (T::tokenType_string, "\"a\\\"b\""), tok (T::tokenType_string, "'c") } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (javascriptTokeniserTests::tokensOf (c.text).joinIntoString (" | "), c.tokens.joinIntoString (" | ")) << c.text;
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
