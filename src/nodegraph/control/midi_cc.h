#pragma once

#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <atomic>
#include <cmath>

namespace vantra::control
{

/** "control.midi_cc": turns one kind of incoming MIDI event into a value from 0 to 1 and sends
    it through its output (normalised: each connection maps it into its target's range).

    "CCNumber" chooses the event: 0 ... 127 a controller of that number, 128 pitch bend, 129
    aftertouch, 130 the velocity of note-ons, 131 the velocity of note-offs (any other number
    a controller event that never matches). No event is filtered by channel. "DefaultValue" is
    sent at once when it is set, also when no event ever comes; "EnableMPE" is stored only.

    P is the output: a parameter::dynamic_base_holder in a network that runs from its
    description, a fixed connection in a compiled network.

    Threads: events arrive on the audio thread, parameters where they are set; the chosen
    event is one word that the setter writes whole.
*/
template <typename P>
class midi_cc : public mothernode,
                public pimpl::no_processing,
                public pimpl::parameter_node_base<P>
{
public:
    using EventType = NoteEvent::Kind;

    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("midi_cc");
        return id;
    }

    midi_cc()
        : no_processing (getStaticId()),
          pimpl::parameter_node_base<P> (getStaticId())
    {}

    static juce::String getDescription()            { return "sends a MIDI cc value"; }
    static constexpr bool isProcessingKobuEvent()   { return true; }

    /** The 132 names of "CCNumber": "CC n", with the common controllers and the event kinds
        above 127 named.
    */
    static juce::StringArray getControllerNames()
    {
        juce::StringArray names;

        for (int i = 0; i < 132; ++i)
            names.add ("CC " + juce::String (i));

        names.set (1, "Modwheel");
        names.set (2, "Breath Control");
        names.set (7, "Volume");
        names.set (11, "Expression");
        names.set (64, "Sustain");
        names.set (128, "Pitchbend");
        names.set (129, "Aftertouch");
        names.set (130, "Stroke");
        names.set (131, "Release");
        return names;
    }

    void handleKobuEvent (kobu::KobuEvent& e)
    {
        const auto selection = selected.load (std::memory_order_relaxed);
        const auto expected = (EventType) (selection >> 8);
        const int number = (int) (int8_t) (selection & 0xff);

        const auto kind = NoteEvent::getKind (e);

        if (kind == EventType::Controller && NoteEvent::getNumber (e) != number)
            return;

        if (kind != expected)
            return;

        double v;

        if (kind == EventType::PitchBend)
            v = (double) (NoteEvent::getValue (e) * 128 + NoteEvent::getNumber (e)) / 16384.0;
        else if (kind == EventType::Aftertouch)
            v = (double) NoteEvent::getNumber (e) / 127.0;
        else
            v = (double) NoteEvent::getValue (e) / 127.0;

        this->p.call (v);
    }

    template <int Index>
    void setParameter (double v)
    {
        if constexpr (Index == 0)
        {
            // Rounded to the nearest number (halves to even); what is no number keeps the
            // choice.
            if (! std::isfinite (v))
                return;

            const int n = (int) std::nearbyint (juce::jlimit (-1.0, 132.0, v));
            EventType type = EventType::Controller;

            switch (n)
            {
                case 128: type = EventType::PitchBend; break;
                case 129: type = EventType::Aftertouch; break;
                case 130: type = EventType::NoteOn; break;
                case 131: type = EventType::NoteOff; break;
                default:  break;
            }

            // A number outside 0 ... 127 that names no event kind matches no controller.
            const int number = (n >= 0 && n < 128) ? n : -1;
            selected.store (((int) type << 8) | (number & 0xff), std::memory_order_relaxed);
        }
        else if constexpr (Index == 1)
        {
            mpeEnabled = v != 0.0;
        }
        else
        {
            static_assert (Index == 2, "the MIDI CC node has three parameters");
            defaultValue = v;
            this->p.call (v);
        }
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<midi_cc> b (*this, list);
        b.template add<0> ("CCNumber", 0.0f, 131.0f, 1.0f, 1.0f, 1.0f);
        list.getReference (list.size() - 1).valueNames = getControllerNames();
        b.template addWithNames<1> ("EnableMPE", { "Off", "On" }, 0.0f);
        b.template add<2> ("DefaultValue", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    double getDefaultValue() const noexcept         { return defaultValue; }
    bool isMpeEnabled() const noexcept              { return mpeEnabled; }

    /** The controller number chosen (-1 for a choice outside 0 ... 127). */
    int getControllerNumber() const noexcept        { return (int) (int8_t) (selected.load() & 0xff); }
    EventType getExpectedEventType() const noexcept { return (EventType) (selected.load() >> 8); }

private:
    double defaultValue = 1.0;
    bool mpeEnabled = false;

    /** The expected event type (bits 8 and up) and the controller number (the low byte, -1
        for none), written together.
    */
    std::atomic<int> selected { ((int) EventType::Controller << 8) | 1 };
};

} // namespace vantra::control
