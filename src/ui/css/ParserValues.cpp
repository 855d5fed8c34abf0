/*
 * Interprets the text of property values and stores the results in a sheet. getValueType() sorts a
 * text by how it looks; getPropertySuffix() uses this to choose the longhand name for a part of a
 * shorthand, and processValue() to bring colours into one "0x" form. Colours, times and easings
 * have readers of their own, and parseTransition() combines the last two. addProperty() comes at
 * the end of the path and settles for each state whether a new value replaces, extends or gives
 * way to the stored one.
 */
#include "ui/css/Parser.h"

#include "ui/css/BezierCurve.h"
#include "ui/css/ColourInfo.h"
#include "ui/css/CssNamedColours.h"

#include <cmath>
#include <string_view>
#include <unordered_map>

/*  The parser's property values: colours, timing functions, times and transitions, value
    types, and the properties a declaration adds to a sheet.
*/

namespace kobu::simple_css
{

//==============================================================================
namespace parserHelpers
{
    /** The text between the first "(" and the first ")" after it; empty without a "(". */
    juce::String getInnerText (const juce::String& text)
    {
        const auto open = text.indexOfChar ('(');

        if (open < 0)
            return {};

        // A missing ")" is tolerated: "rgb(1, 2" gives "1, 2".
        const auto close = text.indexOfChar (open + 1, ')');
        return close < 0 ? text.substring (open + 1) : text.substring (open + 1, close);
    }

    // Commas between two of the given quote characters do not split. The parts are trimmed, so
    // that "a, b" and "a,b" give the same result.
    juce::StringArray splitAtCommas (const juce::String& text, const char* quotes)
    {
        auto parts = juce::StringArray::fromTokens (text, ",", quotes);
        parts.trim();
        return parts;
    }

    /** The easing of steps(): ceil, floor or round (halves away from zero) of t × n, over n. */
    struct StepFunction
    {
        enum class Kind { ceil, floor, round };

        // With 4 steps and t = 0.3 the product is 1.2: ceil gives 2 / 4 = 0.5, floor and round
        // give 1 / 4 = 0.25. The number of steps is a divisor and must not be 0;
        // parseTimingFunction() checks this.
        double operator() (double t) const
        {
            const auto n = (double) numSteps;

            switch (kind)
            {
                case Kind::ceil:    return std::ceil (t * n) / n;
                case Kind::floor:   return std::floor (t * n) / n;
                case Kind::round:
                default:            return std::round (t * n) / n;
            }
        }

        float numSteps;
        Kind kind;
    };

    // An unknown name gives an empty function. Calling an empty std::function throws, so the
    // result has to be tested before use.
    std::function<double (double)> getNamedEasing (const juce::String& name)
    {
        if (name == "linear")       return [] (double t) { return t; };
        if (name == "ease")         return BezierCurve (0.25, 0.1, 0.25, 1.0);
        if (name == "ease-in")      return BezierCurve (0.42, 0.0, 1.0, 1.0);
        if (name == "ease-out")     return BezierCurve (0.0, 0.0, 0.58, 1.0);
        if (name == "ease-in-out")  return BezierCurve (0.42, 0.0, 0.58, 1.0);
        return {};
    }

    // The words are compared exactly. addProperty() stores "default" in their place.
    bool isResetKeyword (const juce::String& value)
    {
        return value == "initial" || value == "unset" || value == "inherit";
    }
} // namespace parserHelpers

// The flag tells a hit from a miss, which the colour alone cannot: juce::Colour() is transparent
// black, a valid colour. Upper and lower case are different here.
std::pair<bool, juce::Colour> Parser::getNamedColour (const juce::String& text)
{
    // Every value of every declaration is asked whether it is a colour keyword: the keywords
    // are looked up by their bytes (a keyword listed twice keeps its first colour).
    static const auto keywords = []
    {
        std::unordered_map<std::string_view, juce::uint32> map;

        for (const auto& c : cssNamedColours)
            map.emplace (c.name, c.argb);

        return map;
    }();

    const auto found = keywords.find (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));

    if (found != keywords.end())
        return { true, juce::Colour (found->second) };

