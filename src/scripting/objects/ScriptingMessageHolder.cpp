/*
 * Connects the script calls of a message holder to the one event it keeps. Most script methods are
 * free functions that get the object as an ApiClass pointer and reach its event through eventOf:
 * getters return a field, setters run a small lambda through change and answer undefined. The
 * constructor adds the event types as constants to the holder itself, while the method table is
 * static and shared between holders. The pointer passed in is therefore what tells a function
 * which holder it works on.
 */
#include "scripting/objects/ScriptingMessageHolder.h"

#include <array>
#include <cmath>

namespace kobu::ScriptingObjects
{

namespace
{
    using V = const juce::var&;

    // The cast is unchecked, so a function that uses this may be registered on a
    // ScriptingMessageHolder and on no other class. The result refers to the event inside the
    // holder, so a write through it changes the kept event at once.
    KobuEvent& eventOf (ApiClass* o) noexcept      { return static_cast<ScriptingMessageHolder&> (*o).getMessage(); }

    // Cuts to the low 8 bits instead of limiting: 300 gives 44, and -1 gives 255.
    int lowByte (V v) noexcept                     { return (int) v & 0xFF; }

    /** The argument as a number limited to the range: a value beyond the range of an int (a
        64-bit integer, or a large double) ends at the nearer end, never wraps around.
    */
    int clampedTo (V v, int lo, int hi) noexcept
    {
        // A double can hold any int exactly, and it keeps the size of a large value that a direct
        // conversion to int would lose.
        const auto d = (double) v;

        // NaN compares false with both ends, so jlimit would hand it through, and converting NaN
        // to int is undefined behaviour.
        if (std::isnan (d))
            return lo;

        // Integers are limited in 64 bits, before they are narrowed. Narrowed first, 4294967301
        // (2^32 + 5) would turn into 5; this way it ends at hi.
        if (v.isInt() || v.isInt64())
            return (int) juce::jlimit ((juce::int64) lo, (juce::int64) hi, (juce::int64) v);

        // The limit comes before the conversion, so the double fits an int by then. The conversion
        // drops the fraction towards zero: 6.9 gives 6 and -3.7 gives -3.
        return (int) juce::jlimit ((double) lo, (double) hi, d);
    }

    // The common frame of the setters: it runs f on the kept event and answers undefined, so a
    // setter has no result for the script to use. It is noexcept, so an exception that leaves f
    // would end the program.
    template <typename Change>
    juce::var change (ApiClass* o, Change&& f) noexcept
    {
        f (eventOf (o));
        return juce::var::undefined();
    }

    namespace holderMethods
    {
        // The byte is cut out first and limited afterwards: 200 ends at 127, but 256 has a low
        // byte of 0 and gives note 0.
        juce::var setNoteNumber (ApiClass* o, V n)       { return change (o, [&] (KobuEvent& e) { e.setNumber (juce::jmin (127, lowByte (n))); }); }
        juce::var setVelocity (ApiClass* o, V v)         { return change (o, [&] (KobuEvent& e) { e.setValue (lowByte (v)); }); }

        juce::var setControllerNumber (ApiClass* o, V n)
        {
            return change (o, [&] (KobuEvent& e)
            {
                const auto number = (int) n;

                // MIDI controller numbers end at 127, so 128 and 129 are free to stand for pitch
                // bend and aftertouch. These two branches set the type and pass no number on;
                // getControllerNumber turns the types back into the same two numbers.
                if (number == 128)
                    e.setType (KobuEvent::Type::PitchBend);
                else if (number == 129)
                    e.setType (KobuEvent::Type::Aftertouch);
                else
                    e.setNumber (number & 0xFF);
            });
        }

        juce::var setControllerValue (ApiClass* o, V v)
        {
            return change (o, [&] (KobuEvent& e)
            {
                const auto value = (int) v;

                // What the argument means depends on the type the event has now, so a script that
                // builds a pitch bend has to call setControllerNumber with 128 before it sets the
                // value.
                if (e.isPitchBend())
                {
                    // Splits the 14-bit value into two 7-bit halves: 10000 is 78 * 128 + 16, so
                    // the number becomes 16 and the value 78. Bits above the 14th are dropped, so
                    // 16384 gives 0 in both.
                    e.setNumber (value & 127);
                    e.setValue ((value >> 7) & 127);
                }
                else
                {
                    e.setValue (value & 0xFF);
                }
            });
        }

