/*
 * Turns a prototype object into a packed record layout and hands out records, arrays and stacks
 * bound to it. The constructor builds the layout once; a layout error stays in errorMessage, which
 * create() and createArray() test before they make anything. An array gets a copy of the compare
 * function when it is made, and setCompareFunction() later pushes a new one to the arrays in
 * createdArrays. The default function goes through compareRecords(), which asks the script
 * callback first and falls back to comparing bytes.
 */
#include "scripting/objects/fixobj/Factory.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace kobu::fixobj
{

Factory::Factory (ProcessorWithScriptingContent* processor, const juce::var& prototype)
    : ConstScriptingObject (processor, 1)
{
    // Must exist before buildLayout() runs, because each layout item takes a reference to it.
    allocator = new Allocator();
    addConstant ("prototype", prototype);

    registerMethod0 ("create", [] (ApiClass* o) -> juce::var
    {
        auto* f = dynamic_cast<Factory*> (o);
        return f != nullptr ? f->create() : juce::var();
    });

    registerMethod1 ("createArray", [] (ApiClass* o, const juce::var& n) -> juce::var
    {
        auto* f = dynamic_cast<Factory*> (o);
        return f != nullptr ? f->createArray (n, false) : juce::var();
    });

    registerMethod1 ("createStack", [] (ApiClass* o, const juce::var& n) -> juce::var
    {
        auto* f = dynamic_cast<Factory*> (o);
        return f != nullptr ? f->createArray (n, true) : juce::var();
    });

    registerMethod1 ("setCompareFunction", [] (ApiClass* o, const juce::var& f) -> juce::var
    {
        if (auto* factory = dynamic_cast<Factory*> (o))
            factory->setCompareFunction (f);

        return juce::var::undefined();
    });

    compareCallback = std::make_unique<WeakCallbackHolder> (processor, this, juce::var(), 2);

    buildLayout (prototype);
}

Factory::~Factory()
{
    // An array that a script still holds survives this with its own copy of the compare function.
    // A default one then finds no factory and compares bytes.
    createdArrays.clear();
    createdObjects.clear();
    compareFunction = {};
    compareCallback.reset();
}

void Factory::buildLayout (const juce::var& prototype)
{
    auto* object = prototype.getDynamicObject();

    // This early return leaves compareFunction empty and layoutHash at 0; the error text keeps
    // create() and createArray() from going on.
    if (object == nullptr || object->getProperties().isEmpty())
    {
        errorMessage = "No data";
        return;
    }

    // For { a: 1, b: "x", c: [1.0, 2.0] } the offsets are 0, 4 and 4: b is invalid and takes no
    // bytes, so c starts right after a and the valid members end at 12.
    int offset = 0;

    for (const auto& property : object->getProperties())
    {
        const auto& value = property.value;

        // The type is that of the first innermost entry.
        auto typeValue = value;

        // The depth limit ends the walk for an array that contains itself. An empty array becomes
        // void and so ends up Invalid.
        for (int depth = 0; typeValue.isArray() && depth < 256; ++depth)
            typeValue = typeValue.getArray()->isEmpty() ? juce::var() : typeValue.getArray()->getReference (0);

        int type = Invalid;

        if (typeValue.isInt() || typeValue.isInt64())
            type = Integer;
        else if (typeValue.isBool())
            type = Boolean;
        else if (typeValue.isDouble())
            type = Float;
        else
            errorMessage = "illegal data type: \"" + typeValue.toString() + "\"";

        // Counts the outermost entries, so [[1, 2], [3]] is an Integer member of 2 elements.
        int numElements = 1;

        if (auto* entries = value.getArray())
            numElements = entries->size();
        else if (value.isString() || value.isObject())
            errorMessage = "illegal type";

        // A record must stay addressable with int offsets.
        if ((juce::int64) offset + 4 * (juce::int64) numElements > maxBlockBytes)
        {
            errorMessage = "illegal type";
            // An invalid member does not advance offset, so offset stays within maxBlockBytes and
            // fits an int.
            type = Invalid;
        }

        items.add (new MemoryLayoutItem (allocator, property.name, type, offset, numElements, value));

        if (type != Invalid)
            offset += 4 * numElements;
    }

    layoutHash = computeLayoutHash (items);
    compareFunction = makeDefaultCompareFunction();
}

Array::CompareFunction Factory::makeDefaultCompareFunction()
{
    // A strong reference would form a cycle, since the factory owns both this function and the
    // arrays that copy it.
    juce::WeakReference<LayoutBase> weakFactory (this);

    return [weakFactory] (ObjectReference* a, ObjectReference* b)
    {
        if (auto* f = dynamic_cast<Factory*> (weakFactory.get()))
            return f->compareRecords (a, b);

        return compare (a, b);
    };
}

int Factory::compareRecords (ObjectReference* a, ObjectReference* b)
{
    if (compareCallback != nullptr && compareCallback->isValid())
    {
        juce::var args[2] = { juce::var (a), juce::var (b) };
        juce::var result;

        const auto ok = compareCallback->callSync (args, 2, &result).wasOk();

        // A callback whose script has gone empties itself at the call: the bytes decide.
        if (! compareCallback->isValid())
            return compare (a, b);

        // The cast truncates toward zero, so a script result of 0.5 or -0.5 means equal.
        return ok ? (int) result : 0;
    }

    return compare (a, b);
}

// The emptiness test comes first because juce::Identifier asserts on an empty text.
LayoutBase::MemoryLayoutItem* Factory::findMemberNamed (const juce::String& name) const
{
    // A prototype's keys are any texts ("my key", " b"), not only identifiers.
    return name.isNotEmpty() ? findItem (juce::Identifier (name)) : nullptr;
}

void Factory::setCompareFunction (const juce::var& f)
{
    if (f.isString())
    {
        const auto text = f.toString();

        if (! text.containsChar (','))
        {
            auto* item = findMemberNamed (text);

            if (item == nullptr || item->type == Invalid)
                return;

            const auto isArray = item->numElements > 1;

            switch (item->type)
            {
                case Integer: compareFunction = isArray ? Array::CompareFunction (ObjectReference::NumberComparator<int, true> (item->offset, item->numElements))
                                                        : Array::CompareFunction (ObjectReference::NumberComparator<int, false> (item->offset)); break;
                case Boolean: compareFunction = isArray ? Array::CompareFunction (ObjectReference::NumberComparator<bool, true> (item->offset, item->numElements))
                                                        : Array::CompareFunction (ObjectReference::NumberComparator<bool, false> (item->offset)); break;
                case Float:   compareFunction = isArray ? Array::CompareFunction (ObjectReference::NumberComparator<float, true> (item->offset, item->numElements))
                                                        : Array::CompareFunction (ObjectReference::NumberComparator<float, false> (item->offset)); break;
                default: return;
            }
        }
        else
        {
            juce::uint32 keys[4] = {};
            int numKeys = 0;

            // Pieces are not trimmed: "a, b" gives "a" and " b", and the second matches only a key
            // with a leading space.
            for (const auto& piece : juce::StringArray::fromTokens (text, ",", ""))
            {
                auto* item = findMemberNamed (piece);

                // A member that a key word cannot describe is skipped like an unknown one.
                if (item == nullptr || item->type == Invalid || item->offset > 0xffff || item->numElements > 0xff)
                    continue;

                if (numKeys == 4)
                {
                    // Five marks too many names: it matches none of the cases below, so the
                    // function in force stays. One usable name, as in "a,x" with x unknown, ends
                    // the same way.
                    numKeys = 5;
                    break;
                }

                // The tests above cover the ranges that makeComparatorKey() packs, so it does not
                // answer 0 here.
                keys[numKeys++] = ObjectReference::makeComparatorKey (*item);
            }

            if (numKeys == 2)       compareFunction = ObjectReference::MultiComparator<2> ({ keys[0], keys[1] });
            else if (numKeys == 3)  compareFunction = ObjectReference::MultiComparator<3> ({ keys[0], keys[1], keys[2] });
            else if (numKeys == 4)  compareFunction = ObjectReference::MultiComparator<4> ({ keys[0], keys[1], keys[2], keys[3] });
            else                    return;
        }
    }
    else
    {
        // A script function becomes the one the default comparison calls; any other value
        // only brings the default comparison back, which keeps calling a function set before
        // (the bytes decide while there is none).
        if (compareCallback != nullptr)
        {
            // Built aside and tested first, so that a value that is no function leaves the stored
            // callback untouched. An array is passed on as void and counts as no function.
            WeakCallbackHolder holder (getScriptProcessor(), this, f.isArray() ? juce::var() : f, 2);

            if (holder.isValid())
            {
                holder.holdFunctionStrongly();
                *compareCallback = std::move (holder);
            }
        }

        compareFunction = makeDefaultCompareFunction();
    }

    for (auto* array : createdArrays)
        array->compareFunction = compareFunction;
}

juce::var Factory::create()
{
    if (errorMessage.isNotEmpty())
        return {};

    auto* block = allocator->allocate ((int) getObjectSize());

    ObjectReference::Ptr record (new ObjectReference());
    record->init (this, block);
    createdObjects.add (record);
    return juce::var (record.get());
}

juce::var Factory::createArray (const juce::var& numElementsValue, bool asStack)
{
    if (errorMessage.isNotEmpty())
        return {};

    juce::int64 numElements = 0;

    if (numElementsValue.isDouble())
    {
        // Clamping before the cast keeps it defined for huge values and infinities. NaN and values
        // of -1 or less become -1, which the check below rejects.
        const auto d = (double) numElementsValue;
        numElements = std::isnan (d) ? -1 : (juce::int64) juce::jlimit (-1.0, 1.0e12, d);
    }
    else
    {
        numElements = (juce::int64) numElementsValue;
    }

    const auto recordSize = getObjectSize();
    juce::int64 referencesPerRecord = 0;

    // Mirrors the references that a record builds: a scalar costs 1, an array of 4 costs 1 + 4. A
    // record with one of each costs 6, so at most 174762 of them fit into 1048576.
    for (auto* item : items)
        referencesPerRecord += 1 + (item->numElements > 1 ? item->numElements : 0);

    // The int limit is tested before the products, which keeps them within 64 bits.
    if (numElements < 0 || numElements > std::numeric_limits<int>::max()
        || numElements * juce::jmax ((juce::int64) 1, recordSize) > maxBlockBytes
        || numElements * referencesPerRecord > maxMemberReferences)
        throw juce::String ("illegal number of elements: " + numElementsValue.toString());

    Array::Ptr array (asStack ? new Stack (getScriptProcessor(), (int) numElements)
                              : new Array (getScriptProcessor(), (int) numElements));

    array->compareFunction = compareFunction;
    array->init (this);
    createdArrays.add (array);
    return juce::var (array.get());
}

int Factory::compare (ObjectReference* a, ObjectReference* b)
{
    if (a == nullptr || b == nullptr || a->data == b->data)
        return 0;

    // The hash leaves out element counts, so the size is needed to know that both blocks are
    // equally long.
    const auto sameLayout = a->layoutHash == b->layoutHash && a->size == b->size;

    // Equality is bitwise: 0.0 and -0.0 differ, while two NaNs with the same bits are equal.
    if (sameLayout && a->data != nullptr && b->data != nullptr
        && std::memcmp (a->data, b->data, (size_t) a->size) == 0)
        return 0;

    // Addresses give unequal records an order in which swapping the arguments flips the sign; it
    // says nothing about their values.
    return b < a ? 1 : -1;
}

juce::Identifier Factory::getObjectName() const
{
    static const juce::Identifier name ("FixObjectFactory");
    return name;
}

} // namespace kobu::fixobj