    return { false, juce::Colour() };
}

juce::Colour Parser::parseColour (const juce::String& text)
{
    using namespace parserHelpers;

    if (text.startsWithChar ('#'))
    {
        if (text.length() == 4)
        {
            // Times 17 doubles a hex digit: f is 15 × 17 = 255 and 8 is 8 × 17 = 136, so "#f80"
            // reads as ff, 88, 00.
            auto digit = [&text] (int i) { return (juce::uint8) (juce::CharacterFunctions::getHexDigitValue (text[i]) * 17); };

            if (juce::CharacterFunctions::getHexDigitValue (text[1]) >= 0
                && juce::CharacterFunctions::getHexDigitValue (text[2]) >= 0
                && juce::CharacterFunctions::getHexDigitValue (text[3]) >= 0)
                return juce::Colour (digit (1), digit (2), digit (3));

            return juce::Colour (ColourInfo::readHexadecimal ("0xFF" + text.substring (1)));
        }

        // The text has no alpha of its own, so FF is put in front: "#102030" is read as
        // 0xFF102030.
        return juce::Colour (ColourInfo::readHexadecimal ("0xFF" + text.substring (1)));
    }

    // Here the alpha is part of the digits. processValue() writes colours in this form, so a
    // stored colour can be read back.
    if (text.startsWith ("0x"))
        return juce::Colour (ColourInfo::readHexadecimal (text));

    if (text.startsWith ("rgb") || text.startsWith ("hsl"))
    {
        const auto parts = splitAtCommas (getInnerText (text), "'\"");
        // A missing channel is 0 and others are held within 0 to 255: "rgb(300, -5)" gives 255, 0,
        // 0.
        auto channel = [&parts] (int i) { return i < parts.size() ? juce::jlimit (0, 255, parts[i].getIntValue()) : 0; };

        int alpha = 255;

        if (parts.size() > 3)
        {
            // Alpha is written as a share of 1: 0.5 gives 127.5, rounded to 128. A value that is
            // not finite becomes 0, as it could not be converted to an int.
            const auto scaled = parts[3].getDoubleValue() * 255.0;
            alpha = std::isfinite (scaled) ? (int) juce::jlimit (0.0, 255.0, std::nearbyint (scaled)) : 0;
        }

        if (text.startsWith ("rgb"))
            return juce::Colour ((juce::uint8) channel (0), (juce::uint8) channel (1), (juce::uint8) channel (2),
                                 (juce::uint8) alpha);

        return juce::Colour::fromHSL ((float) channel (0) / 255.0f, (float) channel (1) / 255.0f,
                                      (float) channel (2) / 255.0f, (float) alpha / 255.0f);
    }

    return getNamedColour (text).second;
}

std::function<double (double)> Parser::parseTimingFunction (const juce::String& text)
{
    using namespace parserHelpers;

    auto tokensOf = [&text]
    {
        auto tokens = juce::StringArray::fromTokens (getInnerText (text), ",", "");
        tokens.trim();
        return tokens;
    };

    if (text.startsWith ("steps"))
    {
        const auto tokens = tokensOf();
        const auto numSteps = tokens.isEmpty() ? 0 : tokens[0].getIntValue();

        // Without a positive count the text falls through to the named easings, which do not know
        // it, and the result is an empty function.
        if (numSteps > 0)
        {
            const auto position = tokens.size() > 1 ? tokens[1] : juce::String();
            auto kind = StepFunction::Kind::round;

            // A missing or unknown position leaves rounding to the nearest step. With "steps(4,
            // end)" t = 0.9 gives floor(3.6) / 4 = 0.75.
            if (position == "jump-start" || position == "start")
                kind = StepFunction::Kind::ceil;
            else if (position == "jump-end" || position == "end")
                kind = StepFunction::Kind::floor;

            return StepFunction { (float) numSteps, kind };
        }
    }
    else if (text.startsWith ("cubic-bezier"))
    {
        const auto tokens = tokensOf();

        // Any other number of values ends in an empty function as well.
        if (tokens.size() == 4)
        {
            double p[4];

            for (int i = 0; i < 4; ++i)
            {
                const auto v = (float) tokens[i].getDoubleValue();
                // std::isnormal() is false for zero, subnormal, infinite and NaN values; they all
                // become a plain 0.
                p[i] = std::isnormal (v) ? (double) v : 0.0;
            }

            return BezierCurve (p[0], p[1], p[2], p[3]);
        }
    }

    return getNamedEasing (text);
}

