/*
 * Gives script arrays their methods, in two groups. The constructor registers those that need only
 * the array and the arguments as native lambdas working on the this-array. Those that take a
 * script function are reached by name through callScopeMethod(); apart from sort() they share
 * callForEach(), which runs the callback and hands its result to a small step that builds the
 * method's result and decides when to stop. The push-like methods find the root that checks their
 * stores in a thread-local pointer set by CallingRoot, while map() and filter() take it from the
 * scope. Sorting replaces the array's contents only after it has succeeded.
 */
#include "scripting/engine/ArrayClass.h"

#include "scripting/engine/BoundedMergeSort.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/GrowthLimits.h"
#include "scripting/engine/InlineFunctionCall.h"
#include "scripting/engine/Scope.h"

#include <algorithm>
#include <vector>

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace arraymethods
{
    using ArrayArgs = juce::var::NativeFunctionArgs;

    // One pointer per thread, so scripts running on different threads do not see each other's
    // root. While it is null, checkArrayStore() lets values through unchecked.
    thread_local RootObject* callingRoot = nullptr;

    // A missing argument reads as void, which converts to 0 or to an empty text. The methods rely
    // on this for their defaults: indexOf (x) starts at 0 and is not strict.
    inline juce::var arrayArgument (const ArrayArgs& a, int index)
    {
        return index < a.numArguments ? a.arguments[index] : juce::var();
    }

    /** Checks a store into the array (void for one being made) as the root of the calling
        script does, turning its error into a text for the call node to raise.
    */
    void checkArrayStore (RootObject* root, const juce::var& container, const juce::var& value)
    {
        if (root == nullptr || ! value.isObject())
            return;

        try
        {
            // The location is empty because a native method has no place in the script; only the
            // message travels on, and the caller adds the position.
            root->checkStore ({}, container, value);
        }
        catch (const RootObject::Error& e)
        {
            throw e.message;
        }
    }

    /** Values kept on the stack for up to eight, on the heap beyond. */
    struct CallValues
    {
        explicit CallValues (int n) : num (juce::jmax (0, n))
        {
            if (num > numOnStack)
                heap.resize ((size_t) num);
        }

        // Chooses by the same test as the constructor, so num must not change afterwards: 8 values
        // lie in local, 9 in heap. The pointer is valid only while this object lives.
        juce::var* data() noexcept      { return num > numOnStack ? heap.data() : local; }

        static constexpr int numOnStack = 8;
        int num;
        juce::var local[numOnStack];
        std::vector<juce::var> heap;
    };

    // Gives the function exactly as many values as it has parameters: surplus arguments are
    // dropped and missing ones become undefined. From callForEach(), a function of five parameters
    // gets the element, the index, the array and two undefined values.
    juce::var callInline (RootObject::InlineFunction::Object& f, const RootObject::Scope& s, const juce::var* args, int numArgs)
    {
        // A script can keep a function object longer than the script that defined it lives, so
        // this comes before the parameters and the body are used.
        if (f.hasOutlivedItsScript())
            throw RootObject::FunctionObject::getEndedScriptMessage (f.name.toString());

        const auto numParameters = f.getNumParameters();
        CallValues values (numParameters);

        for (int i = 0; i < numParameters; ++i)
            values.data()[i] = i < numArgs ? args[i] : juce::var::undefined();

        return f.dynamicFunctionCall->callWithValues (s, values.data());
    }

    /** The array of a sort, copied out so that neither a failing comparison nor a comparison
        that changes the array can leave it damaged; it is written back once sorted.
    */
    template <typename Less>
    void sortInPlace (juce::Array<juce::var>& array, Less&& less)
    {
        std::vector<juce::var> values;

        try
        {
            // The copy is made inside the try block so that running out of memory also reaches the
            // script as a text. A juce::String thrown by the comparison is no std::exception and
            // passes through unchanged.
            values.assign (array.begin(), array.end());

            // Whatever the comparison answers (texts equal to every number, NaN, a random
            // number to shuffle), the sort stays inside the range.
            boundedMergeSort (values.data(), values.data() + values.size(), std::forward<Less> (less));
        }
        catch (const std::exception& e)
        {
            throw juce::String (e.what());
        }

        // Reached only after a successful sort. Whatever the comparison did to the array meanwhile
        // is discarded here: if it pushed a fourth element onto an array of three, the three
        // sorted ones remain. clearQuick() keeps the storage for the refill.
        array.clearQuick();

        for (auto& v : values)
            array.add (std::move (v));
    }
}

