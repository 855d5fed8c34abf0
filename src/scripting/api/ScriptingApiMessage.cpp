/*
 * Implements the script-facing event object: small free functions, registered once per process,
 * translate script calls into reads and writes of the event that the host has set. Setters reach
 * the writable event through change() and getters the read-only one through readEvent(), so each
 * side copes with a missing event in one place. Calls that need more state go on to members of
 * Message. Among these, makeArtificial() must run before ignoreEvent() for a note-off to be
 * undone, because the two share lastTakenBackNoteOn, the per-key id table and the controller's
 * EventIdHandler.
 */
#include "scripting/api/ScriptingApiMessage.h"

#include "frontend/controller/MainController.h"
#include "scripting/objects/ScriptingMessageHolder.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingApi
{

namespace
{
    using V = const juce::var&;

    // The cast is unchecked: it holds because these functions are registered only in Message's
    // constructor, so o is a Message. Registering one of them for another class would break that.
    Message& messageOf (ApiClass* o) noexcept     { return static_cast<Message&> (*o); }

    /** The event of the callback that runs now. Outside an event callback (onInit, a control
        or timer callback) a getter reads an empty event: no script error, and nothing is
        formed or allocated, as the getter may run on the audio thread.
    */
    const KobuEvent& readEvent (ApiClass* o) noexcept
    {
        // Static, so that the reference handed out below stays valid after the return. It is const
        // because every object and thread shares it.
        static const KobuEvent noEvent;

        if (auto* e = messageOf (o).getReadOnlyEvent())
            return *e;

        return noEvent;
    }

    /** Runs a change on the writable event; nothing happens without one. */
    template <typename Change>
    juce::var change (ApiClass* o, Change&& f) noexcept
    {
        // Only the writable pointer counts here. When the host sets just the read-only one, f
        // never runs and the script still gets undefined, as it does after a change that took
        // place.
        if (auto* e = messageOf (o).getWritableEvent())
            f (*e);

        return juce::var::undefined();
    }

    // Keeps the low 8 bits, so values wrap instead of being limited: 256 becomes 0, 300 becomes 44
    // and -1 becomes 255.
    int lowByte (V v) noexcept                    { return (int) v & 0xFF; }

    namespace messageMethods
    {
        // The wrap comes before the limit: 200 stays 200 and is cut to 127, 300 wraps to 44 and
        // stays 44, and -1 wraps to 255 and ends as 127.
        juce::var setNoteNumber (ApiClass* o, V n)         { return change (o, [&] (KobuEvent& e) { e.setNumber (juce::jmin (127, lowByte (n))); }); }
        juce::var setVelocity (ApiClass* o, V v)           { return change (o, [&] (KobuEvent& e) { e.setValue (lowByte (v)); }); }
        juce::var setControllerNumber (ApiClass* o, V n)   { return change (o, [&] (KobuEvent& e) { e.setNumber (lowByte (n)); }); }
        juce::var setControllerValue (ApiClass* o, V v)    { return change (o, [&] (KobuEvent& e) { e.setValue (lowByte (v)); }); }
        // Adds to the timestamp instead of replacing it, so two calls with 100 delay the event by
        // 200 samples. The argument is not masked to a byte, unlike those of most setters here.
        juce::var delayEvent (ApiClass* o, V samples)      { return change (o, [&] (KobuEvent& e) { e.addToTimestamp ((int) samples); }); }
        juce::var setChannel (ApiClass* o, V c)            { return change (o, [&] (KobuEvent& e) { e.setChannel (lowByte (c)); }); }
        juce::var setGain (ApiClass* o, V db)              { return change (o, [&] (KobuEvent& e) { e.setGain ((int) db); }); }
        juce::var setTransposeAmount (ApiClass* o, V t)    { return change (o, [&] (KobuEvent& e) { e.setTransposeAmount (lowByte (t)); }); }
        juce::var setCoarseDetune (ApiClass* o, V t)       { return change (o, [&] (KobuEvent& e) { e.setCoarseDetune (lowByte (t)); }); }
        juce::var setFineDetune (ApiClass* o, V t)         { return change (o, [&] (KobuEvent& e) { e.setFineDetune (lowByte (t)); }); }
        // Masked to 16 bits before the cast, so 65535 is the largest offset and 70000 wraps to
        // 4464.
        juce::var setStartOffset (ApiClass* o, V s)        { return change (o, [&] (KobuEvent& e) { e.setStartOffset ((uint16_t) ((int) s & 0xFFFF)); }); }

        juce::var setMonophonicAfterTouchPressure (ApiClass* o, V p)
        {
            return change (o, [&] (KobuEvent& e) { e.setValue (lowByte (p)); });
        }

        juce::var setPolyAfterTouchNoteNumberAndPressureValue (ApiClass* o, V n, V p)
        {
            return change (o, [&] (KobuEvent& e)
            {
                // Number and value are the same fields that notes and controllers use. Without
                // this test a call during a note-on would overwrite its key and velocity.
                if (e.isAftertouch())
                {
                    e.setNumber (lowByte (n));
                    e.setValue (lowByte (p));
                }
            });
        }

        juce::var store (ApiClass* o, V holder)
        {
            messageOf (o).store (holder);
            return juce::var::undefined();
        }

        juce::var setAllNotesOffCallback (ApiClass* o, V f)
        {
            messageOf (o).setAllNotesOffCallback (f);
            return juce::var::undefined();
        }

        juce::var ignoreEvent (ApiClass* o, V shouldBeIgnored)
        {
            messageOf (o).ignoreEvent ((bool) shouldBeIgnored);
            return juce::var::undefined();
        }

        juce::var getControllerNumber (ApiClass* o)
        {
            const auto& e = readEvent (o);

            // Pitch bend and aftertouch get numbers above the MIDI controller range of 0 to 127,
            // equal to the constants PITCH_BEND_CC and AFTERTOUC_CC, so a script can tell them
            // apart from real controllers in one comparison. Other events give their plain number
            // field.
            if (e.isPitchBend())
                return 128;

            if (e.isAftertouch())
                return 129;

            return e.getNumber();
        }

        juce::var getControllerValue (ApiClass* o)
        {
            const auto& e = readEvent (o);

            if (e.isController() || e.isAftertouch())
                return e.getValue();

            if (e.isPitchBend())
                return e.getPitchBendValue();

            return juce::var::undefined();
        }

        juce::var isProgramChange (ApiClass* o)            { return readEvent (o).isProgramChange(); }

        juce::var getProgramChangeNumber (ApiClass* o)
        {
            const auto& e = readEvent (o);
            // -1 stands for "no program change", since 0 is a valid program number.
            return e.isProgramChange() ? e.getNumber() : -1;
        }

        // This getter and getVelocity() do not test the event's type. They read the shared number
        // and value fields, so during a controller event they give the controller's number and
        // value.
        juce::var getNoteNumber (ApiClass* o)              { return readEvent (o).getNumber(); }
        juce::var getVelocity (ApiClass* o)                { return readEvent (o).getValue(); }
        juce::var getEventId (ApiClass* o)                 { return (int) readEvent (o).getEventId(); }
        juce::var getChannel (ApiClass* o)                 { return readEvent (o).getChannel(); }
        // Channel and key pressure are not told apart: isPolyAftertouch() asks the same question,
        // and both pressure getters read the same value field.
        juce::var isMonophonicAfterTouch (ApiClass* o)     { return readEvent (o).isAftertouch(); }
        juce::var getMonophonicAftertouchPressure (ApiClass* o) { return readEvent (o).getValue(); }
        juce::var isPolyAftertouch (ApiClass* o)           { return readEvent (o).isAftertouch(); }
        juce::var getPolyAfterTouchNoteNumber (ApiClass* o) { return readEvent (o).getNumber(); }
        juce::var getPolyAfterTouchPressureValue (ApiClass* o) { return readEvent (o).getValue(); }
        juce::var getGain (ApiClass* o)                    { return readEvent (o).getGain(); }
        juce::var getTransposeAmount (ApiClass* o)         { return readEvent (o).getTransposeAmount(); }
        juce::var getCoarseDetune (ApiClass* o)            { return readEvent (o).getCoarseDetune(); }
        juce::var getFineDetune (ApiClass* o)              { return readEvent (o).getFineDetune(); }
        juce::var getTimestamp (ApiClass* o)               { return readEvent (o).getTimestamp(); }
        juce::var getStartOffset (ApiClass* o)             { return readEvent (o).getStartOffset(); }

        juce::var makeArtificial (ApiClass* o)             { return messageOf (o).makeArtificial (false); }
        juce::var makeArtificialOrLocal (ApiClass* o)      { return messageOf (o).makeArtificial (true); }

        juce::var isArtificial (ApiClass* o)
        {
            auto* e = messageOf (o).getReadOnlyEvent();
            return e != nullptr && e->isArtificial();
        }

        juce::var sendToMidiOut (ApiClass* o)
        {
            messageOf (o).sendToMidiOut();
            return juce::var::undefined();
        }
    } // namespace messageMethods
} // namespace

//==============================================================================
Message::Message (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, numConstants)
{
    // numConstants in the header counts these calls, so adding or removing a constant means
    // changing it as well.
    addConstant ("PITCH_BEND_CC", 128);
    addConstant ("AFTERTOUC_CC", 129);
    addConstant ("Empty", 0);
    addConstant ("NoteOn", 1);
    addConstant ("NoteOff", 2);
    addConstant ("Controller", 3);
    addConstant ("PitchBend", 4);
    addConstant ("Aftertouch", 5);
    addConstant ("AllNotesOff", 6);
    addConstant ("VolumeFade", 10);
    addConstant ("PitchFade", 11);

    using namespace messageMethods;

    // The methods are the same for every object of the class: registered once per process.
    static ClassMethods classMethods;

    // The method table is static and outlives the object that fills it. The registered functions
    // therefore hold no object and get the current one as their first argument.
    useClassMethods (classMethods, [this]
    {
        registerMethod1 ("setNoteNumber", messageMethods::setNoteNumber);
        registerMethod1 ("setVelocity", messageMethods::setVelocity);
        registerMethod1 ("setControllerNumber", messageMethods::setControllerNumber);
        registerMethod1 ("setControllerValue", messageMethods::setControllerValue);
        registerMethod1 ("delayEvent", messageMethods::delayEvent);
        registerMethod1 ("setChannel", messageMethods::setChannel);
        registerMethod1 ("setGain", messageMethods::setGain);
        registerMethod1 ("setTransposeAmount", messageMethods::setTransposeAmount);
        registerMethod1 ("setCoarseDetune", messageMethods::setCoarseDetune);
        registerMethod1 ("setFineDetune", messageMethods::setFineDetune);
        registerMethod1 ("setStartOffset", messageMethods::setStartOffset);
        registerMethod1 ("store", messageMethods::store);
        registerMethod1 ("setAllNotesOffCallback", messageMethods::setAllNotesOffCallback);
        registerMethod0 ("getControllerNumber", messageMethods::getControllerNumber);
        registerMethod0 ("getControllerValue", messageMethods::getControllerValue);
        registerMethod0 ("isProgramChange", messageMethods::isProgramChange);
        registerMethod0 ("getProgramChangeNumber", messageMethods::getProgramChangeNumber);
        registerMethod0 ("getNoteNumber", messageMethods::getNoteNumber);
        registerMethod0 ("getVelocity", messageMethods::getVelocity);
        registerMethod1 ("ignoreEvent", messageMethods::ignoreEvent);
        registerMethod0 ("getEventId", messageMethods::getEventId);
        registerMethod0 ("getChannel", messageMethods::getChannel);
        registerMethod0 ("isMonophonicAfterTouch", messageMethods::isMonophonicAfterTouch);
        registerMethod0 ("getMonophonicAftertouchPressure", messageMethods::getMonophonicAftertouchPressure);
        registerMethod1 ("setMonophonicAfterTouchPressure", messageMethods::setMonophonicAfterTouchPressure);
        registerMethod0 ("isPolyAftertouch", messageMethods::isPolyAftertouch);
        registerMethod0 ("getPolyAfterTouchNoteNumber", messageMethods::getPolyAfterTouchNoteNumber);
        registerMethod0 ("getPolyAfterTouchPressureValue", messageMethods::getPolyAfterTouchPressureValue);
        registerMethod2 ("setPolyAfterTouchNoteNumberAndPressureValue", messageMethods::setPolyAfterTouchNoteNumberAndPressureValue);
        registerMethod0 ("getGain", messageMethods::getGain);
        registerMethod0 ("getTransposeAmount", messageMethods::getTransposeAmount);
        registerMethod0 ("getCoarseDetune", messageMethods::getCoarseDetune);
        registerMethod0 ("getFineDetune", messageMethods::getFineDetune);
        registerMethod0 ("getTimestamp", messageMethods::getTimestamp);
        registerMethod0 ("getStartOffset", messageMethods::getStartOffset);
        registerMethod0 ("makeArtificial", messageMethods::makeArtificial);
        registerMethod0 ("makeArtificialOrLocal", messageMethods::makeArtificialOrLocal);
        registerMethod0 ("isArtificial", messageMethods::isArtificial);
        registerMethod0 ("sendToMidiOut", messageMethods::sendToMidiOut);
    });
}

Message::~Message()
{
    // The event pointers are not owned and are only forgotten. The weak references are cleared
    // before the callback holder is released, so anything that looks this object up weakly during
    // that release finds null.
    writableEvent = nullptr;
    readOnlyEvent = nullptr;
    masterReference.clear();
    allNotesOffCallback.reset();
}

juce::Identifier Message::getObjectName() const
{
    static const juce::Identifier name ("Message");
    return name;
}

//==============================================================================
MainController* Message::getMainController() const noexcept
{
    return ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());
}

