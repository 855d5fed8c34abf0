/*
 * Gives each voice a modulation curve that follows a value stored for its event id, with a
 * straight glide from one value to the next. startVoice() keeps the event that started the voice
 * in the voice's state; from then on calculateBlock() looks that event up once a block and sets a
 * glide going when the result has changed. updateSmoothing() turns the smoothing time into a step
 * count and a factor, which it writes as atomics into the voice states and the monophonic one.
 * That needs a sample rate, so prepareToPlay() runs it again after the base class.
 */
#include "modules/modulators/EventDataEnvelope.h"

#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/MainController.h"
#include "modules/modulators/EventDataModulator.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include <cmath>

namespace kobu
{

namespace eventDataEnvelopeIds
{
    const juce::Identifier SlotIndex ("SlotIndex");
    const juce::Identifier DefaultValue ("DefaultValue");
    const juce::Identifier SmoothingTime ("SmoothingTime");
} // namespace eventDataEnvelopeIds

// Without a controller the manager stays null, and a look-up then yields the default value. The
// ids below are listed in the order of the Parameters enum.
EventDataEnvelope::EventDataEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      EnvelopeModulator (mc, id, numVoices)
{
    // The controller keeps its manager for its whole life.
    if (mc != nullptr)
        manager = vantra::routing::GlobalRoutingManager::getOrCreate (*mc).get();

    addAttributeIds ({ eventDataEnvelopeIds::SlotIndex, eventDataEnvelopeIds::DefaultValue, eventDataEnvelopeIds::SmoothingTime });
    // Made in this body because a virtual call from a base class constructor could not reach this
    // class's createVoiceState() yet.
    createVoiceStates();
}

EventDataEnvelope::~EventDataEnvelope() = default;

// Index -1 selects the monophonic state. Another index outside the voice range gives null, which
// callers have to check.
EventDataEnvelope::EventDataEnvelopeState* EventDataEnvelope::getState (int voiceIndex) const noexcept
{
    if (voiceIndex == -1)
        return static_cast<EventDataEnvelopeState*> (getMonophonicState());

    if (! juce::isPositiveAndBelow (voiceIndex, getVoiceAmount()))
        return nullptr;

    return static_cast<EventDataEnvelopeState*> (getVoiceState (voiceIndex));
}

//==============================================================================
float EventDataEnvelope::getAttribute (int index) const
{
    switch (index)
    {
        case SlotIndex:     return (float) slotIndex.load();
        case DefaultValue:  return defaultValue.load();
        case SmoothingTime: return smoothingTime.load();
        default:            break;
    }

    return index < numEnvelopeAttributes ? EnvelopeModulator::getAttribute (index) : 0.0f;
}

float EventDataEnvelope::getDefaultValue (int index) const
{
    switch (index)
    {
        case SlotIndex:
        case DefaultValue:  return 0.0f;
        case SmoothingTime: return 20.0f;
        default:            break;
    }

    return index < numEnvelopeAttributes ? EnvelopeModulator::getDefaultValue (index) : 0.0f;
}

void EventDataEnvelope::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case SlotIndex:
            slotIndex.store (EventDataModulator::toSlotIndex (newValue));
            break;

        case DefaultValue:
            // sanitise() has to come first: NaN fails both comparisons of a limiter and would pass
            // through it. Infinity ends up as 0 here, not as 1.
            defaultValue.store (juce::jlimit (0.0f, 1.0f, EventDataModulator::sanitise (newValue)));
            break;

        case SmoothingTime:
            // A negative time would make a glide of no length that never moves: 0 at least.
            smoothingTime.store (juce::jmax (0.0f, EventDataModulator::sanitise (newValue)));
            // Has to follow the store, since it reads smoothingTime back.
            updateSmoothing();
            break;

        default:
            if (index < numEnvelopeAttributes)
                EnvelopeModulator::setInternalAttribute (index, newValue);

            break;
    }
}

void EventDataEnvelope::updateSmoothing() noexcept
{
    // The negated comparison turns a NaN rate away too. The time is already stored by then, so
    // prepareToPlay() can still apply it later.
    if (! (getSampleRate() > 0.0))
        return;

    // The curve has one value for eight samples. At 48000 Hz that makes 6000 values a second, so
    // 20 ms become 20 / (1/6) = 120 steps with a factor of 1/120. A time that rounds to 0 steps
    // makes calculateBlock() jump to a new value.
    const double controlRate = getSampleRate() / 8.0;
    const int n = (int) std::nearbyint ((double) smoothingTime.load() / (1000.0 / controlRate));
    const float factor = n >= 1 ? 1.0f / (float) n : 0.0f;

    auto apply = [n, factor] (EventDataEnvelopeState* s)
    {
        if (s != nullptr)
        {
            s->numSteps.store (n);
            s->stepFactor.store (factor);
        }
    };

    for (int i = 0; i < getVoiceAmount(); ++i)
        apply (getState (i));

    apply (getState (-1));
}