using namespace arraymethods;

//==============================================================================
RootObject::ArrayClass::CallingRoot::CallingRoot (RootObject* root) noexcept
    : previous (callingRoot)
{
    // The initialiser has already saved the old pointer, so scopes can nest: with A outside and B
    // inside, get() answers B, and A again once B is gone.
    callingRoot = root;
}

// Restoring is right only if objects die in the reverse order of their creation and on the thread
// that made them, as local variables do.
RootObject::ArrayClass::CallingRoot::~CallingRoot()
{
    callingRoot = previous;
}

RootObject* RootObject::ArrayClass::CallingRoot::get() noexcept
{
    return callingRoot;
}

//==============================================================================
RootObject::ArrayClass::ArrayClass()
{
    // Compares with var's converting equality, so the number 5 finds the text "5". Only indexOf()
    // offers a strict comparison.
    setMethod ("contains", [] (const ArrayArgs& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
        {
            const auto value = arrayArgument (a, 0);

            for (auto& element : *array)
                if (value == element)
                    return true;
        }

        return false;
    });

    setMethod ("remove", [] (const ArrayArgs& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
        {
            const auto value = arrayArgument (a, 0);

            // Walks backwards so that a removal shifts only elements already visited. Removing 2
            // from [1, 2, 2, 3] takes out index 2, then index 1, and leaves [1, 3]; a forward walk
            // would step over the second match.
            for (int i = array->size(); --i >= 0;)
                if (value == array->getReference (i))
                    array->removeRange (i, 1);
        }

        return {};
    });

    // Removes by position, where remove() goes by value. An index outside 0 to size - 1 changes
    // nothing.
    setMethod ("removeElement", [] (const ArrayArgs& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
        {
            const auto index = (int) arrayArgument (a, 0);

            if (juce::isPositiveAndBelow (index, array->size()))
            {
                array->removeRange (index, 1);
            }
        }

        return {};
    });

    setMethod ("join", [] (const ArrayArgs& a) -> juce::var
    {
        auto* array = a.thisObject.getArray();

        if (array == nullptr)
            return juce::String();

        const auto separator = arrayArgument (a, 0).toString();
        const auto separatorBytes = GrowthLimits::bytesOf (separator);
        juce::MemoryOutputStream result;
        juce::int64 numBytes = 0;

        for (int i = 0; i < array->size(); ++i)
        {
            const auto element = array->getReference (i).toString();
            // The separator counts for every element but the first, matching what is written
            // below. Three elements of 2 bytes with a separator of 1 byte add 2, 3 and 3, which
            // makes 8.
            const auto elementBytes = GrowthLimits::bytesOf (element) + (i > 0 ? separatorBytes : 0);

            // Checked before the piece is written, so the text never takes more than the limit.
            GrowthLimits::checkTextBytes (numBytes + elementBytes);
            numBytes += elementBytes;

            if (i > 0)
                result << separator;

            result << element;
        }

        return result.toUTF8();
    });

    setMethod ("push", [] (const ArrayArgs& a) -> juce::var
    {
        auto* array = a.thisObject.getArray();

        if (array == nullptr)
            return {};

        // Checks the length for all arguments together, so a push that would grow too long adds
        // none of them. The sum is 64-bit so that it cannot overflow an int.
        GrowthLimits::checkArrayLength ((juce::int64) array->size() + a.numArguments);

        for (int i = 0; i < a.numArguments; ++i)
        {
            // Runs before each add, while the array does not yet hold the value. The root needs
            // the container as well as the value, to see how deep the nesting becomes and whether
            // the array would hold itself.
            checkArrayStore (callingRoot, a.thisObject, a.arguments[i]);
            array->add (a.arguments[i]);
        }

        return array->size();
    });

    setMethod ("pushIfNotAlreadyThere", [] (const ArrayArgs& a) -> juce::var
    {
        auto* array = a.thisObject.getArray();

        if (array == nullptr)
            return {};

        for (int i = 0; i < a.numArguments; ++i)
        {
            const auto& value = a.arguments[i];

            // Searches the array as it is now, including values added by this same call: passing 4
            // twice to an empty array adds one 4 and returns 1.
            if (std::none_of (array->begin(), array->end(), [&] (const juce::var& e) { return value == e; }))
            {
                // Checked one at a time, because how many arguments are new is not known before
                // the search.
                GrowthLimits::checkArrayLength ((juce::int64) array->size() + 1);
                checkArrayStore (callingRoot, a.thisObject, value);
                array->add (value);
            }
        }

        return array->size();
    });

    setMethod ("pop", [] (const ArrayArgs& a) -> juce::var
    {
        auto* array = a.thisObject.getArray();

        if (array == nullptr || array->isEmpty())
            return {};

        // Moves the value out before its slot is removed, which saves a copy. An empty array gives
        // void.
        auto last = std::move (array->getReference (array->size() - 1));
        array->removeLast (1);
        return last;
    });

    setMethod ("shift", [] (const ArrayArgs& a) -> juce::var
    {
        auto* array = a.thisObject.getArray();

        if (array == nullptr || array->isEmpty())
            return {};

        auto first = std::move (array->getReference (0));
        // Moves all remaining elements down by one, so the cost grows with the length of the
        // array; pop() has no such cost.
        array->removeRange (0, 1);
        return first;
    });

    setMethod ("sortNatural", [] (const ArrayArgs& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
        {
            sortInPlace (*array, [] (const juce::var& x, const juce::var& y)
            {
                // Compares the values as texts, ignoring case, with runs of digits taken as
                // numbers: "item2" comes before "Item10".
                return x.toString().compareNatural (y.toString(), false) < 0;
            });
        }

        return a.thisObject;
    });

    setMethod ("insert", [] (const ArrayArgs& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
        {
            const auto index = (int) arrayArgument (a, 0);

            // The first argument is the position, so one fewer is inserted than was passed. jmax
            // covers a call without arguments.
            GrowthLimits::checkArrayLength ((juce::int64) array->size() + juce::jmax (0, a.numArguments - 1));

            for (int k = 1; k < a.numArguments; ++k)
            {
                checkArrayStore (callingRoot, a.thisObject, a.arguments[k]);

                // A position outside the array appends.
                const auto position = (juce::int64) index + k - 1;
                // Each further value goes one place later, which keeps the arguments in order:
                // insert (1, x, y) turns [a, b] into [a, x, y, b]. The -1 tells juce::Array to
                // append. The position is computed in 64 bits because an index near the largest
                // int would overflow.
                array->insert (index >= 0 && position <= array->size() ? (int) position : -1, a.arguments[k]);
            }
        }

        return {};
    });

    // Extends this array in place and returns void, unlike JavaScript's concat, which makes a new
    // array. Arguments that are not arrays are skipped.
    setMethod ("concat", [] (const ArrayArgs& a) -> juce::var
    {
        auto* array = a.thisObject.getArray();

        if (array == nullptr)
            return {};

        // The whole result is checked first: concatenating an array with itself doubles it.
        auto newSize = (juce::int64) array->size();

        for (int i = 0; i < a.numArguments; ++i)
            if (auto* other = a.arguments[i].getArray())
                newSize += other->size();

        GrowthLimits::checkArrayLength (newSize);

        for (int i = 0; i < a.numArguments; ++i)
        {
            if (auto* other = a.arguments[i].getArray())
            {
                // The count is taken before anything is added. When [1, 2] is concatenated with
                // itself, n stays 2 and the loop ends at [1, 2, 1, 2]; reading the size afresh
                // would chase the growing end.
                const auto n = other->size();
                array->ensureStorageAllocated (array->size() + n);

                for (int j = 0; j < n; ++j)
                {
                    // A copy first: the source may be this array, whose storage add() moves.
                    auto element = other->getReference (j);
                    checkArrayStore (callingRoot, a.thisObject, element);
                    array->add (std::move (element));
                }
            }
        }

        return {};
    });

    setMethod ("indexOf", [] (const ArrayArgs& a) -> juce::var
    {
        auto* array = a.thisObject.getArray();

        if (array == nullptr)
            return -1;

        const auto value = arrayArgument (a, 0);
        const auto strict = (int) arrayArgument (a, 2) != 0;

        // A start before the first element starts at it.
        for (int i = juce::jmax (0, (int) arrayArgument (a, 1)); i < array->size(); ++i)
        {
            const auto& element = array->getReference (i);

            // Without strict, values of different types can match. In ["5", 5], looking for the
            // number 5 gives 0, but 1 when strict. Strict also tells the integer 5 from the double
            // 5.0.
            if ((! strict || element.hasSameTypeAs (value)) && element == value)
                return i;
        }

        return -1;
    });

    // Tests its argument, not the this-value, so scripts call it on the class object with the
    // value to examine.
    setMethod ("isArray", [] (const ArrayArgs& a) -> juce::var
    {
        return arrayArgument (a, 0).isArray();
    });

    setMethod ("reverse", [] (const ArrayArgs& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
            std::reverse (array->begin(), array->end());

        return {};
    });

    setMethod ("reserve", [] (const ArrayArgs& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
        {
            // Read as a double so that a huge count is compared with the limit before it is
            // narrowed to int.
            const auto count = (double) arrayArgument (a, 0);

            // Room beyond what an array may hold is refused.
            if (count > GrowthLimits::maxArrayLength)
                throw "Cannot reserve more than " + juce::String (GrowthLimits::maxArrayLength) + " elements";

            // Zero, negative counts and NaN fail this test and do nothing. The size of the array
            // stays the same in any case; only its storage grows.
            if (count > 0.0)
                array->ensureStorageAllocated ((int) count);
        }

        return {};
    });

    setMethod ("clear", [] (const ArrayArgs& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
            array->clearQuick();

        return {};
    });
}