EventIdHandler* Message::getEventIdHandler() const noexcept
{
    // Null without a controller; makeArtificial() then still marks the event but registers and
    // pairs nothing.
    auto* mc = getMainController();
    return mc != nullptr ? &mc->getEventIdHandler() : nullptr;
}

uint16_t Message::getArtificialNoteOnId (int noteNumber) const noexcept
{
    // Any number outside 0 to 127 reads as 0, the same answer as for a key without an artificial
    // note-on.
    return juce::isPositiveAndBelow (noteNumber, numNotes) ? artificialNoteOnIds[noteNumber] : 0;
}

void Message::setArtificialNoteOnId (int noteNumber, uint16_t eventId) noexcept
{
    if (juce::isPositiveAndBelow (noteNumber, numNotes))
        artificialNoteOnIds[noteNumber] = eventId;
}

int Message::makeArtificial (bool local) noexcept
{
    // Cleared ahead of the early returns, so ignoreEvent() can only undo a pairing made by the
    // latest call. A call that changes nothing forgets the earlier pairing too.
    lastTakenBackNoteOn = KobuEvent();

    if (writableEvent == nullptr)
        return 0;

    // Makes repeated calls harmless: a note-off that was paired already would otherwise ask the
    // handler for the same note-on again, find it gone and end up ignored.
    if (! local && writableEvent->isArtificial())
        return writableEvent->getEventId();

    auto copy = *writableEvent;
    // Events other than note-on and note-off, and all events when there is no handler, get nothing
    // beyond this mark.
    copy.setArtificial();

    auto* handler = getEventIdHandler();

    if (copy.isNoteOn() && handler != nullptr)
    {
        // A newer note-on replaces the older id of its key: with ids 12 and 13 registered for note
        // 60, the next artificial note-off of 60 pairs with 13.
        setArtificialNoteOnId (copy.getNoteNumber(), handler->registerArtificialNoteOn (copy));
    }
    else if (copy.isNoteOff() && handler != nullptr)
    {
        // The note-off ends the artificial note-on of its key, which leaves the table: a
        // second note-off of that key finds nothing and is ignored.
        const auto noteOnId = getArtificialNoteOnId (copy.getNoteNumber());

        if (noteOnId != 0)
            lastTakenBackNoteOn = handler->takeArtificialNoteOn (noteOnId);

        if (! lastTakenBackNoteOn.isEmpty())
        {
            // The key's entry keeps its id at this point. If note 60 has id 12, the first note-off
            // takes id 12 and the entry stays 12; a second one asks the handler for 12, gets an
            // empty event, and only then is the entry reset to 0 and the event ignored.
            copy.setEventId (noteOnId);
        }
        else
        {
            setArtificialNoteOnId (copy.getNoteNumber(), 0);
            copy.setEventId (0);
            copy.ignoreEvent (true);
        }
    }

    *writableEvent = copy;
    return copy.getEventId();
}