// Gives seconds. "ms" has to be tested, since "250ms" would otherwise be read as 250; now it gives
// 0.25. In "0.3s" the number is read up to the "s".
double Parser::parseTime (const juce::String& text)
{
    if (text.endsWith ("ms"))
        return text.getIntValue() * 0.001;

    return text.getDoubleValue();
}

// The position of a token decides its meaning. "opacity 300ms ease-in 1s" gives the target
// opacity, a duration of 0.3, the easing and a delay of 1; a lone token is the duration for "all".
// Tokens after the fourth are ignored.
std::pair<juce::String, TransitionData> Parser::parseTransition (const std::vector<juce::String>& tokens)
{
    TransitionData data;
    data.active = true;
    juce::String target ("all");

    if (tokens.size() == 1)
    {
        data.duration = parseTime (tokens[0]);
    }
    else if (tokens.size() >= 2)
    {
        target = tokens[0];
        data.duration = parseTime (tokens[1]);

        if (tokens.size() >= 3)
        {
            data.timingFunctionText = tokens[2];
            data.timingFunction = parseTimingFunction (tokens[2]);
        }

        if (tokens.size() >= 4)
            data.delay = parseTime (tokens[3]);
    }

    return { target, data };
}

//==============================================================================
ValueType Parser::getValueType (const juce::String& text)
{
    // The first test that fits decides, so their order matters: "12px" is a size only because that
    // test comes before the one for a leading digit.
    if (text.startsWith ("var(--"))
        return ValueType::Variable;

    // "hsla(" is read like "hsl(", which parseColour() takes with or without the "a".
    for (auto* prefix : { "#", "rgba(", "hsl(", "rgb(", "hsla(" })
        if (text.startsWith (prefix))
            return ValueType::Colour;

    if (text.endsWith ("px") || text.endsWithChar ('%') || text.endsWith ("em"))
        return ValueType::Size;

    if (getNamedColour (text).first)
        return ValueType::Colour;

    if (text.startsWith ("linear-gradient"))
        return ValueType::Gradient;

    // Looks at the first character alone: "0.5" is a number, "-1" and ".5" are not. A colour
    // already turned into "0x" text counts as a number too, so processValue() leaves it unchanged
    // the second time.
    if (juce::isPositiveAndBelow (text[0] - '0', 10))
        return ValueType::Number;

    return ValueType::Undefined;
}

// Undefined as the type means that it is to be found from the text.
juce::String Parser::processValue (const juce::String& text, ValueType type)
{
    if (type == ValueType::Undefined)
        type = getValueType (text);

    // A variable has no value yet at this point, so text with one anywhere in it stays as written.
    // This has to come before the colours, or "rgba(var(--c), 0.5)" would be parsed with the
    // variable as a number.
    if (text.contains ("var(--"))
        return text;

    // Padding to eight digits keeps a small alpha: 0x00102030 would otherwise come out as
    // "102030". "#f00" becomes "0xFFFF0000".
    if (type == ValueType::Colour)
        return "0x" + juce::String::toHexString ((juce::int64) parseColour (text).getARGB()).paddedLeft ('0', 8).toUpperCase();

    // getValueType() never returns Time, so this runs only when the caller asks for it.
    if (type == ValueType::Time)
        return juce::String (parseTime (text));

    return text;
}

