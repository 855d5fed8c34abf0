// The reader's tokens: every operator is read as itself, the longest operator at the read
// position wins, and names begin with a letter or "_".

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
        std::vector<std::string> tokens;
        Parser p (text, {});

        while (p.currentType != ScriptTokens::eof)
        {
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
            Parser alone (juce::String (op), {});
            EXPECT_EQ (alone.currentType, op) << op;
        }

        const auto tokens = readTokens ("a" + juce::String (op) + "b");
        const std::vector<std::string> expected { "name:a", op, "name:b" };

        // "/" followed by "/" or "*" would start a comment; none of the operators ends so.
        EXPECT_EQ (tokens, expected) << op;
    }
}

TEST (ScriptTokenReader, TheLongestOperatorAtThePositionIsTaken)
{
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
        try
        {
            readTokens (text);
            ADD_FAILURE() << "no error for " << text;
        }
        catch (const KobuJavascriptEngine::RootObject::Error& e)
        {
            EXPECT_TRUE (e.message.startsWith ("Unexpected character")) << e.message;
        }
    }
}

} // namespace kobu::test
