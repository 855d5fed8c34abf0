/*
 * Turns the value stored for a note's event id into a modulation value that is fixed when the note
 * starts. computeStartValue() asks lookUp() for the value and falls back to the default if there
 * is none. The static helpers sanitise(), toSlotIndex() and lookUp() are also used by
 * EventDataEnvelope, so a change to them alters both modules.
 */
#include "modules/modulators/EventDataModulator.h"

#include "frontend/controller/MainController.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include <cmath>

namespace kobu
{

namespace eventDataIds
{
    const juce::Identifier SlotIndex ("SlotIndex");
    const juce::Identifier DefaultValue ("DefaultValue");
} // namespace eventDataIds

EventDataModulator::EventDataModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      VoiceStartModulator (mc, id, numVoices, m)
{
    // The controller keeps its manager for its whole life.
    if (mc != nullptr)
        manager = vantra::routing::GlobalRoutingManager::getOrCreate (*mc).get();

    addAttributeIds ({ eventDataIds::SlotIndex, eventDataIds::DefaultValue });
}

EventDataModulator::~EventDataModulator() = default;

float EventDataModulator::sanitise (float value) noexcept
{
    // isnormal() is false for zero as well, which still comes out as 0.
    return std::isnormal (value) ? value : 0.0f;
}

int EventDataModulator::toSlotIndex (float value) noexcept
{
    const float v = sanitise (value);
    // The limits are tested before the cast, because casting a float beyond the range of int is
    // undefined. 7.9 gives 7 and -3 gives 0; infinity has already become 0 and so selects slot 0,
    // not 15.
    return v >= 15.0f ? 15 : (v > 0.0f ? (int) v : 0);
}

std::optional<float> EventDataModulator::lookUp (const vantra::routing::GlobalRoutingManager* m, uint16_t eventId, int slot) noexcept
{
    // No value is kept apart from a stored 0, so that callers use their default only in the first
    // case.
    if (m == nullptr)
        return std::nullopt;

    // A value that is not a number or infinite (written by a faulty script) reads as 0, so
    // that it cannot reach the audio.
    if (const auto value = m->getEventData (eventId, (juce::uint8) slot))
        return std::isfinite (*value) ? (float) *value : 0.0f;

    return std::nullopt;
}

float EventDataModulator::getAttribute (int index) const
{
    switch (index)
    {
        case SlotIndex:     return (float) slotIndex.load();
        case DefaultValue:  return defaultValue.load();
        default:            return 0.0f;
    }
}

void EventDataModulator::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case SlotIndex:     slotIndex.store (toSlotIndex (newValue)); break;
        case DefaultValue:  defaultValue.store (juce::jlimit (0.0f, 1.0f, sanitise (newValue))); break;
        default:            break;
    }
}

float EventDataModulator::computeStartValue (const KobuEvent& noteOn)
{
    // The slot may hold a value outside the range, so it is limited here: 1.7 starts the note at
    // 1. The default was limited when it was set.
    if (const auto value = lookUp (manager, noteOn.getEventId(), slotIndex.load()))
        return juce::jlimit (0.0f, 1.0f, *value);

    return defaultValue.load();
}

juce::ValueTree EventDataModulator::storeAsValueTree() const
{
    auto v = VoiceStartModulator::storeAsValueTree();
    v.setProperty (eventDataIds::SlotIndex, getAttribute (SlotIndex), nullptr);
    v.setProperty (eventDataIds::DefaultValue, getAttribute (DefaultValue), nullptr);
    return v;
}

void EventDataModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceStartModulator::restoreFromValueTree (v);
    // The setter brings stored values into range again, so an edited or damaged tree cannot select
    // a slot beyond 15.
    setInternalAttribute (SlotIndex, (float) v.getProperty (eventDataIds::SlotIndex, 0.0));
    setInternalAttribute (DefaultValue, (float) v.getProperty (eventDataIds::DefaultValue, 0.0));
}

} // namespace kobu
