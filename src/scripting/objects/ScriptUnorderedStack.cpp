/*
 * Keeps a collection of numbers or MIDI events in fixed arrays, where removal fills the gap with
 * the last element, so the order is not kept. A flag chooses between the two, and each has its own
 * array and count. Scripts see the numbers through two buffers laid over the storage, so a change
 * to the number count has to be followed by updateUsedBuffer(). Event searches go through
 * findEvent(), which uses either a built-in comparison or a script function, as set by
 * setIsEventStack().
 */
#include "scripting/objects/ScriptUnorderedStack.h"

#include "scripting/api/LambdaValueInformation.h"
#include "scripting/engine/GrowthLimits.h"
#include "scripting/objects/ScriptingMessageHolder.h"

#include <cstring>

namespace kobu::ScriptingObjects
{

namespace
{
    using V = const juce::var&;

    // The cast is unchecked: it relies on the object being the stack whose constructor registered
    // the method.
    ScriptUnorderedStack& stackOf (ApiClass* o) noexcept    { return static_cast<ScriptUnorderedStack&> (*o); }

    namespace stackMethods
    {
        juce::var isEmpty (ApiClass* o)                     { return stackOf (o).isEmpty(); }
        juce::var size (ApiClass* o)                        { return stackOf (o).size(); }
        juce::var asBuffer (ApiClass* o, V whole)           { return stackOf (o).asBuffer ((bool) whole); }
        juce::var insert (ApiClass* o, V v)                 { return stackOf (o).insert (v); }
        juce::var remove (ApiClass* o, V v)                 { return stackOf (o).remove (v); }
        juce::var removeElement (ApiClass* o, V i)          { return stackOf (o).removeElement ((int) i); }
        juce::var contains (ApiClass* o, V v)               { return stackOf (o).contains (v); }
        juce::var clear (ApiClass* o)                       { return stackOf (o).clear(); }
        juce::var storeEvent (ApiClass* o, V i, V holder)   { return stackOf (o).storeEvent ((int) i, holder); }
        juce::var removeIfEqual (ApiClass* o, V holder)     { return stackOf (o).removeIfEqual (holder); }
        juce::var copyTo (ApiClass* o, V target)            { return stackOf (o).copyTo (target); }

        juce::var setIsEventStack (ApiClass* o, V flag, V comparison)
        {
            stackOf (o).setIsEventStack ((bool) flag, comparison);
            return juce::var::undefined();
        }
    } // namespace stackMethods

    namespace comparisons
    {
        bool bitwiseEqual (const KobuEvent& a, const KobuEvent& b) noexcept     { return a == b; }
        bool eventId (const KobuEvent& a, const KobuEvent& b) noexcept          { return a.getEventId() == b.getEventId(); }

        // Both events have to be note-ons, so a note-off does not find its note in this mode.
        bool noteNumberAndVelocity (const KobuEvent& a, const KobuEvent& b) noexcept
        {
            return a.isNoteOn() && b.isNoteOn() && a.getNoteNumber() == b.getNoteNumber() && a.getVelocity() == b.getVelocity();
        }

        // Any two notes of one channel: the note numbers only have to be set.
        bool noteNumberAndChannel (const KobuEvent& a, const KobuEvent& b) noexcept
        {
            return a.getNoteNumber() != 0 && b.getNoteNumber() != 0 && a.getChannel() == b.getChannel();
        }

        // The event's MIDI data, whatever its id, timestamp, gain or detune.
        bool equalData (const KobuEvent& a, const KobuEvent& b) noexcept
        {
            return a.getType() == b.getType() && a.getChannel() == b.getChannel()
                && a.getNumber() == b.getNumber() && a.getValue() == b.getValue();
        }

        using Function = bool (*) (const KobuEvent&, const KobuEvent&);

        // The position in this array is the mode number that a script passes to "setIsEventStack",
        // so the order has to follow the CompareMode constants.
        constexpr Function byMode[] = { bitwiseEqual, eventId, noteNumberAndVelocity, noteNumberAndChannel, equalData };
    } // namespace comparisons

