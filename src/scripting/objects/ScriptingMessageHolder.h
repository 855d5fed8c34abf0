#pragma once

#include "update/events/KobuEvent.h"
#include "scripting/api/ConstScriptingObject.h"

namespace kobu::ScriptingObjects
{

/** The script object "MessageHolder": a copy of one event that a script keeps beyond the
    callback that delivered it, builds from scratch, reads and changes.

    "Engine.createMessageHolder()" makes an empty one (an Empty event, every field 0);
    "Message.store", the event stacks and the MIDI player fill holders with events, and
    "Synth.addMessageFromHolder" plays the event a holder keeps. The holder has no link to the
    buffer its event came from: changing it changes only the copy.

    The constants are the event types, "Empty" 0 to "ProgramChange" 13. The setters take the
    low 8 bits of their argument (signed for the transpose amount and the detunes), except
    "setNoteNumber" (the low 8 bits, then at most 127), "setGain" (-100 to 36 dB),
    "setTimestamp" (0 to 2^30 - 1, the flags are kept; "getTimestamp" reads the low 28 bits),
    "setStartOffset" (the low 16 bits) and "setType" (0 to 13, anything else changes nothing).
    "setControllerNumber" with 128 makes a pitch bend and with 129 an aftertouch;
    "setControllerValue" of a pitch bend splits the 14-bit value over the number (low 7 bits)
    and the value (high 7 bits). "clone" gives a new holder with a copy of the event, "dump"
    a line of text that describes it.

    No method reports an error. The holder has no lock: use it on one thread at a time.
*/
class ScriptingMessageHolder : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptingMessageHolder>;

    static constexpr int numConstants = 14;

    explicit ScriptingMessageHolder (ProcessorWithScriptingContent* processor);
    ~ScriptingMessageHolder() override;

    juce::Identifier getObjectName() const override;
    juce::String getDisplayName() const override                    { return "MessageHolder"; }

    /** The dump() text. */
    juce::String getValueText() const override                      { return dump(); }

    //==============================================================================
    void setMessage (const KobuEvent& e) noexcept                   { event = e; }
    const KobuEvent& getMessage() const noexcept                    { return event; }
    KobuEvent& getMessage() noexcept                                { return event; }

    /** The holder that a value holds, or null. */
    static ScriptingMessageHolder* fromVar (const juce::var& value) noexcept;

    /** "Type: NoteOn, Channel: 1, Number: 60, Value: 100, EventId: 7, Timestamp: 0, " (a
        pitch bend gives "Value: " with its 14-bit value instead of the number, value and id).
    */
    juce::String dump() const;

private:
    KobuEvent event;

    JUCE_DECLARE_NON_COPYABLE (ScriptingMessageHolder)
};

} // namespace kobu::ScriptingObjects