//==============================================================================
bool RootObject::ArrayClass::isScopeMethod (const juce::Identifier& name) noexcept
{
    // Must list the same names as the table in callScopeMethod(): a name found only here would be
    // accepted as a scope method and then give void.
    static const juce::Identifier names[] = { "find", "findIndex", "some", "map", "filter", "forEach", "every", "sort" };
    return std::find (std::begin (names), std::end (names), name) != std::end (names);
}

juce::var RootObject::ArrayClass::callScopeMethod (const juce::Identifier& name, const ArrayArgs& a, const Scope& s)
{
    using Method = juce::var (*) (const ArrayArgs&, const Scope&);

    static const std::pair<juce::Identifier, Method> methods[] = {
        { "find", find }, { "findIndex", findIndex }, { "some", some }, { "map", map },
        { "filter", filter }, { "forEach", forEach }, { "every", every }, { "sort", sort }
    };

    for (const auto& m : methods)
        if (m.first == name)
            return m.second (a, s);

    return {};
}

juce::var RootObject::ArrayClass::callForEach (const ArrayArgs& a, const Scope& s, const StepFunction& step)
{
    if (! a.thisObject.isArray())
        return {};

    // This copy holds a reference to the function, so the raw pointers taken from it below stay
    // valid even if the callback overwrites the variable it came from.
    const auto callback = arrayArgument (a, 0);
    auto* object = callback.isMethod() ? nullptr : callback.getObject();
    auto* scriptFunction = dynamic_cast<FunctionObject*> (object);
    auto* inlineFunction = dynamic_cast<InlineFunction::Object*> (object);

    // Tested before the loop, so a wrong callback is an error even for an empty array.
    if (scriptFunction == nullptr && inlineFunction == nullptr && ! callback.isMethod())
        throw juce::String ("not a function");

    // A callback gets no more arguments than it declares, up to three: function (x) gets the
    // element alone. A native method does not tell how many it takes and gets one.
    const auto numCallbackArguments = scriptFunction != nullptr ? juce::jmin (3, scriptFunction->parameters.size())
                                    : inlineFunction != nullptr ? juce::jmin (3, inlineFunction->getNumParameters())
                                    : 1;

    // The callback's arguments refer to their this-object: it lives as long as they do.
    const auto callbackThis = arrayArgument (a, 1);

    static const juce::Identifier thisId ("this");
    juce::DynamicObject::Ptr scopeObject (new juce::DynamicObject());
    scopeObject->setProperty (thisId, callbackThis);

    juce::var arguments[3] = { {}, {}, a.thisObject };
    // Refers to the arguments array rather than copying it: writing slots 0 and 1 in the loop is
    // enough to update what the next call receives. Slot 2 stays the array itself.
    const juce::var::NativeFunctionArgs callbackArgs (callbackThis, arguments, numCallbackArguments);
    juce::var result;

    // The length is fixed at the start, so elements the callback appends are not visited and a
    // callback that pushes cannot keep the loop running.
    const auto size = a.thisObject.size();

    for (int i = 0; i < size; ++i)
    {
        // The callback may have shortened the array: what is gone reads as void.
        auto* array = a.thisObject.getArray();
        auto element = array != nullptr && i < array->size() ? array->getReference (i) : juce::var();

        // Skipped elements do not reach the step, but the index still counts them. Mapping [1,
        // undefined, 3] gives two results, and the 3 is passed with index 2.
        if (element.isVoid() || element.isUndefined())
            continue;

        arguments[0] = element;
        arguments[1] = i;

        juce::var callbackResult;

        if (scriptFunction != nullptr)
            callbackResult = scriptFunction->invokeInScopeObject (s, callbackArgs, *scopeObject);
        else if (inlineFunction != nullptr)
            callbackResult = callInline (*inlineFunction, s, arguments, numCallbackArguments);
        else
            callbackResult = callback.getNativeFunction() (callbackArgs);

        if (step (i, callbackResult, element, &result))
            break;
    }

    // Still void if no step wrote to it, as with an empty array, for which map() and filter() give
    // void rather than an empty array.
    return result;
}

