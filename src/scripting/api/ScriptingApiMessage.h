#pragma once

#include "scripting/api/ConstScriptingObject.h"

#include <atomic>

namespace kobu
{
class KobuEvent;
}

namespace kobu::ScriptingApi
{

/** The script object "Message": the event that a MIDI callback handles.

    The host sets the current event before it runs an event callback and clears it afterwards
    (setCurrentEvent()). "getNoteNumber", "getVelocity", "getControllerNumber",
    "getControllerValue", "getChannel" and "isArtificial" read it; "ignoreEvent" (bool) marks
    it. Outside an event callback every method is a script error that names it.
*/
class Message : public ConstScriptingObject
{
public:
    explicit Message (ProcessorWithScriptingContent* processor);
    ~Message() override;

    juce::Identifier getObjectName() const override;

    /** The event of the callback that runs now; null outside one. Audio thread, no lock. */
    void setCurrentEvent (KobuEvent* e) noexcept                { current = e; }
    KobuEvent* getCurrentEvent() const noexcept                 { return current; }

private:
    KobuEvent* current = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Message)
};

} // namespace kobu::ScriptingApi