void Message::ignoreEvent (bool shouldBeIgnored) noexcept
{
    if (writableEvent == nullptr)
        return;

    // Restores only when the event is still the note-off of the last pairing, which the id
    // comparison confirms. The artificial mark is read through the read-only pointer, which sees
    // what makeArtificial() wrote when both pointers refer to the same event.
    if (shouldBeIgnored && readOnlyEvent != nullptr && readOnlyEvent->isArtificial() && writableEvent->isNoteOff()
        && ! lastTakenBackNoteOn.isEmpty() && writableEvent->getEventId() == lastTakenBackNoteOn.getEventId())
    {
        // The note-off that would have ended the note goes nowhere: the note stays playable.
        if (auto* handler = getEventIdHandler())
            handler->restoreArtificialNoteOn (lastTakenBackNoteOn);

        // Writes the id back for the key, so that the next artificial note-off finds the restored
        // note-on.
        setArtificialNoteOnId (lastTakenBackNoteOn.getNoteNumber(), lastTakenBackNoteOn.getEventId());
    }

    writableEvent->ignoreEvent (shouldBeIgnored);
}

void Message::sendToMidiOut() noexcept
{
    // Changes the callback's own event, not just the queued copy: the script sees it as artificial
    // from here on. An event that is artificial already keeps its id.
    makeArtificial (false);

    if (writableEvent == nullptr)
        return;

    if (auto* mc = getMainController())
        mc->addOutgoingMidiEvent (*writableEvent);
}

