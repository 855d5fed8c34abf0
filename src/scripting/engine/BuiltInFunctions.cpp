#include "scripting/engine/BuiltInFunctions.h"

#include "update/json/JSONWriter.h"
#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/GrowthLimits.h"
#include "scripting/engine/Parser.h"
#include "scripting/engine/Scope.h"
#include "scripting/graphics/ScriptRectangle.h"

#include <cmath>
#include <cstdlib>

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace builtinfunctions
{
    inline juce::var builtInArgument (const RootObject::BuiltInFunctions::Args& a, int index)
    {
        return index < a.numArguments ? a.arguments[index] : juce::var();
    }

    /** Texts that exec and eval run from inside such texts, on this thread. */
    thread_local int numNestedTexts = 0;

    /** Runs a text that a script handed to exec or eval: a text that runs itself again would
        otherwise recurse until the stack ends, since no script function call lies between.

        An error in the text is an error of the call: its message goes on as the call's own,
        so that it is reported where the call stands and not at its place in the text (which
        the report would give as a line of the calling file). An error in code that the text
        calls (a function of the script, an included file) keeps its file and place.
    */
    template <typename Function>
    juce::var runNestedText (RootObject& root, const juce::String& code, Function&& run)
    {
        const RootObject::Scope scope (nullptr, &root, &root);

        if (numNestedTexts >= KobuJavascriptEngine::maxCallDepth || scope.isStackExhausted())
            throw RootObject::getCallDepthMessage();

        ++numNestedTexts;

        struct Leave { ~Leave() { --numNestedTexts; } } leave;

        try
        {
            return run (scope);
        }
        catch (const RootObject::Error& e)
        {
            // The parser and the nodes made from the text share the text's characters.
            if (e.programText.getCharPointer() != code.getCharPointer())
                throw;

            throw e.message;
        }
    }

    /** Trims the white space characters 9 to 13 and space at both ends. */
    juce::String trimmed (const juce::String& s)
    {
        static const char* const whiteSpace = "\t\n\x0b\x0c\r ";
        return s.trimCharactersAtStart (whiteSpace).trimCharactersAtEnd (whiteSpace);
    }
}

using namespace builtinfunctions;

void RootObject::BuiltInFunctions::addTo (RootObject& root)
{
    root.setMethod ("exec", exec);
    root.setMethod ("eval", eval);
    root.setMethod ("trace", trace);
    root.setMethod ("charToInt", charToInt);
    root.setMethod ("parseInt", parseInt);
    root.setMethod ("parseFloat", parseFloat);
    root.setMethod ("typeof", typeOf);
    root.setMethod ("Rectangle", rectangle);
}

juce::var RootObject::BuiltInFunctions::exec (const Args& a)
{
    auto* root = dynamic_cast<RootObject*> (a.thisObject.getDynamicObject());

    if (root == nullptr)
        return juce::var::undefined();

    const auto code = builtInArgument (a, 0).toString();

    return runNestedText (*root, code, [&] (const Scope& scope)
    {
        Parser parser (code, {});
        parser.setRoot (root);

        auto block = parser.readProgram();
        block->perform (scope, nullptr);
        return juce::var::undefined();
    });
}

juce::var RootObject::BuiltInFunctions::eval (const Args& a)
{
    auto* root = dynamic_cast<RootObject*> (a.thisObject.getDynamicObject());

    if (root == nullptr)
        return juce::var::undefined();

    const auto code = builtInArgument (a, 0).toString();

    return runNestedText (*root, code, [&] (const Scope& scope)
    {
        Parser parser (code, {});
        parser.setRoot (root);
        return parser.readExpression()->evaluate (scope);
    });
}

juce::var RootObject::BuiltInFunctions::trace (const Args& a)
{
    auto result = juce::Result::ok();
    auto text = JSONWriter::toString (builtInArgument (a, 0), false, 15, &result, GrowthLimits::maxTextBytes);

    if (result.failed())
        throw result.getErrorMessage();

    return text;
}

juce::var RootObject::BuiltInFunctions::charToInt (const Args& a)
{
    const auto text = builtInArgument (a, 0).toString();
    return (int) text.getCharPointer()[0];
}

juce::var RootObject::BuiltInFunctions::parseInt (const Args& a)
{
    const auto value = builtInArgument (a, 0);

    if (value.isDouble())
    {
        // Beyond the range of an int the truncated value is the nearest int (NaN gives 0).
        const auto d = std::trunc ((double) value);
        return std::isnan (d) ? 0 : (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                                                          (double) std::numeric_limits<int>::max(), d);
    }

    const auto text = trimmed (value.toString());

    const auto first = text.getCharPointer()[0];
    const auto second = first != 0 ? text.getCharPointer()[1] : 0;

    if (first == '0' && second == 'x')
        return (juce::int64) readHexadecimalBits (text.substring (2));

    if (first == '0' && second != 0)
    {
        // The low 63 bits of the octal digits, whatever else the text holds.
        juce::uint64 bits = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p >= '0' && *p <= '7')
                bits = (bits << 3) | (juce::uint64) (*p - '0');

        return (juce::int64) (bits & 0x7fffffffffffffffULL);
    }

    // As atoll reads it, but a number beyond 64 bits saturates instead of being undefined.
    return (juce::int64) std::strtoll (text.toRawUTF8(), nullptr, 10);
}

juce::var RootObject::BuiltInFunctions::parseFloat (const Args& a)
{
    const auto value = builtInArgument (a, 0);

    if (value.isDouble() || value.isInt() || value.isInt64())
        return (double) value;

    const auto text = trimmed (value.toString());
    auto p = text.getCharPointer();
    return juce::CharacterFunctions::readDoubleValue (p);
}

juce::var RootObject::BuiltInFunctions::typeOf (const Args& a)
{
    return getTypeName (builtInArgument (a, 0));
}

juce::var RootObject::BuiltInFunctions::rectangle (const Args& a)
{
    juce::Rectangle<double> r;

    // An array is read as every area argument is: infinities, NaN and denormals become 0.
    if (a.numArguments == 1 && a.arguments[0].isArray() && a.arguments[0].size() == 4)
        r = getRectangleFromVar (a.arguments[0]).toDouble();
    else if (a.numArguments == 4)
        r = { (double) a.arguments[0], (double) a.arguments[1], (double) a.arguments[2], (double) a.arguments[3] };
    else if (a.numArguments == 2)
        r = { 0.0, 0.0, (double) a.arguments[0], (double) a.arguments[1] };

    return juce::var (new ScriptingObjects::ScriptRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight()));
}

} // namespace kobu
