/*
 * Evaluates a CSS length in two stages: parse() reads the text into a tree of Expression nodes by
 * recursive descent, and Expression::evaluate() reduces the tree to pixels from the leaves up. A
 * text that does not start with a letter skips the tree and goes straight to getUnitValue(), which
 * also converts the leaves. Leaves keep their text until then, so percentages and font sizes
 * depend on the context given at evaluation, not at parsing. Syntax errors travel as thrown
 * juce::Result values, which the public evaluate() turns into a fallback.
 */
#include "ui/css/ExpressionParser.h"

#include <cmath>
#include <limits>

namespace kobu::simple_css
{

namespace expressionParserHelpers
{
    /** Results that are not normal numbers count as 0. */
    float normalOrZero (float value) noexcept
    {
        // std::isnormal() is false for NaN and infinity, so neither gets from here into layout
        // arithmetic; a true 0 also takes the second branch and stays 0.
        return std::isnormal (value) ? value : 0.0f;
    }

    using CharPtr = juce::String::CharPointerType;

    void skipBlanks (CharPtr& current, CharPtr end) noexcept
    {
        while (current < end && current.isWhitespace())
            ++current;
    }

    juce::String textBetween (CharPtr start, CharPtr end)
    {
        return juce::String (start, end);
    }

    /** calc() over its operands: products and quotients first, then sums and differences,
        each from left to right. An operator other than the four gives 0.
    */
    float evaluateCalc (const std::vector<float>& operands, const std::vector<juce::juce_wchar>& ops)
    {
        // "sum" holds the finished terms and "term" the product still being built. For 100 - 10 *
        // 2 + 5, term goes 100, -10, -20, then "+" makes sum 80 and term 5, giving 85. Needs at
        // least one operand and an operator before each further one.
        float sum = 0.0f;
        float term = operands.front();

        for (size_t i = 1; i < operands.size(); ++i)
        {
            const auto v = operands[i];

            switch (ops[i - 1])
            {
                case '*':   term *= v; break;
                case '/':   term = v != 0.0f ? term / v : 0.0f; break;
                case '+':   sum += term; term = v; break;
                // The minus goes into the term itself, so a product that follows keeps the sign.
                case '-':   sum += term; term = -v; break;
                // A comma between calc() operands ends up here.
                default:    return 0.0f;
            }
        }

        return sum + term;
    }
} // namespace expressionParserHelpers

float ExpressionParser::Expression::evaluate (const ExpressionContext& context) const
{
    std::vector<float> operands;
    operands.reserve (children.size());

    // Operands get the same context as their parent, so a percentage inside a nested function
    // refers to the same area as one outside.
    for (const auto& c : children)
        operands.push_back (c.evaluate (context));

    auto smallest = [&operands]
    {
        if (operands.empty())
            return 0.0f;

        auto result = std::numeric_limits<float>::max();

        for (auto v : operands)
            result = juce::jmin (result, v);

        return result;
    };

    switch (type)
    {
        case ExpressionType::value:
            return getUnitValue (value, context);

        case ExpressionType::calc:
            // With one operand there is no operator to apply; smallest() then returns that
            // operand, so calc(10px) is 10, and an empty calc() is 0.
            if (operands.size() >= 2)
                return expressionParserHelpers::evaluateCalc (operands, ops);

            return smallest();

        case ExpressionType::min:
            return smallest();

        case ExpressionType::max:
        {
            if (operands.empty())
                return 0.0f;

            // lowest() is the most negative float. numeric_limits::min() is a tiny positive number
            // and would beat negative operands.
            auto result = std::numeric_limits<float>::lowest();

            for (auto v : operands)
                result = juce::jmax (result, v);

            return result;
        }

        // Operands are lower bound, wanted value, upper bound: clamp(10px, 50%, 100px) on a width
        // of 400 wants 200 and gives 100; on a width of 10 it wants 5 and gives 10.
        case ExpressionType::clamp:
            if (operands.size() != 3)
                return 0.0f;

            if (operands[1] < operands[0])
                return operands[0];

            return juce::jmin (operands[2], operands[1]);

        case ExpressionType::none:
        default:
            return 0.0f;
    }
}

float ExpressionParser::evaluate (const juce::String& text, const ExpressionContext& context)
{
    // An empty text has 0 as its first character, so it takes the direct path and gives 0, as do
    // signed and plain numbers such as "-5px".
    if (juce::CharacterFunctions::isLetter (text[0]))
    {
        try
        {
            auto current = text.getCharPointer();
            // The end is found by bytes, since a UTF-8 character can take more than one.
            const juce::String::CharPointerType end (current.getAddress() + text.getNumBytesAsUTF8());
            const auto expression = parse (current, end);
            return expressionParserHelpers::normalOrZero (expression.evaluate (context));
        }
        catch (const juce::Result&)
        {
            return context.fontSize;
        }
    }

    return getUnitValue (text, context);
}

float ExpressionParser::getUnitValue (const juce::String& text, const ExpressionContext& context)
{
    const auto fullSize = context.useWidth ? context.area.getWidth() : context.area.getHeight();

    if (text == "auto")
        return fullSize;

    // The cursor is a copy that moves past the number; the suffix tests below still see the whole
    // text.
    auto cursor = text.getCharPointer();
    const auto number = (float) juce::CharacterFunctions::readDoubleValue (cursor);

    // Suffixes are tested in order on the end of the text: "x" covers "px", and "em" also matches
    // "rem". With a font size of 16, "2em" is 32; "90deg" is about 1.571.
    float result;

    if (text.endsWith ("vh"))
        result = number * context.area.getHeight() / 100.0f;
    else if (text.endsWith ("x"))
        result = number;
    else if (text.endsWith ("%"))
        result = fullSize * number / 100.0f;
    else if (text.endsWith ("em"))
        result = number * context.fontSize;
    else if (text.endsWith ("deg"))
        result = number / 180.0f * 3.1415927f;
    else
        result = number;

    return expressionParserHelpers::normalOrZero (result);
}

ExpressionParser::Expression ExpressionParser::parse (juce::String::CharPointerType& current, juce::String::CharPointerType end)
{
    return parse (current, end, 0);
}

// The cursor is shared by reference across the recursion, so a caller continues where its operand
// ended. Text that runs out early mostly yields the node as built so far instead of an error.
ExpressionParser::Expression ExpressionParser::parse (juce::String::CharPointerType& current,
                                                      juce::String::CharPointerType end, int depth)
{
    using namespace expressionParserHelpers;

    Expression node;

    if (! (current < end))
        return node;

    const auto first = *current;

    // Names are tried for these two lower-case letters alone; another word, such as "auto",
    // becomes a value node.
    if (first == 'c' || first == 'm')
    {
        // Bounds the recursion, and so the stack, for deeply nested input: depths 0 to 63 pass.
        if (depth >= maxNestingDepth)
            throw juce::Result::fail ("Expression nested too deeply");

        const auto nameStart = current;

        while (current < end && *current != '(' && ! current.isWhitespace())
            ++current;

        // A bare word without "(" ends here as a node of type none, which evaluates to 0.
        if (! (current < end))
            return node;

        const auto name = textBetween (nameStart, current);

        if (name == "calc")         node.type = ExpressionType::calc;
        else if (name == "min")     node.type = ExpressionType::min;
        else if (name == "max")     node.type = ExpressionType::max;
        else if (name == "clamp")   node.type = ExpressionType::clamp;
        else                        throw juce::Result::fail ("Unknown expression type " + name);

        skipBlanks (current, end);

        if (! (current < end))
            throw juce::Result::fail ("expected: (, got EOF");

        if (*current != '(')
            throw juce::Result::fail ("expected: (, got: " + juce::String::charToString (*current));

        ++current;

        if (! (current < end))
            return node;

        for (;;)
        {
            node.children.push_back (parse (current, end, depth + 1));

            // A missing ")" at the end is accepted: "calc(1px + 2px" still gives 3.
            if (! (current < end))
                break;

            if (*current == ')')
            {
                ++current;
                break;
            }

            // A value node has already skipped the blanks behind it, but a function node stops
            // right after its ")", as in calc(min(1px, 2px) + 3px).
            skipBlanks (current, end);

            if (! (current < end))
                break;

            // The separator is taken unchecked. Storing it before the next operand is parsed keeps
            // ops long enough for evaluateCalc() to index.
            node.op = current.getAndAdvance();
            node.ops.push_back (node.op);
            skipBlanks (current, end);

            if (! (current < end))
                break;
        }

        return node;
    }

    node.type = ExpressionType::value;
    const auto valueStart = current;

    // Operators do not end a value, so the sign in "-10px" stays with its number.
    while (current < end && ! current.isWhitespace() && *current != ',' && *current != ')')
        ++current;

    node.value = textBetween (valueStart, current);
    skipBlanks (current, end);
    return node;
}

} // namespace kobu::simple_css
