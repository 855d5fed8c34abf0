#include "ui/css/Parser.h"

#include "ui/css/BezierCurve.h"
#include "ui/css/CssNamedColours.h"
#include "ui/css/KeywordDataBase.h"
#include "ui/css/ShadowParser.h"

#include <cmath>
#include <map>

namespace kobu::simple_css
{

namespace parserHelpers
{
    bool isKeywordCharacter (juce::juce_wchar c) noexcept
    {
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '-' || c == '_';
    }

    const char* getTokenName (Parser::TokenType type) noexcept
    {
        switch (type)
        {
            case Parser::TokenType::EndOfFile:      return "EOF";
            case Parser::TokenType::OpenBrace:      return "{";
            case Parser::TokenType::CloseBrace:     return "}";
            case Parser::TokenType::Keyword:        return "css keyword";
            case Parser::TokenType::Colon:          return ":";
            case Parser::TokenType::Semicolon:      return ";";
            case Parser::TokenType::OpenParen:      return "(";
            case Parser::TokenType::CloseParen:     return ")";
            case Parser::TokenType::ValueString:    return "value";
            case Parser::TokenType::At:
            case Parser::TokenType::Dot:
            case Parser::TokenType::Hash:
            case Parser::TokenType::Comma:
            case Parser::TokenType::Quote:
            case Parser::TokenType::Asterisk:
            default:                                return "";
        }
    }

    juce::juce_wchar getSingleCharacter (Parser::TokenType type) noexcept
    {
        switch (type)
        {
            case Parser::TokenType::OpenBrace:      return '{';
            case Parser::TokenType::CloseBrace:     return '}';
            case Parser::TokenType::At:             return '@';
            case Parser::TokenType::Dot:            return '.';
            case Parser::TokenType::Hash:           return '#';
            case Parser::TokenType::Colon:          return ':';
            case Parser::TokenType::Comma:          return ',';
            case Parser::TokenType::Semicolon:      return ';';
            case Parser::TokenType::OpenParen:      return '(';
            case Parser::TokenType::CloseParen:     return ')';
            case Parser::TokenType::Asterisk:       return '*';
            case Parser::TokenType::EndOfFile:
            case Parser::TokenType::Keyword:
            case Parser::TokenType::Quote:
            case Parser::TokenType::ValueString:
            default:                                return 0;
        }
    }