juce::var RootObject::ArrayClass::forEach (const ArrayArgs& a, const Scope& s)
{
    callForEach (a, s, [] (int, const juce::var&, const juce::var&, juce::var*) { return false; });
    return {};
}

juce::var RootObject::ArrayClass::map (const ArrayArgs& a, const Scope& s)
{
    auto* root = s.root;

    return callForEach (a, s, [root] (int, const juce::var& callbackResult, const juce::var&, juce::var* result)
    {
        if (! result->isArray())
            *result = juce::Array<juce::var>();

        GrowthLimits::checkArrayLength ((juce::int64) result->size() + 1);
        // The void container stands for the new array, which no script can refer to yet.
        checkArrayStore (root, {}, callbackResult);
        result->append (callbackResult);
        return false;
    });
}

juce::var RootObject::ArrayClass::filter (const ArrayArgs& a, const Scope& s)
{
    auto* root = s.root;

    return callForEach (a, s, [root] (int, const juce::var& callbackResult, const juce::var& element, juce::var* result)
    {
        // Made before the callback's answer is looked at, so a filter that rejects every visited
        // element gives an empty array: [1, 2, 3] with x > 5 gives [].
        if (! result->isArray())
            *result = juce::Array<juce::var>();

        if ((bool) callbackResult)
        {
            GrowthLimits::checkArrayLength ((juce::int64) result->size() + 1);
            checkArrayStore (root, {}, element);
            result->append (element);
        }

        return false;
    });
}

