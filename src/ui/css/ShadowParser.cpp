#include "ui/css/ShadowParser.h"

#include "ui/css/Parser.h"

namespace kobu::simple_css
{

ShadowParser::ShadowParser (const std::vector<juce::String>& tokens)
{
    for (auto token : tokens)
    {
        if (token.startsWithChar (','))
        {
            token = token.substring (1, 1000);
            flush();
        }

        bool flushAfter = false;

        if (token.endsWithChar (','))
        {
            token = token.dropLastCharacters (1);
            flushAfter = true;
        }

        if (token == "inset")
            currentShadow.inset = true;

        const auto type = Parser::getValueType (token);

        if (type == ValueType::Colour)
            currentShadow.colour = Parser::parseColour (token);
        else if (type == ValueType::Size || type == ValueType::Number)
            currentShadow.sizes.add (token);

        currentShadow.used = true;

        if (flushAfter)
            flush();
    }

    flush();
}

void ShadowParser::flush()
{
    if (! currentShadow.used)
        return;

    if (currentShadow.sizes.size() <= 2)
        currentShadow.sizes.add ("0px");

    if (currentShadow.sizes.size() <= 3)
        currentShadow.sizes.add ("0px");

    shadows.push_back (currentShadow);
    currentShadow = {};
}

juce::String ShadowParser::toString (const std::vector<Data>& list)
{
    juce::String text;

    for (const auto& s : list)
    {
        text << "t:" << (s.inset ? "inset;" : "outer;")
             << "c:" << juce::String::toHexString ((juce::int64) s.colour.getARGB()) << ";"
             << "p:[ ";

        for (const auto& size : s.sizes)
            text << size << " ";

        text << "]|";
    }

    return text;
}

} // namespace kobu::simple_css
