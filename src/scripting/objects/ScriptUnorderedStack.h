#pragma once

#include "update/events/KobuEvent.h"
#include "scripting/api/AssignableObject.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/processors/VariantBuffer.h"

#include <memory>

namespace kobu::ScriptingObjects
{

class ScriptingMessageHolder;

/** The script object "UnorderedStack" ("Engine.createUnorderedStack()"): a set of at most
    maxSize numbers or events in fixed storage, for scripts that keep per-note data on the
    audio thread. Order is not kept: a removed element is replaced by the last one.

    A new stack holds numbers (floats). "setIsEventStack" (true, comparison) switches it to
    events, which go in and out through message holders; the other store keeps its
    elements. An inserted value that is stored already is refused (numbers compare by value,
    a NaN never equals anything; events bitwise), and so is an insert into a full stack.

    The comparison of "remove", "contains" and "removeIfEqual" is a constant ("BitwiseEqual",
    "EventId", "NoteNumberAndVelocity", "NoteNumberAndChannel", "EqualData": type, channel,
    number and value) or a script function (element holder, argument) that answers true for
    a match. Until a comparison was chosen an event search finds nothing.

    "asBuffer" (whole) gives a buffer over the number storage itself, either all maxSize + 1
    slots or the used ones (its length follows the count), so a script that keeps one sees
    later changes. `stack[i]` reads the number at i (clamped to the slots), for events too;
    writing by index does nothing.

    Every method except "copyTo" into an array and "setIsEventStack" with a function runs on
    the audio thread without allocating or locking; a compare function runs synchronously on
    the calling thread.
*/
class ScriptUnorderedStack : public ConstScriptingObject,
                             public AssignableObject
{
public:
    /** The most elements a stack holds; its storage has one slot more. */
    static constexpr int maxSize = 127;
    static constexpr int numSlots = maxSize + 1;

    /** The comparisons of the event stack, by their constants; scriptFunction is the
        script's own.
    */
    enum CompareMode
    {
        BitwiseEqual = 0,
        EventId,
        NoteNumberAndVelocity,
        NoteNumberAndChannel,
        EqualData,
        scriptFunction,
        noComparison
    };

    explicit ScriptUnorderedStack (ProcessorWithScriptingContent* processor);
    ~ScriptUnorderedStack() override;

    juce::Identifier getObjectName() const override;

    //==============================================================================
    bool isEmpty() const noexcept                                   { return size() == 0; }
    int size() const noexcept                                       { return eventStack ? numEvents : numNumbers; }
    bool isEventStack() const noexcept                              { return eventStack; }

    juce::var asBuffer (bool getWholeBuffer) const;

    bool insert (const juce::var& value) noexcept;
    bool remove (const juce::var& value);
    bool removeElement (int index) noexcept;
    bool contains (const juce::var& value);
    bool clear() noexcept;
    void setIsEventStack (bool shouldBeEventStack, const juce::var& comparison);
    bool storeEvent (int index, const juce::var& holder) noexcept;
    bool removeIfEqual (const juce::var& holder);
    bool copyTo (const juce::var& target);

    float getNumber (int index) const noexcept                      { return numbers[juce::jlimit (0, maxSize, index)]; }
    const KobuEvent& getEvent (int index) const noexcept            { return events[juce::jlimit (0, maxSize, index)]; }

    //==============================================================================
    /** Writing by index does nothing. */
    void assign (int, juce::var) override                           {}

    /** The number at the index clamped to the slots. */
    juce::var getAssignedValue (int index) const override           { return (double) getNumber (index); }
    int getCachedIndex (const juce::var& indexExpression) const override { return (int) indexExpression; }

    /** "Used: " and the count of the active store. */
    juce::String getValueText() const override;
    int getNumChildElements() const override                        { return numNumbers; }
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

private:
    /** The index of the first stored event that matches the holder's event, or -1. */
    int findEvent (const juce::var& holderValue);

    void removeNumberAt (int index) noexcept;
    void removeEventAt (int index) noexcept;

    /** Sets the used buffer's length to the count. */
    void updateUsedBuffer() noexcept;

    float numbers[numSlots] {};
    int numNumbers = 0;
    KobuEvent events[numSlots] {};
    int numEvents = 0;
    bool eventStack = false;

    CompareMode compareMode = noComparison;
    bool (*compare) (const KobuEvent&, const KobuEvent&) = nullptr;
    std::unique_ptr<WeakCallbackHolder> compareFunction;
    juce::ReferenceCountedObjectPtr<ScriptingMessageHolder> elementHolder;

    juce::VariantBuffer::Ptr wholeBuffer, usedBuffer;

    JUCE_DECLARE_NON_COPYABLE (ScriptUnorderedStack)
};

} // namespace kobu::ScriptingObjects