    int getPseudoClassBit (const juce::String& name)
    {
        static const std::pair<const char*, PseudoClassType> names[] = {
            { "first-child", PseudoClassType::First }, { "last-child", PseudoClassType::Last },
            { "root", PseudoClassType::Root }, { "hover", PseudoClassType::Hover },
            { "active", PseudoClassType::Active }, { "focus", PseudoClassType::Focus },
            { "disabled", PseudoClassType::Disabled }, { "hidden", PseudoClassType::Hidden },
            { "checked", PseudoClassType::Checked }, { "empty", PseudoClassType::Empty }
        };

        for (const auto& [n, bit] : names)
            if (name == n)
                return (int) bit;

        return 0;
    }
} // namespace parserHelpers

Parser::Parser (const juce::String& cssCode)
    : code (cssCode),
      current (code.getCharPointer()),
      end (code.getCharPointer().getAddress() + code.getNumBytesAsUTF8())
{
}

//==============================================================================
bool Parser::atEnd() const noexcept
{
    return ! (current < end) || *current == 0;
}

juce::juce_wchar Parser::peek() const noexcept
{
    return atEnd() ? 0 : *current;
}

void Parser::fail (const juce::String& messageAfterLocation) const
{
    throw ParseError { getLocation() + messageAfterLocation };
}

juce::String Parser::getLocation (juce::String::CharPointerType position) const
{
    // Warnings come in text order, so the walk goes on from the last location asked for.
    if (position < lastLocation.position)
        lastLocation = { code.getCharPointer(), 1, 0 };

    auto& [p, line, count] = lastLocation;

    while (p < position && p < end && *p != 0)
    {
        if (p.getAndAdvance() == '\n')
        {
            ++line;
            count = 0;
        }
        else
        {
            ++count;
        }
    }

    return "Line " + juce::String (line) + ", column " + juce::String (count + 1) + ": ";
}

void Parser::skipWhitespaceAndComments()
{
    for (;;)
    {
        while (! atEnd() && current.isWhitespace())
            ++current;

        if (! atEnd() && *current == '/' && current[1] == '*')
        {
            current += 2;

            while (! atEnd() && ! (*current == '*' && current[1] == '/'))
                ++current;

            if (! atEnd())
                current += 2;

            continue;
        }

        return;
    }
}

bool Parser::matchIf (TokenType type)
{
    skipWhitespaceAndComments();

    if (atEnd())
        return type == TokenType::EndOfFile;

    switch (type)
    {
        case TokenType::EndOfFile:
            return false;

        case TokenType::Keyword:
        {
            currentToken.clear();
            const auto start = current;

            while (! atEnd() && parserHelpers::isKeywordCharacter (*current))
                ++current;

            // Names are pooled: sheets and components that share a name share its text, and
            // the many comparisons of names while sheets are merged find equal ones at once.
            currentToken = juce::StringPool::getGlobalPool().getPooledString (start, current);
            return currentToken.isNotEmpty();
        }

        case TokenType::Quote:
            if (*current == '\'' || *current == '"')
            {
                ++current;
                return true;
            }

            return false;

        case TokenType::ValueString:
            return matchValueString();

        case TokenType::OpenBrace:
        case TokenType::CloseBrace:
        case TokenType::At:
        case TokenType::Dot:
        case TokenType::Hash:
        case TokenType::Colon:
        case TokenType::Comma:
        case TokenType::Semicolon:
        case TokenType::OpenParen:
        case TokenType::CloseParen:
        case TokenType::Asterisk:
        default:
            if (*current == parserHelpers::getSingleCharacter (type))
            {
                ++current;
                return true;
            }

            return false;
    }
}

void Parser::match (TokenType type)
{
    if (! matchIf (type))
        fail ("Expected token: " + juce::String (parserHelpers::getTokenName (type)));
}

bool Parser::matchValueString()
{
    juce::String token;

    while (! atEnd())
    {
        auto c = *current;

        if (c == ' ' || c == ';')
            break;

        if (c == '\'' || c == '"')
        {
            ++current;
            const auto start = current;

            while (! atEnd() && *current != c)
                ++current;

            token += juce::String (start, current);

            if (! atEnd())
                ++current;

            if (! atEnd() && *current == ';')
            {
                currentToken = token;
                return true;
            }

            continue;
        }

        skipWhitespaceAndComments();

        if (atEnd())
            break;

        c = *current;

        if (c == '}')
        {
            ++current;
            fail ("Expected ;");
        }

        if (c == '(')
        {
            const auto start = current;
            int depth = 0;

            while (! atEnd())
            {
                const auto p = current.getAndAdvance();

                if (p == '(')
                    ++depth;
                else if (p == ')' && --depth == 0)
                    break;
            }

            token += juce::String (start, current);
            break;
        }

        // A run of ordinary characters: everything up to the next character that the loop
        // treats on its own.
        const auto start = current;

        while (! atEnd())
        {
            const auto next = *current;

            if (next == ' ' || next == ';' || next == '\'' || next == '"' || next == '}' || next == '('
                || current.isWhitespace() || (next == '/' && current[1] == '*'))
                break;

            ++current;
        }

        if (start == current)
            token += juce::String::charToString (current.getAndAdvance());
        else
            token += juce::String (start, current);
    }

    currentToken = token.trim();
    return currentToken.isNotEmpty();
}

void Parser::checkKeyword (juce::String::CharPointerType position, int keywordType)
{
    const KeywordDataBase::Holder database;

    if (! database->getKeywords ((KeywordDataBase::KeywordType) keywordType).contains (currentToken))
        warnings.add (getLocation (position) + "unsupported " + KeywordDataBase::getKeywordTypeName (keywordType)
                      + ": " + currentToken);
}

//==============================================================================
juce::Result Parser::parse()
{
    const KeywordDataBase::Holder database;

    try
    {
        parseRules();
        return juce::Result::ok();
    }
    catch (const ParseError& e)
    {
        return juce::Result::fail (e.message);
    }
}

ComplexSelector::Item Parser::readSelector()
{
    using KT = KeywordDataBase::KeywordType;

    ComplexSelector::Item item;

    if (matchIf (TokenType::Asterisk))
    {
        item.selector = { SelectorType::All, "*" };
    }
    else if (matchIf (TokenType::At))
    {
        match (TokenType::Keyword);
        item.selector = { SelectorType::AtRule, currentToken };
    }
    else if (matchIf (TokenType::Colon))
    {
        match (TokenType::Colon);
        match (TokenType::Keyword);
        item.selector = { SelectorType::Class, "::" + currentToken };
    }
    else if (matchIf (TokenType::Dot))
    {
        match (TokenType::Keyword);
        item.selector = { SelectorType::Class, currentToken };
    }
    else if (matchIf (TokenType::Hash))
    {
        match (TokenType::Keyword);
        item.selector = { SelectorType::ID, currentToken };
    }
    else
    {
        skipWhitespaceAndComments();
        const auto position = current;
        match (TokenType::Keyword);

        if (currentToken == "element")
        {
            match (TokenType::OpenParen);
            match (TokenType::Keyword);
            item.selector = { SelectorType::Element, currentToken };
            match (TokenType::CloseParen);
        }
        else
        {
            checkKeyword (position, (int) KT::Type);
            item.selector = { SelectorType::Type, currentToken };
        }
    }

    return item;
}

void Parser::parseRules()
{
    using KT = KeywordDataBase::KeywordType;

    if (code.isEmpty())
    {
        match (TokenType::EndOfFile);
        return;
    }

    do
    {
        ParsedRule rule;
        std::vector<ComplexSelector::Item> chain;
        skipWhitespaceAndComments();

        while (! atEnd() && *current != '{')
        {
            if (matchIf (TokenType::Comma) && ! chain.empty())
                rule.selectors.push_back (std::exchange (chain, {}));

            auto item = readSelector();
            const auto followedBySpace = ! atEnd() && current.isWhitespace();

            while (matchIf (TokenType::Colon))
            {
                if (matchIf (TokenType::Colon))
                {
                    skipWhitespaceAndComments();
                    const auto position = current;
                    match (TokenType::Keyword);
                    checkKeyword (position, (int) KT::PseudoClass);

                    if (currentToken == "before")          item.state.element = PseudoElementType::Before;
                    else if (currentToken == "after")      item.state.element = PseudoElementType::After;
                    else if (currentToken == "before2")    item.state.element = PseudoElementType::Before2;
                    else if (currentToken == "after2")     item.state.element = PseudoElementType::After2;
                }
                else
                {
                    skipWhitespaceAndComments();
                    const auto position = current;
                    match (TokenType::Keyword);
                    checkKeyword (position, (int) KT::PseudoClass);
                    item.state.stateFlag |= parserHelpers::getPseudoClassBit (currentToken);
                }

                skipWhitespaceAndComments();
            }

            const auto isAtRule = item.selector.type == SelectorType::AtRule;
            chain.push_back (item);

            if (isAtRule)
                break;

            if (followedBySpace)
                chain.push_back ({ { SelectorType::ParentDivider, " " }, {} });

            skipWhitespaceAndComments();
        }

        if (! chain.empty())
            rule.selectors.push_back (std::move (chain));

        if (rule.selectors.empty())
        {
            match (TokenType::EndOfFile);
            return;
        }

        if (! matchIf (TokenType::OpenBrace))
        {
            if (rule.selectors.front().front().selector.toString() == "@import")
            {
                match (TokenType::ValueString);
                rule.properties.push_back ({ "src", { currentToken } });
                match (TokenType::Semicolon);
                rules.push_back (std::move (rule));
                skipWhitespaceAndComments();
                continue;
            }

            match (TokenType::OpenBrace);
        }

        auto position = current;

        while (matchIf (TokenType::Keyword))
        {
            RawProperty declaration;
            declaration.name = currentToken;
            checkKeyword (position, (int) KT::Property);

            skipWhitespaceAndComments();

            if (peek() != ':')
                fail ("Expected token: :");

            ++current;

            if (! atEnd())
            {
                for (;;)
                {
                    match (TokenType::ValueString);
                    declaration.values.push_back (currentToken);
                    skipWhitespaceAndComments();

                    if (atEnd())
                        break;

                    if (*current == ';')
                    {
                        ++current;
                        break;
                    }
                }
            }

            rule.properties.push_back (std::move (declaration));
            skipWhitespaceAndComments();
            position = current;
        }

        match (TokenType::CloseBrace);
        skipWhitespaceAndComments();
        rules.push_back (std::move (rule));
    }
    while (! atEnd());

    match (TokenType::EndOfFile);
}

StyleSheet::Collection Parser::createStyleSheets() const
{
    return createStyleSheets (rules);
}

//==============================================================================
namespace parserHelpers
{
    /** Every hexadecimal digit of the text, other characters skipped; the last eight count. */
    juce::uint32 readHexadecimal (const juce::String& text) noexcept
    {
        juce::uint32 value = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());