juce::var RootObject::ArrayClass::find (const ArrayArgs& a, const Scope& s)
{
    return callForEach (a, s, [] (int, const juce::var& callbackResult, const juce::var& element, juce::var* result)
    {
        if (! (bool) callbackResult)
            return false;

        *result = element;
        return true;
    });
}

juce::var RootObject::ArrayClass::findIndex (const ArrayArgs& a, const Scope& s)
{
    // Writes the index only on a match, so without one the result is void.
    return callForEach (a, s, [] (int index, const juce::var& callbackResult, const juce::var&, juce::var* result)
    {
        if (! (bool) callbackResult)
            return false;

        *result = index;
        return true;
    });
}

juce::var RootObject::ArrayClass::some (const ArrayArgs& a, const Scope& s)
{
    return callForEach (a, s, [] (int, const juce::var& callbackResult, const juce::var&, juce::var* result)
    {
        *result = (bool) callbackResult;
        // Stops at the first true. Until then each step overwrites the result with false, so the
        // last value written is the answer.
        return (bool) callbackResult;
    });
}

juce::var RootObject::ArrayClass::every (const ArrayArgs& a, const Scope& s)
{
    return callForEach (a, s, [] (int, const juce::var& callbackResult, const juce::var&, juce::var* result)
    {
        *result = (bool) callbackResult;
        // The mirror image of some(): the first false is final and stops the loop.
        return ! (bool) callbackResult;
    });
}