void Message::store (const juce::var& messageHolder) const noexcept
{
    // A value that holds no object, or an object of another class, casts to null and is passed
    // over. Reading the read-only event lets scripts store events they may not change.
    if (auto* holder = dynamic_cast<ScriptingObjects::ScriptingMessageHolder*> (messageHolder.getObject()))
        if (readOnlyEvent != nullptr)
            holder->setMessage (*readOnlyEvent);
}

//==============================================================================
void Message::setAllNotesOffCallback (const juce::var& f)
{
    // A value that is no function leaves no callback, without an error.
    auto holder = std::make_unique<WeakCallbackHolder> (getScriptProcessor(), this, f, 0);

    if (! holder->isValid())
    {
        // Also removes a callback set earlier, so passing a non-function is the way to switch it
        // off.
        allNotesOffCallback.reset();
        return;
    }

    // A function written directly in the script call may have no other owner, so the holder is
    // told to keep it before it replaces the old one.
    holder->holdFunctionStrongly();
    allNotesOffCallback = std::move (holder);
}

bool Message::callAllNotesOffCallback()
{
    // Checked on every call, because the script behind the holder can go away after the callback
    // was set.
    if (allNotesOffCallback == nullptr || ! allNotesOffCallback->isValid() || allNotesOffCallback->getEngine() == nullptr)
        return false;

    // No arguments, matching the count of 0 given to the holder in setAllNotesOffCallback().
    allNotesOffCallback->callSync (nullptr, 0);
    return true;
}

} // namespace kobu::ScriptingApi
