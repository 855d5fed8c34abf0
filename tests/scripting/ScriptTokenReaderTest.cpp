// The reader's tokens: every operator is read as itself, the longest operator at the read
// position wins, names begin with a letter or "_", and a quoted text is read as JUCE's JSON
// reader reads it.

#include "ScriptTestHelpers.h"

#include "scripting/engine/Error.h"
#include "scripting/engine/Parser.h"
#include "scripting/engine/ScriptTokens.h"

#include <vector>

namespace kobu::test
{

namespace
{
    using Parser = KobuJavascriptEngine::RootObject::Parser;

    /** The tokens of the text up to its end, as the texts of their types. */
    std::vector<std::string> readTokens (const juce::String& text)
    {
        // Only the type text is kept, so a number or quoted text shows up as "$literal" without
        // its value. A reader error is not caught here and reaches the calling test.
        std::vector<std::string> tokens;
        Parser p (text, {});

        // The constructor has already read the first token, so the type is checked before the
        // first skip(), and an empty text gives an empty list.
        while (p.currentType != ScriptTokens::eof)
        {
            // The "name:" prefix keeps a name apart from a keyword or operator with the same text:
            // "if x" gives "if" and "name:x".
            tokens.emplace_back (p.currentType == ScriptTokens::identifier ? "name:" + p.currentIdentifier.toString().toStdString()
                                                                            : std::string (p.currentType));
            p.skip();
        }

        return tokens;
    }
}

TEST (ScriptTokenReader, EveryOperatorIsReadAsItselfAloneAndBetweenNames)
{
    for (const auto* op : ScriptTokens::operators)
    {
        {
            // This looks at the first token alone; the reading between names below also shows that
            // nothing of the operator is left over.
            Parser alone (juce::String (op), {});
            EXPECT_EQ (alone.currentType, op) << op;
        }

        // With ">>=" the text is "a>>=b": the first name must stop at the operator, and the
        // operator must leave the "b" to the second name, which makes exactly three tokens.
        const auto tokens = readTokens ("a" + juce::String (op) + "b");
        const std::vector<std::string> expected { "name:a", op, "name:b" };

        // "/" followed by "/" or "*" would start a comment; none of the operators ends so.
        EXPECT_EQ (tokens, expected) << op;
    }
}

TEST (ScriptTokenReader, TheLongestOperatorAtThePositionIsTaken)
{
    // The choice is made from left to right without looking ahead for a better split: "---=" takes
    // "--" first and leaves "-=", and "=>=" gives "=>" and "=", not "=" and ">=".
    const struct { const char* text; std::vector<std::string> tokens; } cases[] = {
        { ">>>=",    { ">>>", "=" } },
        { ">>=>",    { ">>=", ">" } },
        { "<<==",    { "<<=", "=" } },
        { "!===",    { "!==", "=" } },
        { "====",    { "===", "=" } },
        { "=>=",     { "=>", "=" } },
        { "+++",     { "++", "+" } },
        { "---=",    { "--", "-=" } },
        { "&&&",     { "&&", "&" } },
        { "|||=",    { "||", "|=" } },
        { "a.b#c",   { "name:a", ".", "name:b", "#", "name:c" } },
        { "x?y:z;",  { "name:x", "?", "name:y", ":", "name:z", ";" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (readTokens (c.text), c.tokens) << c.text;
}

TEST (ScriptTokenReader, NamesBeginWithALetterOrAnUnderscore)
{
    // "9a" shows that a digit cannot begin a name: the number ends at the letter, where a new name
    // starts. "iffy" shows that a keyword counts only as a whole word.
    const struct { const char* text; std::vector<std::string> tokens; } cases[] = {
        { "_",              { "name:_" } },
        { "_a1",            { "name:_a1" } },
        { "Zed9",           { "name:Zed9" } },
        { "a_b",            { "name:a_b" } },
        { "9a",             { "$literal", "name:a" } },
        { "if x",           { "if", "name:x" } },
        { "iffy",           { "name:iffy" } },
    };

    for (const auto& c : cases)
    {
        // Catching the error inside the loop names the text that raised it and lets the remaining
        // cases run.
        try
        {
            EXPECT_EQ (readTokens (juce::String::fromUTF8 (c.text)), c.tokens) << c.text;
        }
        catch (const KobuJavascriptEngine::RootObject::Error& e)
        {
            ADD_FAILURE() << c.text << ": " << e.message;
        }
    }

    // Characters that begin neither a name nor a token are refused where they stand.
    for (const auto* text : { "$a", "a @", "`" })
    {
        // In "a @" a good name comes before the refused character, so the whole text is read and
        // not just its first token.
        try
        {
            readTokens (text);
            ADD_FAILURE() << "no error for " << text;
        }
        catch (const KobuJavascriptEngine::RootObject::Error& e)
        {
            // Only the start of the message is compared, which leaves its remaining words open.
            EXPECT_TRUE (e.message.startsWith ("Unexpected character")) << e.message;
        }
    }
}

TEST (ScriptTokenReader, QuotedTextsAreReadAsJuceReadsThemAndTheReaderGoesOnAfterTheirQuote)
{
    // Texts with and without escapes, either quote inside the other, several-byte characters.
    const struct { const char* source; const char* text; } cases[] = {
        { R"("abc")",                    "abc" },
        { R"('abc')",                    "abc" },
        { R"("")",                       "" },
        { R"('')",                       "" },
        { R"("it's")",                   "it's" },
        { R"('say "hi"')",               "say \"hi\"" },
        { R"("a\tb")",                   "a\tb" },
        { R"("q\"q")",                   "q\"q" },
        { R"('q\'q')",                   "q'q" },
        { R"("back\\slash")",            "back\\slash" },
        { R"("\u00e9t\u00e9")",          "\xc3\xa9t\xc3\xa9" },
        { "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80" },
        { R"("{PROJECT_FOLDER}Logo.png")", "{PROJECT_FOLDER}Logo.png" },
    };

    for (const auto& c : cases)
    {
        const auto source = juce::String::fromUTF8 (c.source);

        // What follows the closing quote varies: the end of the text, a space before the operator,
        // or an operator that touches the quote and leads to a second quoted text.
        for (const auto& after : { juce::String(), juce::String (" + x"), juce::String ("+'y'") })
        {
            try
            {
                Parser p (source + after, {});
                // A failed ASSERT leaves the whole test function, so the later cases do not run;
                // without a string value the comparisons below would mean nothing.
                ASSERT_EQ (p.currentType, ScriptTokens::literal) << c.source;
                ASSERT_TRUE (p.currentValue.isString()) << c.source;
                EXPECT_EQ (p.currentValue.toString().toStdString(), std::string (c.text)) << c.source;

                // parseQuotedString moves the pointer it is given, so it gets a variable of its
                // own. It reads the source without the added text.
                auto jsonText = source.getCharPointer();
                juce::var jsonValue;
                ASSERT_TRUE (juce::JSON::parseQuotedString (jsonText, jsonValue).wasOk()) << c.source;
                EXPECT_EQ (p.currentValue.toString(), jsonValue.toString()) << c.source;

                // If the reader had stopped before or beyond the closing quote, the next token
                // would not be the expected end or "+".
                p.skip();

                if (after.isEmpty())
                {
                    EXPECT_EQ (p.currentType, ScriptTokens::eof) << c.source;
                }
                else
                {
                    EXPECT_EQ (p.currentType, ScriptTokens::plus) << c.source << after;
                    p.skip();
                    // " + x" ends in a name and "+'y'" in the text "y", so either one is accepted
                    // here.
                    EXPECT_TRUE (p.currentType == ScriptTokens::identifier || p.currentValue == "y") << c.source << after;
                }
            }
            catch (const KobuJavascriptEngine::RootObject::Error& e)
            {
                ADD_FAILURE() << c.source << ": " << e.message;
            }
        }
    }

    // A text without its closing quote, or with bytes that are not UTF-8, is refused.
    const struct { const char* source; const char* message; } errors[] = {
        { "\"open",              "Unexpected EOF in string constant" },
        { "'open\\'",           "Unexpected EOF in string constant" },
        { "\"bad \xc3( byte\"",  "Invalid UTF-8 byte 0xC3 in source" },
        { "'\xff'",              "Invalid UTF-8 byte 0xFF in source" },
        { "\"\\n\xe2\x82\"",     "Invalid UTF-8 byte 0xE2 in source" },
    };

    // In the second case the escaped quote does not close the text. In the byte cases the message
    // names the byte where the broken sequence begins: 0xC3 is followed by "(" and 0xE2 lacks its
    // third byte.
    for (const auto& e : errors)
    {
        try
        {
            // The constructor alone has to raise the error, since the quoted text is the first
            // token; no skip() is needed.
            Parser p (juce::String::fromUTF8 (e.source), {});
            ADD_FAILURE() << "no error for " << e.source;
        }
        catch (const KobuJavascriptEngine::RootObject::Error& error)
        {
            EXPECT_EQ (error.message, e.message) << e.source;
        }
    }
}

} // namespace kobu::test
