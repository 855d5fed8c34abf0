#pragma once

#include "nodegraph/core/Error.h"
#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/network/DllBoundaryTempoSyncer.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "nodegraph/routing/EventDataStorage.h"

#include <cmath>

namespace vantra
{
class NodeBase;
class ObjectWithValueTree;
}

namespace vantra::routing
{

/** The event filter of the event data nodes: note-ons pass. */
struct ProcessingCheck
{
    static bool shouldProcess (const kobu::KobuEvent& e) noexcept   { return NoteEvent::isNoteOn (e); }
};

/** What the event data nodes share: the binding to the instance's event table, the check of
    their place in the network, and the slot index parameter.
*/
class event_data_base
{
public:
    /** The slot index of a parameter value: truncated, its low 8 bits as unsigned, at most 16. */
    static juce::uint8 toSlotIndex (double v) noexcept
    {
        if (! std::isfinite (v))
            return 0;

        const auto truncated = (juce::int64) juce::jlimit (-1.0e9, 1.0e9, v);
        return (juce::uint8) juce::jmin (16, (int) (juce::uint8) (truncated & 0xFF));
    }

    /** Fails with "Can't find suitable parent node" inside a "no_midi" container, or in a
        single-voice network outside any "midichain" container.
    */
    static void checkMidiContext (NodeBase* node);

    /** The event table of the specs' tempo source; fails with "No global routing manager
        present." when there is none.
    */
    static EventDataStorage* bindStorage (const PrepareSpecs& specs);

    static NodeBase* toNode (void* ownerNode);

    void initialise (void* ownerNode)                       { wrappingNode = toNode (ownerNode); }
    void reset() noexcept                                   {}

    template <typename PD> void process (PD&) noexcept      {}
    template <typename FD> void processFrame (FD&) noexcept {}

protected:
    /** Checks the node's place and binds the event table (see above). */
    void prepareStorage (const PrepareSpecs& specs)
    {
        checkMidiContext (wrappingNode);
        storage = bindStorage (specs);
    }

    EventDataStorage* storage = nullptr;
    juce::uint8 slotIndex = 0;
    NodeBase* wrappingNode = nullptr;
};

//==============================================================================
/** "event_data_writer": at every note-on stores its "Value" under the note's event id and its
    "SlotIndex"; a later "Value" change updates the entry of the last note. Audio passes.
*/
template <int NV, typename Check = ProcessingCheck>
class event_data_writer : public mothernode,
                          public polyphonic_base,
                          public event_data_base
{
public:
    event_data_writer() : polyphonic_base ("event_data_writer", true) {}

    static constexpr bool isPolyphonic()                    { return NV > 1; }
    static juce::String getDescription()                    { return "writes data to the event ID storage of the global routing manager"; }

    struct VoiceEntry
    {
        juce::uint16 eventId = 0;
        double value = 0.0;
    };

    void prepare (const PrepareSpecs& specs)
    {
        prepareStorage (specs);
        entries.prepare (specs);
    }

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        if (storage == nullptr || ! Check::shouldProcess (e))
            return;

        auto& entry = entries.get();
        entry.eventId = NoteEvent::getEventId (e);
        storage->write (entry.eventId, slotIndex, entry.value);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
        {
            slotIndex = toSlotIndex (v);
        }
        else
        {
            if (storage == nullptr)
                return;

            entries.forEach ([this, v] (VoiceEntry& entry)
            {
                entry.value = v;
                storage->write (entry.eventId, slotIndex, v);
            });
        }
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<event_data_writer> b (*this, list);
        b.template add<0> ("SlotIndex", 0.0f, 16.0f, 1.0f, 1.0f, 0.0f);
        b.template add<1> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    juce::uint8 getSlotIndex() const noexcept               { return slotIndex; }

private:
    PolyData<VoiceEntry, NV> entries;
};

//==============================================================================
/** "event_data_reader": a modulation source that reads the value stored for the current
    note's event id and its "SlotIndex": on every block, or once per note with "Static".
*/
template <int NV, typename Check = ProcessingCheck>
class event_data_reader : public mothernode,
                          public polyphonic_base,
                          public event_data_base
{
public:
    event_data_reader() : polyphonic_base ("event_data_reader", true) {}

    static constexpr bool isPolyphonic()                    { return NV > 1; }
    static juce::String getDescription()                    { return "reads data that was written to the event ID storage of the global routing manager"; }

    void prepare (const PrepareSpecs& specs)
    {
        prepareStorage (specs);
        eventIds.prepare (specs);
    }

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        if (! Check::shouldProcess (e))
            return;

        const auto id = NoteEvent::getEventId (e);
        eventIds.get() = id;

        if (isStatic && storage != nullptr && id != 0)
        {
            const auto& entry = lookUp (id);

            if (entry.eventId == id)
            {
                staticValue.value = (float) entry.value;
                staticValue.changed = 1;
            }
        }
    }

    bool handleModulation (double& value) noexcept
    {
        if (isStatic)
        {
            if (staticValue.changed == 0)
                return false;

            staticValue.changed = 0;
            value = (double) staticValue.value;
            return true;
        }

        const auto id = eventIds.get();

        if (storage == nullptr || id == 0)
            return false;

        const auto& entry = lookUp (id);

        if (entry.eventId != id)
            return false;

        value = entry.value;
        return true;
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            slotIndex = toSlotIndex (v);
        else
            isStatic = v > 0.5;
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<event_data_reader> b (*this, list);
        b.template add<0> ("SlotIndex", 0.0f, 16.0f, 1.0f, 1.0f, 0.0f);
        b.template addWithNames<1> ("Static", { "Off", "On" }, 0.0f);
    }

private:
    const EventDataStorage::Entry& lookUp (juce::uint16 id) const noexcept
    {
        return storage->table[(size_t) (id & (EventDataStorage::numRows - 1))][(size_t) (slotIndex & (EventDataStorage::numSlots - 1))];
    }

    struct StaticValue
    {
        int changed = 0;
        float value = 0.0f;
    };

    bool isStatic = false;
    PolyData<juce::uint16, NV> eventIds;
    StaticValue staticValue;
};

} // namespace vantra::routing
