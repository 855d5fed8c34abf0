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
    : slot ({ makeEmptyValues (defaultValues.size()), 0 }), lastSent (defaultValues)
{
    for (auto& q : queued)
        q = makeEmptyValues (defaultValues.size());
}

bool ScriptBroadcaster::AudioThreadValues::publishQueued (const juce::var& arguments) KOBU_NONBLOCKING
{
    const auto tail = queueTail.load (std::memory_order_relaxed);
    const auto full = tail - queueHead.load (std::memory_order_acquire) >= (juce::uint32) queueCapacity;

    // Merged values wait already: this message is newer than they are, so it joins them.
    if (full || slot.hasNewValue())
        return publish (arguments, true);

    if (sending.exchange (true, std::memory_order_acquire))
        return false;

    const auto index = (size_t) (tail % (juce::uint32) queueCapacity);
    auto& message = queued[index];

    for (int i = 0; i < juce::jmin (message.size(), lastSent.size()); ++i)
    {
        auto value = getArgument (arguments, i);
        lastSent.getReference (i) = value;
        message.getReference (i) = std::move (value);
    }

    // lastSent now holds what the last values will be once the message is taken.
    otherWritesSeen = otherWrites.load (std::memory_order_acquire);
    writesWhenQueued[index] = otherWritesSeen;
    numbersOfQueued[index] = ++lastMessageNumber;
    queueTail.store (tail + 1, std::memory_order_release);
    sending.store (false, std::memory_order_release);
    return true;
}

juce::Array<juce::Array<juce::var>> ScriptBroadcaster::AudioThreadValues::takeQueued (bool& lastIsCurrent,
                                                                                     juce::Array<juce::uint64>& messageNumbers)
{
    juce::Array<juce::Array<juce::var>> messages;
    auto head = queueHead.load (std::memory_order_relaxed);
    const auto tail = queueTail.load (std::memory_order_acquire);

    lastIsCurrent = head != tail
                     && writesWhenQueued[(size_t) ((tail - 1) % (juce::uint32) queueCapacity)] == otherWrites.load (std::memory_order_acquire);

    for (; head != tail; ++head)
    {
        // Moved out, so that the element goes back to the audio thread holding nothing.
        auto& message = queued[(size_t) (head % (juce::uint32) queueCapacity)];
        messageNumbers.add (numbersOfQueued[(size_t) (head % (juce::uint32) queueCapacity)]);
        juce::Array<juce::var> values;
        values.ensureStorageAllocated (message.size());

        for (auto& v : message)
            values.add (std::move (v));

        messages.add (std::move (values));
    }

    queueHead.store (head, std::memory_order_release);
    return messages;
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
        buffer.values.getReference (i) = std::move (value);
    }

    const auto keep = changed || deliverUnchanged || ! lastSentIsCurrent;

    if (keep)
    {
        // Values that wait untaken are replaced by these: their request for a delivery passes
        // on to them. Whether they are still untaken is decided at the exchange itself: values
        // that the taker takes a moment before have had their delivery, and these then carry
        // only their own request (else the same values could be delivered twice).
        const auto asks = (changed && lastSentIsCurrent) || deliverUnchanged;
        const auto inheritable = lastPublishedAskedDelivery;
        bool asked = asks;

        buffer.number = ++lastMessageNumber;
        slot.publishReplacing ([asks, inheritable, &asked] (NumberedValues& b, bool replacesUntaken)
        {
            asked = asks || (inheritable && replacesUntaken);
            b.deliveryAsked = asked;
        });

        lastPublishedAskedDelivery = asked;
    }

    sending.store (false, std::memory_order_release);
    return keep;
}

bool ScriptBroadcaster::AudioThreadValues::takeInto (juce::Array<juce::var>& lastValues, bool mayAllocate)
{
    bool took = false;
    juce::uint64 number = 0;
    return takeInto (lastValues, mayAllocate, took, number);
}

bool ScriptBroadcaster::AudioThreadValues::takeInto (juce::Array<juce::var>& lastValues, bool mayAllocate,
                                                     bool& took, juce::uint64& messageNumber)
{
    // The request for a delivery comes with the values it belongs to, so that each message
    // that the slot holds is delivered once.
    auto* newest = slot.take();
    took = newest != nullptr;

    if (newest == nullptr)
        return false;

    messageNumber = newest->number;
    auto deliver = newest->deliveryAsked;
    newest->deliveryAsked = false;
    auto& values = newest->values;

    if (mayAllocate && lastValues.size() < values.size())
        lastValues.resize (values.size());

    for (int i = 0; i < juce::jmin (lastValues.size(), values.size()); ++i)
    {
        auto& value = values.getReference (i);
        deliver = deliver || isChange (value, lastValues.getReference (i));
        lastValues.getReference (i) = std::move (value);
    }

    return deliver;
}

} // namespace kobu::ScriptingObjects