void EventDataEnvelope::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);
    updateSmoothing();
}

//==============================================================================
float EventDataEnvelope::lookUp (const KobuEvent& e) const noexcept
{
    // A stored 0 counts as data and is returned as it is; the default is used only when the
    // look-up finds nothing for this event.
    if (const auto value = EventDataModulator::lookUp (manager, e.getEventId(), slotIndex.load()))
        return *value;

    return defaultValue.load();
}

float EventDataEnvelope::startVoice (int voiceIndex)
{
    auto* s = getState (voiceIndex);

    if (s == nullptr)
        return defaultValue.load();

    // The event that started the voice; the voice array is fixed while voices render.
    ModulatorSynth* synth = nullptr;

    // The generator may be several levels up, so the parents are climbed until one is a
    // ModulatorSynth. If none is, voiceEvent stays as it was.
    for (auto* p = getCachedParent(); p != nullptr && synth == nullptr; p = p->getCachedParent())
        synth = dynamic_cast<ModulatorSynth*> (p);

    if (synth != nullptr && juce::isPositiveAndBelow (voiceIndex, synth->getNumVoices()))
        if (auto* voice = synth->getVoiceAt (voiceIndex))
            s->voiceEvent = voice->getCurrentEvent();

    // A monophonic envelope follows the note of the voice started last.
    if (isInMonophonicMode())
        if (auto* mono = getState (-1))
            mono->voiceEvent = s->voiceEvent;

    return lookUp (s->voiceEvent);
}

void EventDataEnvelope::reset (int voiceIndex)
{
    // Only the voice started last clears the display, so an older voice that ends does not blank
    // the value of a newer one.
    if (voiceIndex == getLastStartedVoice())
        setDisplayValue (1, 0.0f);
}

void EventDataEnvelope::calculateBlock (int startIndex, int numValues)
{
    auto* values = getComputedValues();
    auto* s = getState (isInMonophonicMode() ? -1 : getCurrentVoice());

    if (values == nullptr || s == nullptr || numValues <= 0)
        return;

    const float v = lookUp (s->voiceEvent);

    // Reading the same value again leaves a running glide alone. A change starts a new glide from
    // wherever the curve stands now, even halfway through the last one, and takes the full step
    // count again.
    if (v != s->target || std::isnan (v) || std::isnan (s->target))
    {
        const int n = s->numSteps.load (std::memory_order_relaxed);

        if (n != 0)
        {
            // Going from 0.2 to 0.8 in 4 steps gives a delta of 0.6 * 0.25 = 0.15.
            s->delta = (v - s->currentValue) * s->stepFactor.load (std::memory_order_relaxed);
        }
        else
        {
            s->currentValue = v;
            s->delta = 0.0f;
        }

        s->target = v;
        s->stepsRemaining = n;
    }

    float* out = values + startIndex;

    if (s->stepsRemaining <= 0)
    {
        juce::FloatVectorOperations::fill (out, s->currentValue, numValues);
        return;
    }

    // Each value is written before the curve moves, so that example puts out 0.2, 0.35, 0.5, 0.65
    // and then 0.8 for the rest of the block. A glide longer than the block goes on in the next
    // one, as stepsRemaining and currentValue live in the state.
    for (int i = 0; i < numValues; ++i)
    {
        out[i] = s->currentValue;

        if (s->stepsRemaining > 0)
        {
            s->currentValue += s->delta;
            --s->stepsRemaining;
        }
    }
}

//==============================================================================
juce::ValueTree EventDataEnvelope::storeAsValueTree() const
{
    auto v = EnvelopeModulator::storeAsValueTree();
    v.setProperty (eventDataEnvelopeIds::SlotIndex, getAttribute (SlotIndex), nullptr);
    v.setProperty (eventDataEnvelopeIds::DefaultValue, getAttribute (DefaultValue), nullptr);
    v.setProperty (eventDataEnvelopeIds::SmoothingTime, getAttribute (SmoothingTime), nullptr);
    return v;
}

void EventDataEnvelope::restoreFromValueTree (const juce::ValueTree& v)
{
    EnvelopeModulator::restoreFromValueTree (v);
    // Going through the setter applies the same limits as a live change and refreshes the glide
    // steps. A missing property counts as 0.
    setInternalAttribute (SlotIndex, (float) v.getProperty (eventDataEnvelopeIds::SlotIndex, 0.0));
    setInternalAttribute (DefaultValue, (float) v.getProperty (eventDataEnvelopeIds::DefaultValue, 0.0));
    setInternalAttribute (SmoothingTime, (float) v.getProperty (eventDataEnvelopeIds::SmoothingTime, 0.0));
}

} // namespace kobu
