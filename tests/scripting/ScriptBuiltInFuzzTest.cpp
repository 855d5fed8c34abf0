// Every method of the built-in String and Array objects and the global functions, called with
// random this-values and arguments: random texts (any code point, damaged encrypted texts,
// bracket soup), numbers far outside any index, arrays that hold themselves. Each call must give
// a value or throw a text, without reading outside its data (checked in the sanitizer build).

#include "ScriptTestHelpers.h"

#include "scripting/engine/ArrayClass.h"
#include "scripting/engine/BuiltInFunctions.h"
#include "scripting/engine/StringClass.h"

namespace kobu::test
{

namespace
{
    // One seed gives one fixed sequence of draws, so a failing run can be repeated. Adding,
    // removing or reordering a draw changes the values that follow it.
    class RandomValues
    {
    public:
        explicit RandomValues (juce::int64 seed) : random (seed) {}

        juce::String text()
        {
            static const char* const pieces[] = { "0x", "0", ".", "-", "[", "]", "{", "}", "\"", "\\", ",", " ", "\t",
                                                  "aB", "12", "8.lMiynUPcCkN", "2000000000.", "e3", "\xe2\x82\xac" };
            juce::String s;
            // 0 to 23 parts, so the empty text turns up too.
            const auto length = random.nextInt (24);

            for (int i = 0; i < length; ++i)
            {
                // About half the parts come from the table, which goes through fromUTF8 because
                // its last entry has bytes above 0x7f. The others are single code points from 1 to
                // 0x10fffe; starting at 1 keeps out the zero character, which would end the text
                // early.
                if (random.nextBool())
                    s += juce::String::fromUTF8 (pieces[random.nextInt ((int) std::size (pieces))]);
                else
                    s += juce::String::charToString ((juce::juce_wchar) (1 + random.nextInt (0x10fffe)));
            }

            return s;
        }

        juce::var number()
        {
            static const double specials[] = { 0.0, -1.0, 1e300, -1e300, 2147483647.0, -2147483648.0, 0.5,
                                               std::numeric_limits<double>::quiet_NaN(),
                                               std::numeric_limits<double>::infinity() };

            // The small numbers run from -20 to 19, around both ends of the arrays made here,
            // which have at most 5 elements. The 64-bit and double kinds add values that do not
            // fit an int, and NaN and infinity, which no integer can hold.
            switch (random.nextInt (4))
            {
                case 0:  return random.nextInt (40) - 20;
                case 1:  return (juce::int64) random.nextInt64();
                case 2:  return specials[random.nextInt ((int) std::size (specials))];
                default: return random.nextInt();
            }
        }

        juce::var array (int depth = 0)
        {
            juce::Array<juce::var> a;
            const auto size = random.nextInt (6);

            for (int i = 0; i < size; ++i)
                a.add (value (depth + 1));

            return a;
        }

        juce::var value (int depth = 0)
        {
            // Arrays and objects are cases 5 and 6, so from depth 3 on only plain values can be
            // drawn and the recursion with array() must end. Starting at depth 0, array() draws
            // its elements at depth 1, then 2, then 3, which gives at most three arrays inside
            // each other.
            switch (random.nextInt (depth < 3 ? 7 : 5))
            {
                case 0:  return text();
                case 1:  return number();
                case 2:  return {};
                case 3:  return juce::var::undefined();
                case 4:  return random.nextBool();
                case 5:  return array (depth);
                default: return juce::var (new juce::DynamicObject());
            }
        }

        int nextInt (int max)   { return random.nextInt (max); }

    private:
        juce::Random random;
    };

    /** Calls every method of the object with random this-values and arguments. */
    void callEveryMethod (juce::DynamicObject& o, RandomValues& values, bool arraysAsThis, int rounds)
    {
        for (int round = 0; round < rounds; ++round)
        {
            for (auto& p : o.getProperties())
            {
                // With arraysAsThis, three of four this-values are arrays; the rest can be of any
                // kind, so array methods also meet a this-value that is no array.
                auto thisValue = arraysAsThis && values.nextInt (4) != 0 ? values.array() : values.value();

                // An array that holds itself.
                if (thisValue.isArray() && values.nextInt (4) == 0)
                    thisValue.getArray()->add (thisValue);

                juce::var arguments[4] = { values.value(), values.number(), values.value(), values.text() };
                // 0 to 4, so a method is often told of fewer arguments than the array holds and
                // has to go by the count.
                const auto numArguments = values.nextInt (5);

                // A thrown text is a valid outcome. An exception of another type is not caught
                // here and fails the test.
                try
                {
                    p.value.getNativeFunction() (juce::var::NativeFunctionArgs (thisValue, arguments, numArguments));
                }
                catch (const juce::String&)
                {
                }

                // An array that holds itself keeps its own reference count above zero and would
                // never be freed. Emptying it breaks the cycle, also after a call that threw.
                if (auto* a = thisValue.getArray())
                    a->clear();
            }
        }
    }
}

TEST (ScriptBuiltInFuzz, StringMethodsStayInsideTheirData)
{
    RandomValues values (1234);
    KobuJavascriptEngine::RootObject::StringClass strings;
    callEveryMethod (strings, values, false, 400);

    for (int i = 0; i < 2000; ++i)
    {
        const auto encrypted = values.text();
        // These two calls stand outside any try block: unlike the methods above, they must cope
        // with damaged text without throwing.
        KobuJavascriptEngine::RootObject::StringClass::decrypt (encrypted, values.text());
        KobuJavascriptEngine::RootObject::StringClass::parseAsJSON (encrypted);
    }
}

TEST (ScriptBuiltInFuzz, ArrayMethodsStayInsideTheirData)
{
    RandomValues values (5678);
    KobuJavascriptEngine::RootObject::ArrayClass arrays;
    callEveryMethod (arrays, values, true, 400);
}

TEST (ScriptBuiltInFuzz, GlobalFunctionsStayInsideTheirData)
{
    using F = KobuJavascriptEngine::RootObject::BuiltInFunctions;

    RandomValues values (91011);

    for (int i = 0; i < 4000; ++i)
    {
        // A plain value() is a text in one of seven draws; the extra coin toss raises that to four
        // of seven, as these functions mainly have text to take apart.
        juce::var arguments[2] = { values.nextInt (2) == 0 ? values.value() : juce::var (values.text()), values.value() };
        const juce::var::NativeFunctionArgs args ({}, arguments, 1 + values.nextInt (2));

        // These five must not throw for any input; only trace, below, may throw a text.
        for (auto* f : { F::parseInt, F::parseFloat, F::charToInt, F::typeOf, F::rectangle })
            f (args);

        try
        {
            F::trace (args);
        }
        catch (const juce::String&)
        {
        }
    }
}

} // namespace kobu::test
