#include "scripting/api/broadcaster/AudioThreadValues.h"

namespace kobu::ScriptingObjects
{

namespace
{
    /** An array of void values, one per argument: the shape that the audio thread fills. */
    juce::Array<juce::var> makeEmptyValues (int numArguments)
    {
        juce::Array<juce::var> values;
        values.resize (numArguments);
        return values;
    }
} // namespace

ScriptBroadcaster::AudioThreadValues::AudioThreadValues (const juce::Array<juce::var>& defaultValues)
    : slot (makeEmptyValues (defaultValues.size())), lastSent (defaultValues)
{
}

bool ScriptBroadcaster::AudioThreadValues::publish (const juce::var& arguments, bool deliverUnchanged) KOBU_NONBLOCKING
{
    if (sending.exchange (true, std::memory_order_acquire))
        return false;

    // Another thread has written the values since the last send: lastSent may differ from
    // them, so only the taker can tell whether this send changes them.
    const auto writes = otherWrites.load (std::memory_order_acquire);
    const auto lastSentIsCurrent = writes == otherWritesSeen;
    otherWritesSeen = writes;

    auto& buffer = slot.getWriteBuffer();
    bool changed = false;

    for (int i = 0; i < lastSent.size(); ++i)
    {
        auto value = getArgument (arguments, i);
        changed = changed || isChange (value, lastSent.getReference (i));
        lastSent.getReference (i) = value;
        buffer.getReference (i) = std::move (value);
    }

    const auto keep = changed || deliverUnchanged || ! lastSentIsCurrent;

    if (keep)
    {
        slot.publish();

        if ((changed && lastSentIsCurrent) || deliverUnchanged)
            deliveryAsked.store (true, std::memory_order_release);
    }

    sending.store (false, std::memory_order_release);
    return keep;
}

bool ScriptBroadcaster::AudioThreadValues::takeInto (juce::Array<juce::var>& lastValues, bool mayAllocate)
{
    // Asked before taking: a send between the two is taken here and asks again, which at worst
    // delivers the same values once more.
    auto deliver = deliveryAsked.exchange (false, std::memory_order_acq_rel);
    auto* newest = slot.take();

    if (newest == nullptr)
        return deliver;

    if (mayAllocate && lastValues.size() < newest->size())
        lastValues.resize (newest->size());

    for (int i = 0; i < juce::jmin (lastValues.size(), newest->size()); ++i)
    {
        auto& value = newest->getReference (i);
        deliver = deliver || isChange (value, lastValues.getReference (i));
        lastValues.getReference (i) = std::move (value);
    }

    return deliver;
}

} // namespace kobu::ScriptingObjects
