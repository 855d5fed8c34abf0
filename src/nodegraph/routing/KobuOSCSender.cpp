/*
 * Carries cable values to an OSC socket without making the caller wait for it. sendValue() numbers
 * a value and queues it, or parks it in its target's overflow fields when the queue is full; the
 * sending thread collects both in sendPendingValues(), drops what is older than the last value
 * taken for that target and passes the rest to send(). Sender and targets share one SharedState,
 * whose lock guards the target list and whose alive flag silences targets that outlive the sender.
 */
#include "nodegraph/routing/KobuOSCSender.h"

#include "nodegraph/routing/CableRange.h"

#include <cmath>
#include <vector>

namespace vantra::routing
{

namespace
{
    // Ids start at 1 and are not reused until the 32-bit counter wraps, so a value left in the
    // queue by a deleted target does not reach a newer one.
    std::atomic<uint32_t> lastTargetId { 0 };
}

KobuOSCSender::OSCCableTarget::OSCCableTarget (std::shared_ptr<SharedState> s, const juce::String& a, const ParameterRange& r)
    : address (a),
      pattern (a),
      range (r),
      state (std::move (s)),
      id (lastTargetId.fetch_add (1) + 1)
{
    const juce::ScopedLock sl (state->lock);
    state->targets.add (this);
}

KobuOSCSender::OSCCableTarget::~OSCCableTarget()
{
    // Waits for a running sendPendingValues() to leave its locked part, which works with raw
    // target pointers.
    const juce::ScopedLock sl (state->lock);
    state->targets.removeAllInstancesOf (this);
}

void KobuOSCSender::OSCCableTarget::sendValue (double v)
{
    if (! state->alive.load (std::memory_order_relaxed))
        return;

    // The first value gets 1, which passes the test against lastSentSequence, as that starts at 0.
    const auto sequence = nextSequence.fetch_add (1) + 1;

    if (state->queue.push (QueuedValue { id, sequence, v }))
        return;

    overflowValue.store (v, std::memory_order_relaxed);
    overflowSequence.store (sequence, std::memory_order_relaxed);
    // Stored last and with release, to pair with the acquire in sendPendingValues(): a thread that
    // sees the flag also sees the two stores before it.
    overflowPending.store (true, std::memory_order_release);
}

//==============================================================================
KobuOSCSender::KobuOSCSender (const juce::String& d, const juce::String& url, int port)
    : juce::Thread ("OSC Send: " + d),
      domain (d),
      targetURL (url),
      targetPort (port),
      state (std::make_shared<SharedState>())
{
    // Settled before the thread starts, since send() reads this plain bool there.
    connected = juce::isPositiveAndBelow (port, 65536) && sender.connect (url, port);

    if (connected)
        startThread();
}

KobuOSCSender::~KobuOSCSender()
{
    state->alive.store (false);
    stopThread (10000);

    const juce::ScopedLock sl (sendLock);
    sender.disconnect();
}

std::unique_ptr<KobuOSCSender::OSCCableTarget> KobuOSCSender::createTarget (const juce::String& cableId, const ParameterRange& range)
{
    return std::make_unique<OSCCableTarget> (state, domain + cableId, range);
}

bool KobuOSCSender::send (const juce::OSCMessage& message)
{
    const juce::ScopedLock sl (sendLock);
    return connected && sender.send (message);
}

juce::Result KobuOSCSender::addOSCArgument (juce::OSCMessage& message, const juce::var& value)
{
    if (value.isDouble())
    {
        if (! std::isfinite ((double) value))
            return juce::Result::fail ("OSC values must be finite numbers");

        message.addFloat32 ((float) (double) value);
    }
    else if (value.isInt() || value.isInt64() || value.isBool())
    {
        message.addInt32 ((juce::int32) (int) value);
    }
    else if (value.isString())
    {
        message.addString (value.toString());
    }
    else
    {
        return juce::Result::fail ("illegal var type for OSC data");
    }

    return juce::Result::ok();
}

void KobuOSCSender::sendPendingValues()
{
    std::vector<juce::OSCMessage> messages;

    {
        const juce::ScopedLock sl (state->lock);

        // A value is sent once, and never after a later value of its target.
        auto add = [&messages] (OSCCableTarget& t, uint64_t sequence, double value)
        {
            // If value 4 overflowed and value 5 was then queued and taken first, 4 turns up here
            // late and is dropped.
            if (sequence <= t.lastSentSequence)
                return;

            t.lastSentSequence = sequence;
            messages.emplace_back (t.pattern, (float) CableRange::toRange (t.range, value));
        };

        OSCCableTarget* target = nullptr;
        QueuedValue queued;

        // At most one queue's worth per turn, so that busy senders cannot keep this going.
        for (int i = 0; i < queueSize && state->queue.pop (queued); ++i)
        {
            if (target == nullptr || target->id != queued.targetId)
            {
                target = nullptr;

                for (auto* t : state->targets)
                    if (t->id == queued.targetId)
                        target = t;
            }

            if (target != nullptr)      // none: the target went after it queued the value
                add (*target, queued.sequence, queued.value);
        }

        // Taken after the queue: an overflow value numbered 4 would otherwise make the queued 1 to
        // 3 count as outdated.
        for (auto* t : state->targets)
            if (t->overflowPending.exchange (false, std::memory_order_acquire))
                add (*t, t->overflowSequence.load (std::memory_order_relaxed), t->overflowValue.load (std::memory_order_relaxed));
    }

    // Sent outside the state lock, so that a slow socket does not hold up the making or deleting
    // of targets.
    for (const auto& m : messages)
        send (m);
}

void KobuOSCSender::run()
{
    while (! threadShouldExit())
    {
        sendPendingValues();
        wait (2);
    }
}

} // namespace vantra::routing