            if (digit >= 0)
                value = (value << 4) | (juce::uint32) digit;
        }

        return value;
    }

    /** The text between the first "(" and the first ")" after it; empty without a "(". */
    juce::String getInnerText (const juce::String& text)
    {
        const auto open = text.indexOfChar ('(');

        if (open < 0)
            return {};

        const auto close = text.indexOfChar (open + 1, ')');
        return close < 0 ? text.substring (open + 1) : text.substring (open + 1, close);
    }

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

    std::function<double (double)> getNamedEasing (const juce::String& name)
    {
        if (name == "linear")       return [] (double t) { return t; };
        if (name == "ease")         return BezierCurve (0.25, 0.1, 0.25, 1.0);
        if (name == "ease-in")      return BezierCurve (0.42, 0.0, 1.0, 1.0);
        if (name == "ease-out")     return BezierCurve (0.0, 0.0, 0.58, 1.0);
        if (name == "ease-in-out")  return BezierCurve (0.42, 0.0, 0.58, 1.0);
        return {};
    }

    bool isImportant (const std::vector<juce::String>& tokens)
    {
        return ! tokens.empty() && tokens.back() == "!important";
    }

    bool isResetKeyword (const juce::String& value)
    {
        return value == "initial" || value == "unset" || value == "inherit";
    }
} // namespace parserHelpers

