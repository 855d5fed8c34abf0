/*
 * Stores the constants and native methods of a scriptable object and answers lookups by name, by
 * slot and for the debugger. Constructors of derived classes fill the tables; after that,
 * findMethod() or findConstant() turns a name into indices, which callFunction() and
 * getConstantValue() use without searching. Methods are read through one pointer that leads either
 * to the object's own table or to one shared by its class, and writing is allowed only to the
 * former.
 */
#include "scripting/api/ApiClass.h"

#include "scripting/api/SettableDebugInfo.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace kobu
{

ApiClass::ApiClass (int numConstantsToUse)
    : numConstants (juce::jmax (0, numConstantsToUse))
{
    if (numConstants <= numInlineConstants)
    {
        constants = inlineConstants;
    }
    else
    {
        // Rounds one and a half times the count up to a multiple of 8: 9 constants give (13 & ~7)
        // + 8 = 16 records. The pointer is taken after resize(), and the array must not grow
        // later, or constants would point to freed storage.
        heapConstants.ensureStorageAllocated (((numConstants + numConstants / 2) & ~7) + 8);
        heapConstants.resize (numConstants);
        constants = heapConstants.getRawDataPointer();
    }
}

ApiClass::~ApiClass()
{
    // Only the object's own table is freed here; a table shared by the class belongs to its
    // ClassMethods and stays for other objects.
    methods = nullptr;
    ownMethods.reset();

    // Releases the values, and any objects they hold, while the records are still reachable; this
    // has to come before heapConstants is cleared.
    for (int i = 0; i < numConstants; ++i)
        constants[i] = {};

    constants = nullptr;
    heapConstants.clear();
}

juce::Identifier ApiClass::getLiteralIdentifier (const char* name)
{
    if (name == nullptr || *name == 0)
        return {};

    static std::mutex lock;
    static std::unordered_map<const char*, juce::Identifier> known;

    // The map is shared by the whole process, so the lock is held until the returned copy has been
    // made.
    const std::lock_guard<std::mutex> sl (lock);
    auto& id = known[name];

    // A new entry starts out null. The text comparison catches an address that now holds another
    // name, such as a reused buffer.
    if (id.isNull() || std::strcmp (id.getCharPointer().getAddress(), name) != 0)
        id = juce::Identifier (name);

    return id;
}

void ApiClass::registerFunction (int numArgs, const juce::Identifier& id, GenericFunction f)
{
    // An object that reads its class's tables registers nothing of its own.
    if (methods != nullptr && methods != ownMethods.get())
    {
        jassertfalse;
        return;
    }

    if (ownMethods == nullptr)
    {
        ownMethods = std::make_unique<MethodTable>();
        methods = ownMethods.get();
    }

    // numArgs is not checked here: the registerMethod functions pass 0 to 5.
    auto& table = ownMethods->functions[(size_t) numArgs];

    for (size_t i = 0; i < table.size(); ++i)
    {
        // The function pointer, not the name, marks a slot as taken. A name registered twice
        // therefore takes two slots.
        if (table[i] == nullptr)
        {
            table[i] = f;
            ownMethods->names[(size_t) numArgs][i] = id;
            return;
        }
    }
}

void ApiClass::addConstant (const juce::Identifier& id, const juce::var& value)
{
    // Records are filled in order and freed only with the object: the first free one is the
    // one after the last filled (a constant without a name leaves its record free).
    if (numUsedConstants >= numConstants)
        return;

    constants[numUsedConstants] = { id, value };

    if (! id.isNull())
        ++numUsedConstants;
}

void ApiClass::addConstantFoldableMethod (const juce::Identifier& id)
{
    static_assert (maxMethodsPerTable <= 64, "one bit per slot");

    // The method must already be registered, and only the slot that findMethod() picks is marked.
    // A method in slot 3 with 2 arguments sets bit 3 (value 8) in entry 2. A table shared by the
    // class is left unchanged.
    const auto slot = findMethod (id);

    if (slot.exists() && ownMethods != nullptr && methods == ownMethods.get())
        ownMethods->constantFoldableSlots[(size_t) slot.numArguments] |= (juce::uint64) 1 << slot.index;
}

bool ApiClass::isConstantFoldable (int index, int numArgs) const noexcept
{
    // The range checks come first because they protect both the array access and the shift, which
    // is undefined for 64 or more.
    return methods != nullptr && juce::isPositiveAndNotGreaterThan (numArgs, maxArguments) && juce::isPositiveAndBelow (index, maxMethodsPerTable)
        && (methods->constantFoldableSlots[(size_t) numArgs] >> index & 1u) != 0;
}

ApiClass::MethodSlot ApiClass::findMethod (const juce::Identifier& id) const noexcept
{
    // Free slots have null names, so a null id would otherwise match the first of them.
    if (id.isNull() || methods == nullptr)
        return {};

    // Slots form the outer loop: a name in slot 0 of the 3-argument table beats the same name in
    // slot 1 of the 0-argument table.
    for (int i = 0; i < maxMethodsPerTable; ++i)
        for (int k = 0; k <= maxArguments; ++k)
            if (methods->names[(size_t) k][(size_t) i] == id)
                return { i, k };

    return {};
}

int ApiClass::findConstant (const juce::Identifier& id) const noexcept
{
    if (id.isNull())
        return -1;

    // With duplicate names the constant added first is found.
    for (int i = 0; i < numConstants; ++i)
        if (constants[i].id == id)
            return i;

    return -1;
}

juce::var ApiClass::getConstantValue (int index) const
{
    return juce::isPositiveAndBelow (index, numConstants) ? constants[index].value : juce::var();
}

ApiClass::GenericFunction ApiClass::getFunction (int numArgs, int index) const noexcept
{
    if (methods == nullptr || ! juce::isPositiveAndNotGreaterThan (numArgs, maxArguments) || ! juce::isPositiveAndBelow (index, maxMethodsPerTable))
        return nullptr;

    return methods->functions[(size_t) numArgs][(size_t) index];
}

juce::var ApiClass::callFunction (int index, const juce::var* a, int numArgs)
{
    const auto f = getFunction (numArgs, index);

    if (f == nullptr)
        return {};

    // getFunction() has limited numArgs to 0 to 5, so default means 5. Each case casts back to the
    // type the function was registered with, since calling through another type is undefined. The
    // caller must supply at least numArgs values; with 0 the array is not read.
    switch (numArgs)
    {
        case 0:  return reinterpret_cast<Function0> (f) (this);
        case 1:  return reinterpret_cast<Function1> (f) (this, a[0]);
        case 2:  return reinterpret_cast<Function2> (f) (this, a[0], a[1]);
        case 3:  return reinterpret_cast<Function3> (f) (this, a[0], a[1], a[2]);
        case 4:  return reinterpret_cast<Function4> (f) (this, a[0], a[1], a[2], a[3]);
        default: return reinterpret_cast<Function5> (f) (this, a[0], a[1], a[2], a[3], a[4]);
    }
}

void ApiClass::addCallbackObject (const juce::var& callbackValue)
{
    // A value that holds no object gives null here and is ignored.
    auto* d = dynamic_cast<DebugableObjectBase*> (callbackValue.getObject());

    if (d == nullptr)
        return;

    // The list holds weak references, so it keeps nothing alive. An entry whose object has died
    // reads as null, matches nothing and still counts in getNumCallbackObjects().
    for (auto& existing : callbackObjects)
        if (existing.get() == d)
            return;

    callbackObjects.add (d);
}

void ApiClass::addMethodNames (juce::Array<juce::Identifier>& names) const
{
    // Reserves room for the largest possible addition, 64 * 6 = 384 names, on top of those already
    // in the array.
    names.ensureStorageAllocated (names.size() + maxMethodsPerTable * (maxArguments + 1));

    for (int i = 0; methods != nullptr && i < maxMethodsPerTable; ++i)
        for (int k = 0; k <= maxArguments; ++k)
            if (! methods->names[(size_t) k][(size_t) i].isNull())
                names.add (methods->names[(size_t) k][(size_t) i]);

    // Sorts the whole array, including names the caller passed in. A name registered for two
    // argument counts appears twice.
    std::sort (names.begin(), names.end(), [] (const juce::Identifier& a, const juce::Identifier& b)
    {
        return std::strcmp (a.getCharPointer().getAddress(), b.getCharPointer().getAddress()) < 0;
    });
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> ApiClass::getChildElement (int index)
{
    juce::ReferenceCountedObjectPtr<DebugInformationBase> result (new SettableDebugInfo());
    // The cast is valid because the object was created as this type just above; result keeps it
    // alive while entry is in use.
    auto& entry = static_cast<SettableDebugInfo&> (*result);

    entry.type = 0;
    entry.watchEntry = false;
    entry.completionEntry = false;
    entry.insertText = "%PARENT%.";

    if (juce::isPositiveAndBelow (index, numConstants))
        entry.insertText << constants[index].id.toString();

    entry.value = getConstantValue (index).toString();
    return result;
}

void ApiClass::addConstantNames (juce::Array<juce::Identifier>& names) const
{
    // Appends in record order without sorting, unlike addMethodNames().
    for (int i = 0; i < numConstants; ++i)
        if (! constants[i].id.isNull())
            names.add (constants[i].id);
}

} // namespace kobu
