#pragma once

#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"

#include <atomic>
#include <memory>

namespace kobu
{
class KobuEvent;
}

namespace kobu::ScriptingApi
{

/** The script object "Message": the event that a MIDI callback handles.

    The host points the object at the event before it runs an event callback and back at
    nothing afterwards (setEvents()): a writable reference, through which the script may change
    the event, and a read-only one. In the deferred mode of a script processor only the
    read-only one is set: the script reads a copy of the event, which has passed on already.

    "getNoteNumber", "getVelocity", "getControllerNumber", "getControllerValue", "getChannel"
    and "isArtificial" read the event; "ignoreEvent" (bool), "setNoteNumber" and "setVelocity"
    change it. Outside an event callback every method is a script error that names it, and so
    is a change of a read-only event.

    "setAllNotesOffCallback" (function) keeps a function that the host calls, without
    arguments, when an all-notes-off event arrives (callAllNotesOffCallback()).
*/
class Message : public ConstScriptingObject
{
public:
    explicit Message (ProcessorWithScriptingContent* processor);
    ~Message() override;

    juce::Identifier getObjectName() const override;

    /** Points the object at the event of the callback that runs now (nulls outside one).
        Audio thread, no lock.
    */
    void setEvents (KobuEvent* writable, const KobuEvent* readOnly) noexcept
    {
        writableEvent = writable;
        readOnlyEvent = readOnly;
    }

    /** Both references at the same event. */
    void setCurrentEvent (KobuEvent* e) noexcept                { setEvents (e, e); }

    KobuEvent* getWritableEvent() const noexcept                { return writableEvent; }
    const KobuEvent* getReadOnlyEvent() const noexcept          { return readOnlyEvent; }

    /** Keeps the function that all-notes-off events call (void to drop it). */
    void setAllNotesOffCallback (const juce::var& f);

    /** Calls the all-notes-off function, when one is set and its script still lives; the
        outcome is dropped. True when one was called.
    */
    bool callAllNotesOffCallback();

private:
    KobuEvent* writableEvent = nullptr;
    const KobuEvent* readOnlyEvent = nullptr;
    std::unique_ptr<WeakCallbackHolder> allNotesOffCallback;

    JUCE_DECLARE_NON_COPYABLE (Message)
};

} // namespace kobu::ScriptingApi