std::pair<bool, juce::Colour> Parser::getNamedColour (const juce::String& text)
{
    for (const auto& c : cssNamedColours)
        if (text == c.name)
            return { true, juce::Colour (c.argb) };

    return { false, juce::Colour() };
}

juce::Colour Parser::parseColour (const juce::String& text)
{
    using namespace parserHelpers;

    if (text.startsWithChar ('#'))
    {
        if (text.length() == 4)
        {
            auto digit = [&text] (int i) { return (juce::uint8) (juce::CharacterFunctions::getHexDigitValue (text[i]) * 17); };

            if (juce::CharacterFunctions::getHexDigitValue (text[1]) >= 0
                && juce::CharacterFunctions::getHexDigitValue (text[2]) >= 0
                && juce::CharacterFunctions::getHexDigitValue (text[3]) >= 0)
                return juce::Colour (digit (1), digit (2), digit (3));

            return juce::Colour (readHexadecimal ("0xFF" + text.substring (1)));
        }

        return juce::Colour (readHexadecimal ("0xFF" + text.substring (1)));
    }

    if (text.startsWith ("0x"))
        return juce::Colour (readHexadecimal (text));

    if (text.startsWith ("rgb") || text.startsWith ("hsl"))
    {
        const auto parts = splitAtCommas (getInnerText (text), "'\"");
        auto channel = [&parts] (int i) { return i < parts.size() ? juce::jlimit (0, 255, parts[i].getIntValue()) : 0; };

        int alpha = 255;

        if (parts.size() > 3)
        {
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

        if (numSteps > 0)
        {
            const auto position = tokens.size() > 1 ? tokens[1] : juce::String();
            auto kind = StepFunction::Kind::round;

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

        if (tokens.size() == 4)
        {
            double p[4];

            for (int i = 0; i < 4; ++i)
            {
                const auto v = (float) tokens[i].getDoubleValue();
                p[i] = std::isnormal (v) ? (double) v : 0.0;
            }

            return BezierCurve (p[0], p[1], p[2], p[3]);
        }
    }

    return getNamedEasing (text);
}

double Parser::parseTime (const juce::String& text)
{
    if (text.endsWith ("ms"))
        return text.getIntValue() * 0.001;

    return text.getDoubleValue();
}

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

    if (juce::isPositiveAndBelow (text[0] - '0', 10))
        return ValueType::Number;

    return ValueType::Undefined;
}

juce::String Parser::processValue (const juce::String& text, ValueType type)
{
    if (type == ValueType::Undefined)
        type = getValueType (text);

    if (text.contains ("var(--"))
        return text;

    if (type == ValueType::Colour)
        return "0x" + juce::String::toHexString ((juce::int64) parseColour (text).getARGB()).paddedLeft ('0', 8).toUpperCase();

    if (type == ValueType::Time)
        return juce::String (parseTime (text));

    return text;
}

juce::String Parser::getPropertySuffix (PropertyType type, const juce::String& name, juce::String& value)
{
    const auto valueType = getValueType (value);

    if (valueType == ValueType::Gradient)
        return name.endsWith ("-color") ? juce::String() : juce::String ("-color");

    if (value.contains ("px") || value.contains ("em") || value.containsChar ('%'))
        return (type == PropertyType::Border && ! name.endsWith ("-width")) ? juce::String ("-width") : juce::String();

    static const juce::StringArray borderStyles { "solid", "dotted", "outset", "dashed" };

    if (borderStyles.contains (value))
        return name.endsWith ("-style") ? juce::String() : juce::String ("-style");

    if (valueType == ValueType::Colour)
    {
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
        if (const auto variable = name.substring (2, 1000); variable.isNotEmpty())
            sheet.setPropertyVariable (variable, value);

        return;
    }

    const auto importance = (juce::uint8) (important ? 1 : 0);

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

        if (entry == property->values.end())
        {
            property->values.emplace_back (state.stateFlag, makeValue());
            continue;
        }

        auto& existing = entry->second;

        if (existing.importance > importance)
            continue;

        if (! parserHelpers::isResetKeyword (value) && (type == PropertyType::Transform || type == PropertyType::Shadow))
            existing.valueAsString += value;
        else
            existing = makeValue();
    }
}

