#include "ui/widgets/JavascriptTokeniser.h"

namespace kobu
{

bool JavascriptTokeniser::isKeyword (const juce::String& token)
{
    static const juce::StringArray keywords { "break", "case", "const", "continue", "default", "delete", "do", "else",
                                              "false", "for", "function", "if", "in", "inline", "local", "namespace",
                                              "new", "null", "reg", "return", "switch", "this", "true", "typeof",
                                              "undefined", "var", "while", "global", "include" };
    return keywords.contains (token);
}

int JavascriptTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    source.skipWhitespace();
    auto start = source;

    const auto type = juce::CppTokeniserFunctions::readNextToken (source);

    if (type == juce::CPlusPlusCodeTokeniser::tokenType_keyword || type == juce::CPlusPlusCodeTokeniser::tokenType_identifier)
    {
        juce::String token;

        while (start.getPosition() < source.getPosition() && ! start.isEOF())
            token += juce::String::charToString (start.nextChar());

        return isKeyword (token) ? tokenType_keyword : tokenType_identifier;
    }

    // Preprocessor lines are no part of the language: what the C++ rules see as one is an
    // operator here.
    if (type == juce::CPlusPlusCodeTokeniser::tokenType_preprocessor)
        return tokenType_operator;

    return type;
}

juce::CodeEditorComponent::ColourScheme JavascriptTokeniser::getDefaultColourScheme()
{
    struct Type
    {
        const char* name;
        juce::uint32 colour;
    };

    const Type types[] = {
        { "Error",       0xffe60000 },
        { "Comment",     0xff77aa77 },
        { "Keyword",     0xffbbbbff },
        { "Operator",    0xffcccccc },
        { "Identifier",  0xffdddddd },
        { "Integer",     0xffddaadd },
        { "Float",       0xffeeaa00 },
        { "String",      0xffdddd88 },
        { "Bracket",     0xffffffff },
        { "Punctuation", 0xffcccccc }
    };

    juce::CodeEditorComponent::ColourScheme cs;

    for (auto& t : types)
        cs.set (t.name, juce::Colour (t.colour));

    return cs;
}

} // namespace kobu
