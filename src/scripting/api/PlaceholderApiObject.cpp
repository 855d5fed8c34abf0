/*
 * Gives script methods that have no body a real function pointer to register, although such a
 * pointer can't carry the method's name. The templates make one function per pair of argument
 * count and slot, and the tables let a slot known at run time pick its function. Registration
 * stores the name under the same pair, so that a call can look it up in the object it gets and
 * throw an error that names the method.
 */
#include "scripting/api/PlaceholderApiObject.h"

#include <utility>

namespace kobu::ScriptingApi
{

/** The function of one slot of the methods without a body: it throws that method's error. */
template <int NumArgs, int Slot>
struct MissingBody
{
    using V = const juce::var&;

    static juce::var f0 (ApiClass* o)                       { PlaceholderApiObject::throwMissingBody (o, 0, Slot); }
    static juce::var f1 (ApiClass* o, V)                    { PlaceholderApiObject::throwMissingBody (o, 1, Slot); }
    static juce::var f2 (ApiClass* o, V, V)                 { PlaceholderApiObject::throwMissingBody (o, 2, Slot); }
    static juce::var f3 (ApiClass* o, V, V, V)              { PlaceholderApiObject::throwMissingBody (o, 3, Slot); }
    static juce::var f4 (ApiClass* o, V, V, V, V)           { PlaceholderApiObject::throwMissingBody (o, 4, Slot); }
    static juce::var f5 (ApiClass* o, V, V, V, V, V)        { PlaceholderApiObject::throwMissingBody (o, 5, Slot); }
};

namespace
{
    constexpr auto numSlots = (size_t) PlaceholderApiObject::maxMethodsWithoutBody;

    // The index pack expands into one function address per slot in each table, so that entry 3 of
    // t2 is MissingBody<2, 3>::f2.
    template <size_t... S>
    constexpr auto makeTables (std::index_sequence<S...>)
    {
        struct Tables
        {
            std::array<ApiClass::Function0, numSlots> t0;
            std::array<ApiClass::Function1, numSlots> t1;
            std::array<ApiClass::Function2, numSlots> t2;
            std::array<ApiClass::Function3, numSlots> t3;
            std::array<ApiClass::Function4, numSlots> t4;
            std::array<ApiClass::Function5, numSlots> t5;
        };

        return Tables { { &MissingBody<0, (int) S>::f0... }, { &MissingBody<1, (int) S>::f1... },
                        { &MissingBody<2, (int) S>::f2... }, { &MissingBody<3, (int) S>::f3... },
                        { &MissingBody<4, (int) S>::f4... }, { &MissingBody<5, (int) S>::f5... } };
    }

    const auto& getTables()
    {
        // Built once and shared by the objects of this class: the functions differ by argument
        // count and slot, and the object comes in as an argument of the call.
        static const auto tables = makeTables (std::make_index_sequence<numSlots>());
        return tables;
    }
} // namespace

PlaceholderApiObject::PlaceholderApiObject (ProcessorWithScriptingContent* processor, int numConstants)
    : ConstScriptingObject (processor, numConstants)
{
}

PlaceholderApiObject::~PlaceholderApiObject() = default;

juce::String PlaceholderApiObject::getMissingBodyMessage (const juce::Identifier& objectName, const juce::Identifier& methodName)
{
    return objectName.toString() + "." + methodName.toString() + "() is not available yet";
}

void PlaceholderApiObject::addMethodWithoutBody (const juce::Identifier& name, int numArguments)
{
    // A count outside 0 to maxArguments registers nothing, which also keeps the array index below
    // in range.
    if (! juce::isPositiveAndNotGreaterThan (numArguments, ApiClass::maxArguments))
        return;

    // Slots are counted separately per number of arguments: two methods without arguments take
    // slots 0 and 1 of t0, and a first one with two arguments still takes slot 0 of t2.
    auto& count = numMissing[(size_t) numArguments];

    if (count >= maxMethodsWithoutBody)
    {
        jassertfalse; // more slots are needed
        return;
    }

    // The reference makes this advance the stored count. The name must go under the same two
    // indices that the chosen function passes to throwMissingBody(), or the error would name
    // another method.
    const auto slot = (size_t) count++;
    missingNames[(size_t) numArguments][slot] = name;
    const auto& t = getTables();

    switch (numArguments)
    {
        case 0:  registerMethod0 (name, t.t0[slot]); break;
        case 1:  registerMethod1 (name, t.t1[slot]); break;
        case 2:  registerMethod2 (name, t.t2[slot]); break;
        case 3:  registerMethod3 (name, t.t3[slot]); break;
        case 4:  registerMethod4 (name, t.t4[slot]); break;
        default: registerMethod5 (name, t.t5[slot]); break;
    }
}

void PlaceholderApiObject::throwMissingBody (ApiClass* o, int numArguments, int slot)
{
    // These texts stay in the message when the object is of another class or the indices are out
    // of range, so the call ends in an error either way.
    juce::Identifier objectName ("unknown"), methodName ("unknown");

    if (auto* p = dynamic_cast<PlaceholderApiObject*> (o))
    {
        objectName = p->getObjectName();

        if (juce::isPositiveAndNotGreaterThan (numArguments, ApiClass::maxArguments) && juce::isPositiveAndBelow (slot, maxMethodsWithoutBody))
            methodName = p->missingNames[(size_t) numArguments][(size_t) slot];
    }

    // The error travels as a thrown juce::String, so a caller has to catch that type.
    throw getMissingBodyMessage (objectName, methodName);
}

} // namespace kobu::ScriptingApi
