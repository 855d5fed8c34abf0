#pragma once

#include "core/modulation/Modulator.h"

#include <optional>

namespace vantra::routing { class GlobalRoutingManager; }

namespace kobu
{

/** "EventDataModulator": the value that a script or a network wrote for the note's event id
    into one of the sixteen slots of the global routing manager's event data, read once when
    the note starts and limited to 0 ... 1. A note without data (or with event id 0) gets
    "DefaultValue".

    "SlotIndex" takes the integer part of its value, limited to 0 ... 15 (15.7 and 200 read
    slot 15); "DefaultValue" is limited to 0 ... 1. Values that are not finite (or are
    denormal) count as 0.
*/
class EventDataModulator : public VoiceStartModulator
{
public:
    enum Parameters
    {
        SlotIndex = 0,
        DefaultValue,
        numParameters
    };

    EventDataModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~EventDataModulator() override;

    juce::Identifier getType() const override               { return "EventDataModulator"; }
    juce::String getName() const override                   { return "Event Data Modulator"; }
    juce::String getDescription() const override            { return "Creates a modulation value based on the event data written through the global routing manager."; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    float computeStartValue (const KobuEvent& noteOn) override;

    //==============================================================================
    /** The slot index of an attribute value: its integer part within 0 ... 15. */
    static int toSlotIndex (float value) noexcept;

    /** A denormal, infinite or NaN value becomes 0. */
    static float sanitise (float value) noexcept;

    /** The value stored for the event in the slot, none when the slot holds another event's
        value (or the event id is 0): the event-data look-up of both event-data modules. A
        stored value that is not finite reads as 0. No lock, no allocation.
    */
    static std::optional<float> lookUp (const vantra::routing::GlobalRoutingManager* manager, uint16_t eventId, int slot) noexcept;

private:
    vantra::routing::GlobalRoutingManager* manager = nullptr;
    std::atomic<int> slotIndex { 0 };
    std::atomic<float> defaultValue { 0.0f };

    JUCE_DECLARE_NON_COPYABLE (EventDataModulator)
};

} // namespace kobu