        juce::var setChannel (ApiClass* o, V c)          { return change (o, [&] (KobuEvent& e) { e.setChannel (lowByte (c)); }); }
        juce::var setGain (ApiClass* o, V db)
        {
            // The gain is kept in whole decibels, so a fraction is lost on the way: -3.7 is stored
            // as -3.
            return change (o, [&] (KobuEvent& e) { e.setGain (clampedTo (db, KobuEvent::minGainDecibels, KobuEvent::maxGainDecibels)); });
        }

        juce::var setType (ApiClass* o, V t)
        {
            return change (o, [&] (KobuEvent& e)
            {
                const auto type = (int) t;

                // The range is tested before the cast, so the event cannot get a type outside the
                // enum. With -1 or numTypes the event stays as it was.
                if (juce::isPositiveAndBelow (type, (int) KobuEvent::Type::numTypes))
                    e.setType ((KobuEvent::Type) type);
            });
        }

        // A negative amount is passed on as its low byte: -12 arrives as 244, which has the same
        // bits as -12 in a signed 8-bit number. The two detune setters do the same.
        juce::var setTransposeAmount (ApiClass* o, V t)  { return change (o, [&] (KobuEvent& e) { e.setTransposeAmount (lowByte (t)); }); }
        juce::var setFineDetune (ApiClass* o, V t)       { return change (o, [&] (KobuEvent& e) { e.setFineDetune (lowByte (t)); }); }
        juce::var setCoarseDetune (ApiClass* o, V t)     { return change (o, [&] (KobuEvent& e) { e.setCoarseDetune (lowByte (t)); }); }
        juce::var setTimestamp (ApiClass* o, V t)
        {
            // Limited rather than masked, so a negative time becomes 0 instead of wrapping round
            // to a late position.
            return change (o, [&] (KobuEvent& e) { e.setTimestamp (clampedTo (t, 0, KobuEvent::maxTimestampValue)); });
        }
        // Keeps the low 16 bits, so offsets from 65536 on wrap: 70000 gives 4464.
        juce::var setStartOffset (ApiClass* o, V s)      { return change (o, [&] (KobuEvent& e) { e.setStartOffset ((uint16_t) ((int) s & 0xFFFF)); }); }
        juce::var ignoreEvent (ApiClass* o, V flag)      { return change (o, [&] (KobuEvent& e) { e.ignoreEvent ((bool) flag); }); }

        // The pressure lives in the same value field as the velocity, so this call and setVelocity
        // overwrite each other. The type of the event is neither tested nor changed.
        juce::var setMonophonicAfterTouchPressure (ApiClass* o, V p)
        {
            return change (o, [&] (KobuEvent& e) { e.setValue (lowByte (p)); });
        }

        // Stores the note in the number field and the pressure in the value field, the same two
        // fields a note event uses for its note number and velocity. The type has to be set
        // separately.
        juce::var setPolyAfterTouchNoteNumberAndPressureValue (ApiClass* o, V n, V p)
        {
            return change (o, [&] (KobuEvent& e)
            {
                e.setNumber (lowByte (n));
                e.setValue (lowByte (p));
            });
        }

        // The reverse of setControllerNumber: the type is looked at first, and the number field
        // counts only when the event is neither a pitch bend nor an aftertouch.
        juce::var getControllerNumber (ApiClass* o)
        {
            const auto& e = eventOf (o);
            return e.isPitchBend() ? 128 : (e.isAftertouch() ? 129 : e.getNumber());
        }

        // Joins the halves that setControllerValue wrote: value 78 and number 16 give 78 * 128 +
        // 16 = 10000. The shift leaves the low 7 bits free, so the number must stay below 128 for
        // the halves not to overlap.
        juce::var getControllerValue (ApiClass* o)
        {
            const auto& e = eventOf (o);
            return e.isPitchBend() ? ((e.getValue() << 7) | e.getNumber()) : e.getValue();
        }