//==============================================================================
namespace parserHelpers
{
    /** Equal selector lists: as many complex selectors, each of the sheet's equal to one of
        the rule's (pseudo-class masks are not compared).
    */
    bool haveEqualSelectors (const ComplexSelector::List& sheetSelectors, const ComplexSelector::List& ruleSelectors)
    {
        if (sheetSelectors.size() != ruleSelectors.size())
            return false;

        for (auto* a : sheetSelectors)
        {
            bool found = false;

            for (auto* b : ruleSelectors)
                found = found || a->matchesIgnoringPseudoClasses (*b);

            if (! found)
                return false;
        }

        return true;
    }

    /** The working state of one rule while its declarations are stored. */
    struct RuleBuilder
    {
        RuleBuilder (const Parser::ParsedRule& r, StyleSheet::List& output)
            : rule (r)
        {
            for (const auto& chain : rule.selectors)
                selectors.add (new ComplexSelector (chain));

            for (auto* cs : selectors)
                for (const auto& item : cs->thisSelectors)
                    if (std::find (states.begin(), states.end(), item.state) == states.end())
                        states.push_back (item.state);

            // Every at-rule keeps a sheet of its own: two "@import" or "@font-face" rules have
            // equal selectors, but the second must not overwrite the first.
            const auto isAtRule = selectors.size() == 1
                               && std::all_of (selectors.begin(), selectors.end(), [] (auto* cs) { return cs->isAtRule(); });

            for (auto* existing : output)
            {
                if (! isAtRule && haveEqualSelectors (existing->selectors, selectors))
                {
                    sheet = existing;
                    break;
                }
            }

            if (sheet == nullptr)
                sheet = new StyleSheet (selectors);
        }