// Returns the ending that leads from a shorthand to its longhand, or nothing if none is needed:
// "border" with "2px" gives "-width". The value is passed by reference because a plain colour is
// rewritten on the way.
juce::String Parser::getPropertySuffix (PropertyType type, const juce::String& name, juce::String& value)
{
    const auto valueType = getValueType (value);

    // Gradients, mixes and variables are dealt with before the size test further down, as their
    // text may contain "%" or "px" without being a size.
    if (valueType == ValueType::Gradient)
        return name.endsWith ("-color") ? juce::String() : juce::String ("-color");

    // A colour mixed when it is painted (ColourInfo) is a colour of the shorthand too, kept as
    // written: without the suffix "background: color-mix(...)" would be stored where no
    // painter reads it.
    if (value.startsWith ("color-mix"))
        return (type == PropertyType::Border || name == "background") && ! name.endsWith ("-color") ? juce::String ("-color")
                                                                                                 : juce::String();

    // A variable in the background or border shorthand stands for its colour (widths and
    // styles are written out): without the suffix "background: var(--c)", or the colour of
    // "border: 1px solid var(--c)", would be stored where no painter reads it.
    if (valueType == ValueType::Variable)
    {
        const auto isColourPart = (type == PropertyType::Border || name == "background") && ! name.endsWith ("-color")
                               && ! name.endsWith ("-width") && ! name.endsWith ("-style");
        return isColourPart ? juce::String ("-color") : juce::String();
    }

    // Only borders have a width to split off; a size in another property keeps the name as it is.
    if (value.contains ("px") || value.contains ("em") || value.containsChar ('%'))
        return (type == PropertyType::Border && ! name.endsWith ("-width")) ? juce::String ("-width") : juce::String();

    static const juce::StringArray borderStyles { "solid", "dotted", "outset", "dashed" };

    if (borderStyles.contains (value))
        return name.endsWith ("-style") ? juce::String() : juce::String ("-style");

    if (valueType == ValueType::Colour)
    {
        // The rewriting applies to other properties too: "color: red" gets no suffix, but its
        // value becomes 0xFFFF0000.
        value = processValue (value, ValueType::Colour);

        if ((type == PropertyType::Border || name == "background") && ! name.endsWith ("-color"))
            return "-color";
    }

    return {};
}

void Parser::addProperty (StyleSheet& sheet, const std::vector<PseudoState>& states, PropertyType type,
                          bool important, const juce::String& name, const juce::String& value)
{
    if (type == PropertyType::Variable)
    {
        // Variables belong to the sheet as a whole; states and importance play no part. The
        // leading "--" is cut, so "--accent" is set as "accent", and a bare "--" sets nothing.
        if (const auto variable = name.substring (2, 1000); variable.isNotEmpty())
            sheet.setPropertyVariable (variable, value);

        return;
    }

    const auto importance = (juce::uint8) (important ? 1 : 0);

    // Builds a fresh value, so replacing a stored one also drops its transition. RuleBuilder
    // therefore hands out transitions after the last declaration.
    auto makeValue = [&]
    {
        PropertyValue v;
        v.type = (int) type;
        v.importance = importance;
        v.valueAsString = parserHelpers::isResetKeyword (value) ? juce::String ("default") : value;
        return v;
    };

    for (const auto& state : states)
    {
        auto& list = sheet.properties[(size_t) state.element];
        auto property = std::find_if (list.begin(), list.end(), [&name] (const Property& p) { return p.name == name; });

        if (property == list.end())
        {
            list.push_back ({ juce::StringPool::getGlobalPool().getPooledString (name), { { state.stateFlag, makeValue() } } });
            continue;
        }

        auto entry = std::find_if (property->values.begin(), property->values.end(),
                                   [&state] (const auto& e) { return e.first == state.stateFlag; });

        // New states go to the end of the list. The first one stored stays in front, where
        // applyTransitions() looks for it.
        if (entry == property->values.end())
        {
            property->values.emplace_back (state.stateFlag, makeValue());
            continue;
        }

        auto& existing = entry->second;

        // An important value gives way only to another important one. With equal importance the
        // later declaration wins.
        if (existing.importance > importance)
            continue;

        // Transforms and shadows grow instead of being replaced, because RuleBuilder passes the
        // functions of a transform one at a time. A reset keyword breaks the chain and replaces
        // the whole text with "default".
        if (! parserHelpers::isResetKeyword (value) && (type == PropertyType::Transform || type == PropertyType::Shadow))
            existing.valueAsString += value;
        else
            existing = makeValue();
    }
}

} // namespace kobu::simple_css
