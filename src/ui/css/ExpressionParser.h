#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kobu::simple_css
{

/** What a length is relative to: the reference area, whether "%" and "auto" mean a share of
    its width (else of its height), and the font size that "em" multiplies.
*/
struct ExpressionContext
{
    bool useWidth = true;
    juce::Rectangle<float> area;
    float fontSize = 16.0f;
};

/** The node types of a parsed expression; the names of the functions are those the parser
    reads: "calc", "min", "max" and "clamp".
*/
enum class ExpressionType
{
    none,
    value,
    calc,
    min,
    max,
    clamp
};

/** Turns a CSS length into pixels: "12px", "50%", "2em", "10vh", "90deg" (radians), "auto"
    (the full size) and the functions calc(), min(), max() and clamp(), which nest.

    Operators of calc() stand between blanks, as in calc(100% - 10px); "*" and "/" bind closer
    than "+" and "-", and calc() takes any number of operands. Division by 0 gives 0.
*/
class ExpressionParser
{
public:
    /** One node of a parsed expression; the operands are owned by their parent. */
    struct Expression
    {
        /** The value of the node in the context (see the class comment). */
        float evaluate (const ExpressionContext& context) const;

        ExpressionType type = ExpressionType::none;

        /** The last separator read between operands ("+", "-", "*", "/", ","), 0 when none. */
        juce::juce_wchar op = 0;

        /** Every separator, in order: ops[i] stands between children[i] and children[i + 1]. */
        std::vector<juce::juce_wchar> ops;

        juce::String value;
        std::vector<Expression> children;
    };

    /** The text in pixels. A text that starts with a letter is parsed as one expression; one
        that does not parse gives the context's font size. Results that are not normal numbers
        (0, subnormal, infinite, NaN) give 0.
    */
    static float evaluate (const juce::String& text, const ExpressionContext& context);

    /** One length ("12px", "50%", "auto", ...) in pixels; see the class comment. */
    static float getUnitValue (const juce::String& text, const ExpressionContext& context);

    /** Reads one node at the cursor and leaves the cursor behind it. Throws a juce::Result on
        a syntax error ("Unknown expression type ...", "expected: (, got ...") and on functions
        nested deeper than maxNestingDepth.
    */
    static Expression parse (juce::String::CharPointerType& current, juce::String::CharPointerType end);

    static constexpr int maxNestingDepth = 64;

private:
    static Expression parse (juce::String::CharPointerType& current, juce::String::CharPointerType end, int depth);
};

} // namespace kobu::simple_css