juce::var RootObject::ArrayClass::sort (const ArrayArgs& a, const Scope& s)
{
    auto* array = a.thisObject.getArray();

    if (array == nullptr)
        return a.thisObject;

    const auto comparison = arrayArgument (a, 0);

    if (comparison.isObject() || comparison.isArray())
    {
        // Keeps a reference to the scope and raw pointers to the function, so it must not outlive
        // this call; the local copy of the comparison keeps the function alive.
        const ScriptComparator comparator (s, comparison);

        sortInPlace (*array, [&comparator] (const juce::var& x, const juce::var& y)
        {
            return comparator.isLess (x, y);
        });
    }
    else if (array->size() > 1)
    {
        sortInPlace (*array, [] (const juce::var& x, const juce::var& y)
        {
            // Numbers are ordered by value: [10, 9, 1] becomes [1, 9, 10]. An exception from here
            // leaves the array as it was.
            return compareValues (x, y) < 0;
        });
    }

    return a.thisObject;
}

int RootObject::ArrayClass::compareValues (const juce::var& a, const juce::var& b)
{
    const auto isNumeric = [] (const juce::var& v)
    {
        return v.isDouble() || v.isInt() || v.isInt64() || v.isUndefined() || v.isBool();
    };

    if (isNumeric (a) && isNumeric (b))
    {
        // One double is enough to compare both as doubles; as integers, 2.5 and 2 would come out
        // equal.
        if (a.isDouble() || b.isDouble())
        {
            const auto x = (double) a, y = (double) b;
            // NaN gives -1 whichever side it is on, so this is not a consistent order. The sort
            // has to cope with that, which is why sortInPlace() uses one that stays in range for
            // any answers.
            return x == y ? 0 : (x > y ? 1 : -1);
        }

        const auto x = (int) a, y = (int) b;
        return x == y ? 0 : (x > y ? 1 : -1);
    }

    const auto isNothing = [] (const juce::var& v) { return v.isVoid() || v.isUndefined(); };

    if (isNothing (a) && isNothing (b))
        return 0;

    if (a.isArray() || a.isObject())
        throw juce::String ("Can't compare arrays or objects");

    // Two texts end here and count as equal, so sort() without a function does not order them;
    // sortNatural() does.
    return 0;
}

//==============================================================================
RootObject::ArrayClass::ScriptComparator::ScriptComparator (const Scope& caller, const juce::var& function)
    : scopeObject (new juce::DynamicObject()),
      scope (caller),
      scriptFunction (dynamic_cast<FunctionObject*> (function.getObject())),
      inlineFunction (dynamic_cast<InlineFunction::Object*> (function.getObject()))
{
}

bool RootObject::ArrayClass::ScriptComparator::isLess (const juce::var& a, const juce::var& b) const
{
    juce::var values[2] = { a, b };
    // The record refers to thisObject and values, so both must live until the call returns.
    // thisObject is a member that is never set here: the comparison function sees void as its
    // this-value.
    const juce::var::NativeFunctionArgs args (thisObject, values, 2);
    juce::var result;

    if (scriptFunction != nullptr)
        result = scriptFunction->invokeInScopeObject (scope, args, *scopeObject);
    else if (inlineFunction != nullptr)
        result = callInline (*inlineFunction, scope, values, 2);
    else
        return false;

    // Results that are not plain values, and undefined, count as not less, so they are never
    // converted to a number.
    const auto isComparable = result.isVoid() || result.isInt() || result.isInt64() || result.isBool()
                           || result.isDouble() || result.isString();

    // Only the sign matters: a - b for 3 and 5 gives -2, so 3 goes first. A function that answers
    // with a boolean never reports less, since true is 1 and false is 0.
    return isComparable && (double) result < 0.0;
}

} // namespace kobu