        juce::var getNoteNumber (ApiClass* o)            { return eventOf (o).getNumber(); }
        juce::var getVelocity (ApiClass* o)              { return eventOf (o).getValue(); }
        juce::var getEventId (ApiClass* o)               { return (int) eventOf (o).getEventId(); }
        juce::var getChannel (ApiClass* o)               { return eventOf (o).getChannel(); }
        juce::var getGain (ApiClass* o)                  { return eventOf (o).getGain(); }
        juce::var isMonophonicAfterTouch (ApiClass* o)   { return eventOf (o).isAftertouch(); }
        juce::var getMonophonicAftertouchPressure (ApiClass* o) { return eventOf (o).getValue(); }
        juce::var isPolyAftertouch (ApiClass* o)         { return eventOf (o).isAftertouch(); }
        juce::var getPolyAfterTouchNoteNumber (ApiClass* o) { return eventOf (o).getNumber(); }
        juce::var getPolyAfterTouchPressureValue (ApiClass* o) { return eventOf (o).getValue(); }
        juce::var getTransposeAmount (ApiClass* o)       { return eventOf (o).getTransposeAmount(); }
        juce::var getCoarseDetune (ApiClass* o)          { return eventOf (o).getCoarseDetune(); }
        juce::var getFineDetune (ApiClass* o)            { return eventOf (o).getFineDetune(); }
        juce::var getTimestamp (ApiClass* o)             { return eventOf (o).getTimestamp(); }
        juce::var isNoteOn (ApiClass* o)                 { return eventOf (o).isNoteOn(); }
        juce::var isNoteOff (ApiClass* o)                { return eventOf (o).isNoteOff(); }

        // Pitch bend and aftertouch count as controllers here, in line with the numbers 128 and
        // 129 that the controller calls use for them.
        juce::var isController (ApiClass* o)
        {
            const auto& e = eventOf (o);
            return e.isController() || e.isPitchBend() || e.isAftertouch();
        }

        // The new holder belongs to the same script processor and gets its event by value, so
        // later changes to one holder do not show in the other.
        juce::var clone (ApiClass* o)
        {
            auto& h = static_cast<ScriptingMessageHolder&> (*o);
            auto* copy = new ScriptingMessageHolder (h.getScriptProcessor());
            copy->setMessage (h.getMessage());
            // The var takes a reference to the new object and so becomes its owner; without it
            // nothing would delete the copy.
            return juce::var (copy);
        }

