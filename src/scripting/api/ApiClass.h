#pragma once

#include "tools/debug/DebugableObjectBase.h"

#include <array>
#include <memory>
#include <mutex>

namespace kobu
{

/** The constants and native methods of an object that scripts can call.

    A derived class declares its exact number of constants to the constructor, then adds each
    constant and registers each method in its own constructor; afterwards the tables are only
    read. The parser binds `Object.name` once, at parse time: a constant becomes its value, a
    method becomes a call node holding the class, the slot index and the number of arguments,
    so a call at run time is one indirect call with its arguments in local storage, without a
    lookup or an allocation.

    Methods are kept in one table per number of arguments (0 to 5), each of maxMethodsPerTable
    slots. A method function takes the object and its arguments and returns the result (a
    method without one returns undefined); it is usually a lambda without captures that casts
    the object to its class:

    @code
    registerMethod2 (addId, [] (ApiClass* o, const juce::var& a, const juce::var& b)
    {
        return static_cast<MyApi*> (o)->add (a, b);
    });
    @endcode

    A full table drops a further method and a constant beyond the declared count is dropped,
    silently: scripts that use them get the parser's "not found" error.

    A class whose objects are made in numbers (one per event of a MIDI file, say) registers
    its methods once per process for all its objects with useClassMethods(): every object then
    reads the same tables.
*/
class ApiClass : public juce::ReferenceCountedObject,
                 public DebugableObjectBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ApiClass>;

    static constexpr int maxArguments = 5;
    static constexpr int maxMethodsPerTable = 64;

    using Function0 = juce::var (*) (ApiClass*);
    using Function1 = juce::var (*) (ApiClass*, const juce::var&);
    using Function2 = juce::var (*) (ApiClass*, const juce::var&, const juce::var&);
    using Function3 = juce::var (*) (ApiClass*, const juce::var&, const juce::var&, const juce::var&);
    using Function4 = juce::var (*) (ApiClass*, const juce::var&, const juce::var&, const juce::var&, const juce::var&);
    using Function5 = juce::var (*) (ApiClass*, const juce::var&, const juce::var&, const juce::var&, const juce::var&, const juce::var&);

    /** A named constant; the name is empty while the record is free. */
    struct Constant
    {
        juce::Identifier id;
        juce::var value;
    };

    using GenericFunction = void (*)();

    /** The methods of an object, or of every object of a class (see useClassMethods()). */
    struct MethodTable
    {
        std::array<std::array<juce::Identifier, maxMethodsPerTable>, maxArguments + 1> names;
        std::array<std::array<GenericFunction, maxMethodsPerTable>, maxArguments + 1> functions {};
        std::array<juce::uint64, maxArguments + 1> constantFoldableSlots {};
    };

    /** The methods that the objects of one class share: a static of the class. */
    struct ClassMethods
    {
        std::once_flag registered;
        std::unique_ptr<MethodTable> table;
    };

    /** Where a method sits: its slot in the table of its number of arguments. */
    struct MethodSlot
    {
        int index = -1;
        int numArguments = -1;

        bool exists() const noexcept   { return index >= 0; }
    };

    explicit ApiClass (int numConstants);
    ~ApiClass() override;

    //==============================================================================
    /** Registers a method in the first free slot of its table; a full table drops it. */
    void registerMethod0 (const juce::Identifier& id, Function0 f)  { registerFunction (0, id, reinterpret_cast<GenericFunction> (f)); }
    void registerMethod1 (const juce::Identifier& id, Function1 f)  { registerFunction (1, id, reinterpret_cast<GenericFunction> (f)); }
    void registerMethod2 (const juce::Identifier& id, Function2 f)  { registerFunction (2, id, reinterpret_cast<GenericFunction> (f)); }
    void registerMethod3 (const juce::Identifier& id, Function3 f)  { registerFunction (3, id, reinterpret_cast<GenericFunction> (f)); }
    void registerMethod4 (const juce::Identifier& id, Function4 f)  { registerFunction (4, id, reinterpret_cast<GenericFunction> (f)); }
    void registerMethod5 (const juce::Identifier& id, Function5 f)  { registerFunction (5, id, reinterpret_cast<GenericFunction> (f)); }

    /** The same for a name written as a string literal. Classes register dozens of methods per
        object and some make an object for every call or paint: each literal is looked up in
        JUCE's identifier pool once per process (see getLiteralIdentifier()).
    */
    template <size_t N> void registerMethod0 (const char (&name)[N], Function0 f) { registerFunction (0, getLiteralIdentifier (name), reinterpret_cast<GenericFunction> (f)); }
    template <size_t N> void registerMethod1 (const char (&name)[N], Function1 f) { registerFunction (1, getLiteralIdentifier (name), reinterpret_cast<GenericFunction> (f)); }
    template <size_t N> void registerMethod2 (const char (&name)[N], Function2 f) { registerFunction (2, getLiteralIdentifier (name), reinterpret_cast<GenericFunction> (f)); }
    template <size_t N> void registerMethod3 (const char (&name)[N], Function3 f) { registerFunction (3, getLiteralIdentifier (name), reinterpret_cast<GenericFunction> (f)); }
    template <size_t N> void registerMethod4 (const char (&name)[N], Function4 f) { registerFunction (4, getLiteralIdentifier (name), reinterpret_cast<GenericFunction> (f)); }
    template <size_t N> void registerMethod5 (const char (&name)[N], Function5 f) { registerFunction (5, getLiteralIdentifier (name), reinterpret_cast<GenericFunction> (f)); }

