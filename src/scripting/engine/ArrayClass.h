#pragma once

#include "scripting/engine/InlineFunction.h"

#include <functional>

namespace kobu
{

/** The methods that scripts call on arrays: the root's "Array" class object.

    Its properties are the methods that need nothing but the array and the arguments (push,
    indexOf, join, sortNatural and so on). They change the array in place, which every value
    that refers to it sees; called on a value that is not an array they change nothing and give
    a neutral result. The eight methods that take a script function (find, findIndex, some,
    map, filter, forEach, every and sort) need the calling scope: a call node calls them
    directly through callScopeMethod().

    No method makes an array longer than GrowthLimits::maxArrayLength elements, nor a text
    longer than GrowthLimits::maxTextBytes bytes (join): a call that would is an error and
    changes nothing (pushIfNotAlreadyThere keeps the values it added before). reserve() makes
    room for at most as many elements as an array may hold; a larger count is an error.

    Storing a container into an array follows the rules of every other store
    (RootObject::checkStore): it may not nest values deeper than maxNestingDepth levels, and an
    array that comes to hold itself is kept for the breaking of cycles. Those checks belong to
    the root of the calling script, which a call node names for the duration of a native call
    (CallingRoot); without one (native code calling the methods) the values are stored as
    they are.

    The methods take no lock: calls that change one array must not overlap in time.
*/
class KobuJavascriptEngine::RootObject::ArrayClass : public juce::DynamicObject
{
public:
    ArrayClass();

    /** Names the root whose script makes the native calls on this thread while it lives. */
    struct CallingRoot
    {
        explicit CallingRoot (RootObject* root) noexcept;
        ~CallingRoot();

        /** The root of the innermost CallingRoot on this thread, or null. */
        static RootObject* get() noexcept;

    private:
        RootObject* previous;
        JUCE_DECLARE_NON_COPYABLE (CallingRoot)
    };

    //==============================================================================
    /** One step of the iterating methods: the element's index, the callback's result, the
        element and the method's result; true stops the iteration.
    */
    using StepFunction = std::function<bool (int, const juce::var&, const juce::var&, juce::var*)>;

    /** True for the eight methods that take a script function. */
    static bool isScopeMethod (const juce::Identifier& name) noexcept;

    /** Calls the method of that name (one of isScopeMethod()) on the this-array of the record. */
    static juce::var callScopeMethod (const juce::Identifier& name, const juce::var::NativeFunctionArgs&, const Scope&);

    static juce::var find (const juce::var::NativeFunctionArgs&, const Scope&);
    static juce::var findIndex (const juce::var::NativeFunctionArgs&, const Scope&);
    static juce::var some (const juce::var::NativeFunctionArgs&, const Scope&);
    static juce::var map (const juce::var::NativeFunctionArgs&, const Scope&);
    static juce::var filter (const juce::var::NativeFunctionArgs&, const Scope&);
    static juce::var forEach (const juce::var::NativeFunctionArgs&, const Scope&);
    static juce::var every (const juce::var::NativeFunctionArgs&, const Scope&);
    static juce::var sort (const juce::var::NativeFunctionArgs&, const Scope&);

    /** Calls the callback (argument 0; argument 1 is its this-value) for every element that is
        neither void nor undefined, with the element, its index and the array, and hands each
        result to the step. Throws "not a function" when the callback cannot be called.
    */
    static juce::var callForEach (const juce::var::NativeFunctionArgs&, const Scope&, const StepFunction& step);

    /** The order of two values for sort() without a comparison function: -1, 0 or 1. Numbers
        (also booleans and undefined) compare by value; anything else compares as equal, except
        an array or object first operand, which throws "Can't compare arrays or objects".
    */
    static int compareValues (const juce::var& a, const juce::var& b);

    /** Calls a script comparison function for sort(): one scope object for every comparison. */
    struct ScriptComparator
    {
        ScriptComparator (const Scope& caller, const juce::var& function);

        /** True when the function's result for (a, b) is a number below zero. */
        bool isLess (const juce::var& a, const juce::var& b) const;

        juce::DynamicObject::Ptr scopeObject;
        juce::var thisObject;
        const Scope& scope;
        FunctionObject* scriptFunction = nullptr;
        InlineFunction::Object* inlineFunction = nullptr;
    };

private:
    JUCE_DECLARE_NON_COPYABLE (ArrayClass)
};

} // namespace kobu