        juce::var dump (ApiClass* o)                     { return static_cast<ScriptingMessageHolder&> (*o).dump(); }
    } // namespace holderMethods
} // namespace

//==============================================================================
ScriptingMessageHolder::ScriptingMessageHolder (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, numConstants)
{
    // The names are looked up in JUCE's string pool once, not for every holder (a MIDI file
    // handed to a script makes one holder per event).
    static const auto typeIds = []
    {
        // The array is as long as the enum, and the position of a name is the number of its type.
        // The loops below rely on that.
        std::array<juce::Identifier, (size_t) KobuEvent::Type::numTypes> ids;

        for (int t = 0; t < (int) ids.size(); ++t)
            ids[(size_t) t] = KobuEvent::getTypeName (t);

        return ids;
    }();

    // The value of a constant is the index of its type, which is the number setType expects. The
    // base class is given numConstants, so that count and numTypes belong together when a type is
    // added.
    for (int t = 0; t < (int) typeIds.size(); ++t)
        addConstant (typeIds[(size_t) t], t);

    // Every holder reads the same method tables: they are registered with the first one.
    static ClassMethods classMethods;

    // The registered functions must not capture anything of this holder, because later holders
    // call them through the same table. They get their object as the first argument instead.
    useClassMethods (classMethods, [this]
    {
        // The digit in the name of the register call is the number of script arguments, not
        // counting the object pointer, and has to match the function.
        registerMethod1 ("setNoteNumber", holderMethods::setNoteNumber);
        registerMethod1 ("setVelocity", holderMethods::setVelocity);
        registerMethod1 ("setControllerNumber", holderMethods::setControllerNumber);
        registerMethod1 ("setControllerValue", holderMethods::setControllerValue);
        registerMethod1 ("setChannel", holderMethods::setChannel);
        registerMethod1 ("setGain", holderMethods::setGain);
        registerMethod1 ("setType", holderMethods::setType);
        registerMethod1 ("setTransposeAmount", holderMethods::setTransposeAmount);
        registerMethod1 ("setFineDetune", holderMethods::setFineDetune);
        registerMethod1 ("setCoarseDetune", holderMethods::setCoarseDetune);
        registerMethod1 ("setTimestamp", holderMethods::setTimestamp);
        registerMethod1 ("setStartOffset", holderMethods::setStartOffset);
        registerMethod0 ("getControllerNumber", holderMethods::getControllerNumber);
        registerMethod0 ("getControllerValue", holderMethods::getControllerValue);
        registerMethod0 ("getNoteNumber", holderMethods::getNoteNumber);
        registerMethod0 ("getVelocity", holderMethods::getVelocity);
        registerMethod1 ("ignoreEvent", holderMethods::ignoreEvent);
        registerMethod0 ("getEventId", holderMethods::getEventId);
        registerMethod0 ("getChannel", holderMethods::getChannel);
        registerMethod0 ("getGain", holderMethods::getGain);
        registerMethod0 ("isMonophonicAfterTouch", holderMethods::isMonophonicAfterTouch);
        registerMethod0 ("getMonophonicAftertouchPressure", holderMethods::getMonophonicAftertouchPressure);
        registerMethod1 ("setMonophonicAfterTouchPressure", holderMethods::setMonophonicAfterTouchPressure);
        registerMethod0 ("isPolyAftertouch", holderMethods::isPolyAftertouch);
        registerMethod0 ("getPolyAfterTouchNoteNumber", holderMethods::getPolyAfterTouchNoteNumber);
        registerMethod0 ("getPolyAfterTouchPressureValue", holderMethods::getPolyAfterTouchPressureValue);
        registerMethod2 ("setPolyAfterTouchNoteNumberAndPressureValue", holderMethods::setPolyAfterTouchNoteNumberAndPressureValue);
        registerMethod0 ("getTransposeAmount", holderMethods::getTransposeAmount);
        registerMethod0 ("getCoarseDetune", holderMethods::getCoarseDetune);
        registerMethod0 ("getFineDetune", holderMethods::getFineDetune);
        registerMethod0 ("getTimestamp", holderMethods::getTimestamp);
        registerMethod0 ("isNoteOn", holderMethods::isNoteOn);
        registerMethod0 ("isNoteOff", holderMethods::isNoteOff);
        registerMethod0 ("isController", holderMethods::isController);
        registerMethod0 ("clone", holderMethods::clone);
        registerMethod0 ("dump", holderMethods::dump);
    });
}

ScriptingMessageHolder::~ScriptingMessageHolder() = default;

juce::Identifier ScriptingMessageHolder::getObjectName() const
{
    // Made once, so later calls skip the lookup in the string pool.
    static const juce::Identifier name ("MessageHolder");
    return name;
}

// Gives null both for a value that holds no object and for an object of another class, so callers
// can pass any script value and test the result. The pointer adds no reference: the holder lives
// only as long as something else, such as the var, keeps it.
ScriptingMessageHolder* ScriptingMessageHolder::fromVar (const juce::var& value) noexcept
{
    return dynamic_cast<ScriptingMessageHolder*> (value.getObject());
}

juce::String ScriptingMessageHolder::dump() const
{
    juce::String s;
    s << "Type: " << event.getTypeName() << ", ";
    s << "Channel: " << event.getChannel() << ", ";

    // A pitch bend spreads one value over two fields, so it is printed joined, as
    // getControllerValue gives it: value 64 and number 0 appear as 8192.
    if (event.isPitchBend())
        s << "Value: " << ((event.getValue() << 7) | event.getNumber()) << ", ";
    else
        s << "Number: " << event.getNumber() << ", " << "Value: " << event.getValue() << ", "
          << "EventId: " << (int) event.getEventId() << ", ";

    s << "Timestamp: " << event.getTimestamp() << ", ";
    return s;
}

} // namespace kobu::ScriptingObjects