    // The pointer leads into the holder itself: it sees what a later setMessage() writes there and
    // must not be kept beyond the holder.
    const KobuEvent* eventOfHolder (const juce::var& v) noexcept
    {
        auto* h = ScriptingMessageHolder::fromVar (v);
        return h != nullptr ? &h->getMessage() : nullptr;
    }
} // namespace

//==============================================================================
ScriptUnorderedStack::ScriptUnorderedStack (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 5),
      wholeBuffer (new juce::VariantBuffer (numbers, numSlots)),
      usedBuffer (new juce::VariantBuffer (numbers, 0))
{
    // Five constants, matching the 5 given to the base class.
    addConstant ("BitwiseEqual", (int) BitwiseEqual);
    addConstant ("EventId", (int) EventId);
    addConstant ("NoteNumberAndVelocity", (int) NoteNumberAndVelocity);
    addConstant ("NoteNumberAndChannel", (int) NoteNumberAndChannel);
    addConstant ("EqualData", (int) EqualData);

    using namespace stackMethods;

    registerMethod0 ("isEmpty", stackMethods::isEmpty);
    registerMethod0 ("size", stackMethods::size);
    registerMethod1 ("asBuffer", stackMethods::asBuffer);
    registerMethod1 ("insert", stackMethods::insert);
    registerMethod1 ("remove", stackMethods::remove);
    registerMethod1 ("removeElement", stackMethods::removeElement);
    registerMethod1 ("contains", stackMethods::contains);
    registerMethod0 ("clear", stackMethods::clear);
    registerMethod2 ("setIsEventStack", stackMethods::setIsEventStack);
    registerMethod2 ("storeEvent", stackMethods::storeEvent);
    registerMethod1 ("removeIfEqual", stackMethods::removeIfEqual);
    registerMethod1 ("copyTo", stackMethods::copyTo);

    // From now on the used buffer only changes its length over the storage.
    updateUsedBuffer();
}

ScriptUnorderedStack::~ScriptUnorderedStack()
{
    for (int i = 0; i < numEvents; ++i)
        events[i] = KobuEvent();

    for (int i = 0; i < numNumbers; ++i)
        numbers[i] = 0.0f;

    // Buffers that scripts still hold must not point at the freed storage.
    wholeBuffer->referToData (nullptr, 0);
    // Both buffers are reference counted and can outlive the stack, after which they are empty.
    usedBuffer->referToData (nullptr, 0);
}

juce::Identifier ScriptUnorderedStack::getObjectName() const
{
    static const juce::Identifier name ("UnorderedStack");
    return name;
}

//==============================================================================
void ScriptUnorderedStack::updateUsedBuffer() noexcept
{
    // The used buffer keeps pointing at the storage; only its length changes (no allocation).
    float* channels[] = { numbers };
    // The call copies the channel list, so the local array may go out of scope. After two inserts
    // the buffer has length 2, and after clear() length 0.
    usedBuffer->getBuffer().setDataToReferTo (channels, 1, numNumbers);
}

juce::var ScriptUnorderedStack::asBuffer (bool getWholeBuffer) const
{
    // Both buffers show the same memory, so a script that writes to either one changes the stack's
    // elements. The whole one also shows the free slots, which removal and clear() set to 0.
    return juce::var (getWholeBuffer ? wholeBuffer.get() : usedBuffer.get());
}

// False means that nothing was stored: the stack is full, the element is already there or, in an
// event stack, the value is not a message holder.
bool ScriptUnorderedStack::insert (const juce::var& value) noexcept
{
    if (eventStack)
    {
        auto* e = eventOfHolder (value);

        if (e == nullptr || numEvents >= maxSize)
            return false;

        // Duplicates are judged by the events' own ==, not by the chosen comparison. With EventId
        // set, contains() can therefore find a match for an event that insert() still accepts.
        for (int i = 0; i < numEvents; ++i)
            if (events[i] == *e)
                return false;

        // The event is copied, so the script may reuse its holder for the next one.
        events[numEvents++] = *e;
        return true;
    }

    const auto f = (float) value;

    if (numNumbers >= maxSize)
        return false;

    for (int i = 0; i < numNumbers; ++i)
        if (numbers[i] == f)
            return false;

    numbers[numNumbers++] = f;
    updateUsedBuffer();
    return true;
}

// Moves the last number into the gap, without shifting the rest: removing index 1 from [1, 2, 3,
// 4] leaves [1, 4, 3] and a 0 in the freed slot. For the last index the number is copied onto
// itself and then zeroed. The caller checks the index and refreshes the used buffer afterwards.
void ScriptUnorderedStack::removeNumberAt (int index) noexcept
{
    numNumbers = juce::jmax (0, numNumbers - 1);
    numbers[index] = numbers[numNumbers];
    numbers[numNumbers] = 0.0f;
}

// The same swap for events; there is no buffer over them to refresh.
void ScriptUnorderedStack::removeEventAt (int index) noexcept
{
    numEvents = juce::jmax (0, numEvents - 1);
    events[index] = events[numEvents];
    events[numEvents] = KobuEvent();
}

// Gives the index of the first match in storage order, or -1. The index holds only until the next
// removal, which may put another event in that place.
int ScriptUnorderedStack::findEvent (const juce::var& holderValue)
{
    auto* e = eventOfHolder (holderValue);

    if (e == nullptr)
        return -1;

    if (compareMode == scriptFunction)
    {
        if (compareFunction == nullptr || elementHolder == nullptr)
            return -1;

        // One holder serves all calls, so the search makes no new holder per event. A script
        // function that keeps its first argument will see it change with the next element.
        const juce::var element (elementHolder.get());

        for (int i = 0; i < numEvents; ++i)
        {
            elementHolder->setMessage (events[i]);
            const juce::var args[] = { element, holderValue };
            juce::var result;

            // A call that fails counts as no match, and the search goes on with the next event.
            if (compareFunction->callSync (args, 2, &result).wasOk() && (bool) result)
                return i;
        }

        return -1;
    }

    if (compare == nullptr)
        return -1;

    // The holder's event is the first argument here, whereas a script function gets the stored
    // element first.
    for (int i = 0; i < numEvents; ++i)
        if (compare (*e, events[i]))
            return i;

    return -1;
}

bool ScriptUnorderedStack::remove (const juce::var& value)
{
    if (eventStack)
    {
        const auto index = findEvent (value);

        // Also turns away the -1 of a search without a match.
        if (! juce::isPositiveAndBelow (index, numEvents))
            return false;

        removeEventAt (index);
        return true;
    }

    // Narrowed to float like the stored numbers, so that a script's 0.1 equals the 0.1 inserted
    // before; compared as doubles they would differ.
    const auto f = (float) value;
    bool found = false;

    // The index stays after a removal, because the number moved into the gap has not been compared
    // yet. Removing 5 from [5, 5, 7] gives [7, 5], then passes the 7 and drops the second 5. All
    // matches go, since a script can write duplicates through the buffers.
    for (int i = 0; i < numNumbers;)
    {
        if (numbers[i] == f)
        {
            removeNumberAt (i);
            found = true;
        }
        else
        {
            ++i;
        }
    }

    updateUsedBuffer();
    return found;
}

bool ScriptUnorderedStack::removeElement (int index) noexcept
{
    // As an unsigned number a negative index becomes very large, so this one comparison rejects
    // both ends: -1 turns into 4294967295.
    if ((unsigned int) index >= (unsigned int) size())
        return false;

    if (eventStack)
    {
        removeEventAt (index);
    }
    else
    {
        removeNumberAt (index);
        updateUsedBuffer();
    }

    return true;
}

// In an event stack this follows the chosen comparison, and a script function may be called once
// for each stored event.
bool ScriptUnorderedStack::contains (const juce::var& value)
{
    if (eventStack)
        return findEvent (value) >= 0;

    const auto f = (float) value;

    for (int i = 0; i < numNumbers; ++i)
        if (numbers[i] == f)
            return true;

    return false;
}

// Empties only the storage of the current mode and tells whether there was anything in it. Used
// slots are reset as well as the count, so the whole buffer shows no old numbers.
bool ScriptUnorderedStack::clear() noexcept
{
    if (eventStack)
    {
        const bool hadElements = numEvents > 0;

        for (int i = 0; i < numEvents; ++i)
            events[i] = KobuEvent();

        numEvents = 0;
        return hadElements;
    }

    const bool hadElements = numNumbers > 0;

    for (int i = 0; i < numNumbers; ++i)
        numbers[i] = 0.0f;

    numNumbers = 0;
    updateUsedBuffer();
    return hadElements;
}

// The comparison is either a callable object or a mode number. Switching the flag converts
// nothing: the elements of the other mode stay in their own array.
void ScriptUnorderedStack::setIsEventStack (bool shouldBeEventStack, const juce::var& comparison)
{
    eventStack = shouldBeEventStack;

    if (comparison.isObject() && dynamic_cast<WeakCallbackHolder::CallableObject*> (comparison.getObject()) != nullptr)
    {
        // The 2 is the number of arguments: the stored element and the holder that is searched
        // for.
        compareFunction = std::make_unique<WeakCallbackHolder> (getScriptProcessor(), this, comparison, 2);
        compareFunction->holdFunctionStrongly();
        compareMode = scriptFunction;

        // Made once here, so that findEvent() can fill it again and again instead of allocating
        // during a search.
        if (compareFunction->isValid())
            elementHolder = new ScriptingMessageHolder (getScriptProcessor());

        return;
    }

    const auto mode = (int) comparison;

    // A number outside 0 to 4 leaves the earlier comparison in force, while the flag above has
    // already changed.
    if (juce::isPositiveAndBelow (mode, (int) std::size (comparisons::byMode)))
    {
        compareMode = (CompareMode) mode;
        compare = comparisons::byMode[mode];
    }
}

// Copies the event into the script's holder and leaves the stack as it is. It works in an event
// stack only, and the unsigned comparison rejects negative indices too.
bool ScriptUnorderedStack::storeEvent (int index, const juce::var& holderValue) noexcept
{
    auto* holder = ScriptingMessageHolder::fromVar (holderValue);

    if (! eventStack || holder == nullptr || (unsigned int) index >= (unsigned int) numEvents)
        return false;

    holder->setMessage (events[index]);
    return true;
}

bool ScriptUnorderedStack::removeIfEqual (const juce::var& holderValue)
{
    auto* holder = ScriptingMessageHolder::fromVar (holderValue);

    if (! eventStack || holder == nullptr)
        return false;

    // The search has to come first, because it compares with the holder's event, which the next
    // step overwrites. The copy in turn has to precede the removal, which puts another event into
    // the slot. The script ends up with the stored event, which may differ from its own in what
    // the comparison ignores.
    const auto index = findEvent (holderValue);

    if (! juce::isPositiveAndBelow (index, numEvents))
        return false;

    holder->setMessage (events[index]);
    removeEventAt (index);
    return true;
}

bool ScriptUnorderedStack::copyTo (const juce::var& target)
{
    // The target decides the form of the copy: an array is replaced by the elements, a buffer
    // takes numbers only, and another stack has to be in the same mode. Any other target gives
    // false.
    if (auto* array = target.getArray())
    {
        const auto n = size();
        KobuJavascriptEngine::RootObject::GrowthLimits::checkArrayLength (n);

        array->clearQuick();
        array->ensureStorageAllocated (n);

        for (int i = 0; i < n; ++i)
        {
            if (eventStack)
            {
                // Each event gets a holder of its own, so the array stays unchanged when the stack
                // changes later.
                auto* holder = new ScriptingMessageHolder (getScriptProcessor());
                holder->setMessage (events[i]);
                array->add (juce::var (holder));
            }
            else
            {
                array->add ((double) numbers[i]);
            }
        }

        return true;
    }

    if (auto* buffer = dynamic_cast<juce::VariantBuffer*> (target.getObject()))
    {
        if (eventStack || numNumbers >= buffer->size())
            return false;

        auto* data = buffer->getWritePointer();
        // The whole buffer is zeroed first, so 3 numbers copied into 8 samples leave five zeros
        // and nothing of the old content.
        std::fill (data, data + buffer->size(), 0.0f);
        std::copy (numbers, numbers + numNumbers, data);
        return true;
    }

    if (auto* other = dynamic_cast<ScriptUnorderedStack*> (target.getObject()))
    {
        // Has to return before clear(), which would otherwise empty the source.
        if (other == this)
            return true;

        if (other->eventStack != eventStack)
            return false;

        if (eventStack)
        {
            other->clear();

            for (int i = 0; i < numEvents && other->numEvents < maxSize; ++i)
                other->events[other->numEvents++] = events[i];
        }
        else
        {
            other->clear();

            for (int i = 0; i < numNumbers && other->numNumbers < maxSize; ++i)
                other->numbers[other->numNumbers++] = numbers[i];

            // The numbers were written straight into the other stack's array, so its used buffer
            // still has the length 0 that clear() gave it.
            other->updateUsedBuffer();
        }

        return true;
    }

    return false;
}

//==============================================================================
juce::String ScriptUnorderedStack::getValueText() const
{
    return "Used: " + juce::String (size());
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> ScriptUnorderedStack::getChildElement (int index)
{
    // The name is built from the index, so element 2 is called "%PARENT%[2]".
    return new LambdaValueInformation (AssignableObject::IndexedValue (*this, index),
                                       juce::Identifier ("%PARENT%[" + juce::String (index) + "]"),
                                       {}, (int) DebugInformation::Constant, {});
}

} // namespace kobu::ScriptingObjects