    /** Marks the registered method of this name as pure: its result depends on its arguments
        alone, so a call whose arguments are all constant is a constant expression. A name that
        no registered method has is ignored.
    */
    void addConstantFoldableMethod (const juce::Identifier& id);

    /** True when the method in that slot was marked with addConstantFoldableMethod(). */
    bool isConstantFoldable (int index, int numArgs) const noexcept;

    /** Gives the object the methods of its class. The first object of the class runs the
        registration (its registerMethod and addConstantFoldableMethod calls), whose tables
        then serve that object and every later one; later objects skip the registration. Call
        it in the constructor, before registering anything else.

        @code
        static ClassMethods classMethods;
        useClassMethods (classMethods, [this] { registerMethod0 ("getValue", getValueMethod); });
        @endcode
    */
    template <typename Registration>
    void useClassMethods (ClassMethods& classMethods, Registration&& registerAll)
    {
        std::call_once (classMethods.registered, [&]
        {
            registerAll();
            classMethods.table = std::move (ownMethods);

            if (classMethods.table == nullptr)
                classMethods.table = std::make_unique<MethodTable>();
        });

        ownMethods.reset();
        methods = classMethods.table.get();
    }

    /** Stores a constant in the first free record; beyond the declared count it is dropped. */
    void addConstant (const juce::Identifier& id, const juce::var& value);

    /** The same for a name written as a string literal (see registerMethod0()). */
    template <size_t N> void addConstant (const char (&name)[N], const juce::var& value) { addConstant (getLiteralIdentifier (name), value); }

    /** The identifier of a name that is usually a string literal: the first call for an
        address looks the text up in JUCE's identifier pool, later calls find it by the address
        and only compare the text (a buffer that holds another name now gets that name's).
    */
    static juce::Identifier getLiteralIdentifier (const char* name);

    //==============================================================================
    /** The slot of the method of this name. The lowest slot index wins, and at the same index
        the smallest number of arguments; a name that matches nothing gives -1 and -1.
    */
    MethodSlot findMethod (const juce::Identifier& id) const noexcept;

    /** The record index of the constant of this name, or -1. */
    int findConstant (const juce::Identifier& id) const noexcept;

    /** The value of a constant record; void outside the declared count. */
    juce::var getConstantValue (int index) const override;

    /** The declared number of constants. */
    int getNumConstants() const noexcept                            { return numConstants; }

    /** The function in a slot of the table of numArgs arguments, or null when the slot is out
        of range or free (the call nodes call it through callFunction()).
    */
    GenericFunction getFunction (int numArgs, int index) const noexcept;

    /** Calls the method in a slot with the first numArgs values: the result, or void when the
        number of arguments or the slot is out of range or holds no method.
    */
    juce::var callFunction (int index, const juce::var* args, int numArgs);

    /** Remembers an object that a callback made with this object as its parent holds (once). */
    void addCallbackObject (const juce::var& callbackValue);

    int getNumCallbackObjects() const noexcept                      { return callbackObjects.size(); }

    /** The callback object at that index while it lives, else null. */
    DebugableObjectBase* getCallbackObject (int index) const        { return callbackObjects[index].get(); }

    /** Whether the object accepts calls it does not know (only the console does). */
    virtual bool isPermissive() const                               { return false; }

    //==============================================================================
    juce::String getDisplayName() const override                    { return getObjectName().toString(); }
    juce::String getValueText() const override                      { return {}; }
    bool isWatchEntry() const override                              { return false; }
    bool isCompletionEntry() const override                         { return true; }
    int getNumChildElements() const override                        { return numConstants; }

    /** The watch-table row of the constant record at that index: kind 0, neither a watch nor a
        completion entry, the insert text "%PARENT%." and the constant's name (the name is left
        out for a free record or an index outside the table), and the value as text.
    */
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

    /** Every method name, sorted by code points. */
    void addMethodNames (juce::Array<juce::Identifier>& names) const override;

    /** The name of every used constant record, in record order. */
    void addConstantNames (juce::Array<juce::Identifier>& names) const override;

    /** Guards data that a derived class shares between threads; no operation here takes it. */
    juce::ReadWriteLock apiClassLock;

private:
    void registerFunction (int numArgs, const juce::Identifier& id, GenericFunction f);

    /** The object's own tables, made at its first registration (none for a class that shares
        its methods); methods points to them or to the class's, null before any method.
    */
    std::unique_ptr<MethodTable> ownMethods;
    const MethodTable* methods = nullptr;

    static constexpr int numInlineConstants = 8;

    const int numConstants;
    int numUsedConstants = 0;
    Constant inlineConstants[numInlineConstants];
    juce::Array<Constant> heapConstants;
    Constant* constants = nullptr;

    juce::Array<juce::WeakReference<DebugableObjectBase>> callbackObjects;

    JUCE_DECLARE_NON_COPYABLE (ApiClass)
};

} // namespace kobu