        void add (PropertyType type, bool important, const juce::String& name, const juce::String& value)
        {
            Parser::addProperty (*sheet, states, type, important, name, value);
        }

        void addDeclaration (const Parser::RawProperty& declaration)
        {
            const auto& name = declaration.name;
            const auto type = getPropertyType (name);
            auto tokens = declaration.values;
            const auto important = isImportant (tokens);

            if (important)
                tokens.pop_back();

            if (tokens.empty())
                return;

            const auto n = tokens.size();

            if (type == PropertyType::BorderRadius)
            {
                if (name == "border-radius")
                    addCorners (important, tokens);
                else
                    addSingleValue (type, important, name, tokens.front());

                return;
            }

            if (type == PropertyType::Layout)
            {
                if (! name.containsChar ('-'))
                    addSides (important, name, tokens);
                else
                    addSingleValue (type, important, name, tokens.front());

                return;
            }

            if (n == 1)
            {
                addSingleValue (type, important, name, tokens.front());
                return;
            }

            switch (type)
            {
                case PropertyType::Transform:
                    for (const auto& t : tokens)
                        add (type, important, name, t);

                    break;

                case PropertyType::Border:
                case PropertyType::Background:
                    for (auto t : tokens)
                    {
                        const auto suffix = Parser::getPropertySuffix (type, name, t);
                        add (type, important, name + suffix, Parser::processValue (t, ValueType::Undefined));
                    }

                    break;

                case PropertyType::Transition:
                {
                    const auto [target, data] = Parser::parseTransition (tokens);
                    addTransition (target, data);
                    break;
                }

                case PropertyType::Shadow:
                    addShadow (important, name, tokens);
                    break;

                case PropertyType::Layout:
                case PropertyType::BorderRadius:
                case PropertyType::Positioning:
                case PropertyType::Font:
                case PropertyType::Variable:
                case PropertyType::Other:
                default:
                    break;
            }
        }

        void addSingleValue (PropertyType type, bool important, const juce::String& name, juce::String value)
        {
            const auto suffix = Parser::getPropertySuffix (type, name, value);

            if (name == "background-image" && value.startsWith ("linear-gradient"))
            {
                add (type, important, "background-color", Parser::processValue (value, ValueType::Undefined));
                return;
            }

            if (type == PropertyType::Transition)
            {
                addTransition ("all", Parser::parseTransition ({ value }).second);
                return;
            }

            add (type, important, name + suffix, Parser::processValue (value, ValueType::Undefined));
        }

        /** "margin" and "padding": one to four values read as the CSS standard reads them
            (top; top and bottom, left and right; top, left and right, bottom; top, right,
            bottom, left). Five or more store nothing.
        */
        void addSides (bool important, const juce::String& name, const std::vector<juce::String>& t)
        {
            const auto n = t.size();

            if (n == 0 || n > 4)
                return;

            const auto& top = t[0];
            const auto& right = n > 1 ? t[1] : t[0];
            const auto& bottom = n > 2 ? t[2] : t[0];
            const auto& left = n > 3 ? t[3] : right;

            auto store = [&] (const char* side, const juce::String& v) { add (PropertyType::Layout, important, name + side, v); };

            if (n == 3)
            {
                store ("-top", top);
                store ("-left", left);
                store ("-right", right);
                store ("-bottom", bottom);
                return;
            }

            store ("-top", top);
            store ("-bottom", bottom);
            store ("-left", left);
            store ("-right", right);
        }

        /** "border-radius": one, two or four values as the CSS standard reads them (all
            corners; top-left and bottom-right, top-right and bottom-left; top-left, top-right,
            bottom-right, bottom-left). Three or more than four store nothing.
        */
        void addCorners (bool important, const std::vector<juce::String>& t)
        {
            const auto n = t.size();

            if (n != 1 && n != 2 && n != 4)
                return;

            const auto& topLeft = t[0];
            const auto& topRight = n > 1 ? t[1] : t[0];
            const auto& bottomRight = n == 4 ? t[2] : t[0];
            const auto& bottomLeft = n == 4 ? t[3] : topRight;

            auto store = [&] (const char* corner, const juce::String& v)
            {
                add (PropertyType::BorderRadius, important, juce::String ("border-") + corner + "-radius", v);
            };

            store ("top-left", topLeft);
            store ("top-right", topRight);
            store ("bottom-left", bottomLeft);
            store ("bottom-right", bottomRight);
        }

        void addShadow (bool important, const juce::String& name, const std::vector<juce::String>& tokens)
        {
            const auto hasVariable = std::any_of (tokens.begin(), tokens.end(), [] (const juce::String& t)
            {
                return getPropertyType (t) == PropertyType::Variable;
            });

            if (hasVariable)
            {
                juce::String text;

                for (const auto& t : tokens)
                    text << "|" << t;

                add (PropertyType::Shadow, important, name, text);
                return;
            }

            add (PropertyType::Shadow, important, name, ShadowParser::toString (ShadowParser (tokens).getShadows()));
        }

        void addTransition (const juce::String& target, const TransitionData& data)
        {
            if (target == "all")
                for (const auto& state : states)
                    if (state.stateFlag == 0)
                        sheet->transitions[(size_t) state.element] = data;

            transitions[target] = data;
        }

        /** Gives the transitions of the rule to the values of the properties they name. */
        void applyTransitions()
        {
            for (const auto& [key, data] : transitions)
            {
                for (const auto& state : states)
                {
                    for (auto& p : sheet->properties[(size_t) state.element])
                    {
                        if (! (key == "all" || p.name == key || p.name.startsWith (key) || key.startsWith (p.name)))
                            continue;

                        auto entry = std::find_if (p.values.begin(), p.values.end(),
                                                   [&state] (const auto& e) { return e.first == state.stateFlag; });

                        if (entry == p.values.end())
                            continue;

                        entry->second.transition = data;

                        if (auto& first = p.values.front().second; ! first.isSet() || first.valueAsString == "default")
                            first.transition = data;
                    }
                }
            }
        }

        const Parser::ParsedRule& rule;
        ComplexSelector::List selectors;
        std::vector<PseudoState> states;
        StyleSheet::Ptr sheet;
        std::map<juce::String, TransitionData> transitions;
    };
} // namespace parserHelpers

StyleSheet::Collection Parser::createStyleSheets (const std::vector<ParsedRule>& parsedRules)
{
    StyleSheet::List output;

    for (const auto& rule : parsedRules)
    {
        parserHelpers::RuleBuilder builder (rule, output);

        for (const auto& declaration : rule.properties)
            builder.addDeclaration (declaration);

        builder.applyTransitions();
        output.add (builder.sheet);
    }

    return StyleSheet::Collection (std::move (output));
}

} // namespace kobu::simple_css
