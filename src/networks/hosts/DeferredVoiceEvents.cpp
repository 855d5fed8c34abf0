#include "networks/hosts/DeferredVoiceEvents.h"

namespace brel::Types
{

bool DeferredVoiceEvents::isControllerValue (const kobu::KobuEvent& e) noexcept
{
    return e.isController() || e.isPitchBend() || e.isAftertouch();
}

int DeferredVoiceEvents::getKindIndex (const kobu::KobuEvent& e) noexcept
{
    const auto channel = e.getChannel() - 1;

    if (! juce::isPositiveAndBelow (channel, 16))
        return -1;

    const auto inChannel = e.isPitchBend() ? 256 : (e.isAftertouch() ? 128 : 0) + (e.getNumber() & 127);
    return channel * (128 + 128 + 1) + inChannel;
}

bool DeferredVoiceEvents::isSameController (const kobu::KobuEvent& a, const kobu::KobuEvent& b) noexcept
{
    // A pitch bend's number field is half of its value: one bend per channel.
    return a.getType() == b.getType() && a.getChannel() == b.getChannel()
        && (a.isPitchBend() || a.getNumber() == b.getNumber());
}

bool DeferredVoiceEvents::concernsAVoice (const VoiceEventStack& stack, int eventId) const noexcept
{
    for (int i = 0; i < stack.getNumActiveVoices(); ++i)
        if (stack.getEntry (i).startEvent.getEventId() == eventId)
            return true;

    for (int i = 0; i < numKept; ++i)
        if (kept[(size_t) i].voiceIndex >= 0 && kept[(size_t) i].event.getEventId() == eventId)
            return true;

    return false;
}

void DeferredVoiceEvents::append (const Kept& k) noexcept
{
    jassert (numKept < capacity);
    kept[(size_t) numKept++] = k;

    if (k.voiceIndex >= 0)
        ++numStarts;
    else if (isControllerValue (k.event))
        ++numControllers;
    else if (! isEnd (k.event))
        ++numOthers;
}

void DeferredVoiceEvents::removeAt (int index) noexcept
{
    const auto& k = kept[(size_t) index];

    if (k.voiceIndex >= 0)
        --numStarts;
    else if (isControllerValue (k.event))
        --numControllers;
    else if (! isEnd (k.event))
        --numOthers;

    for (int i = index + 1; i < numKept; ++i)
        kept[(size_t) (i - 1)] = kept[(size_t) i];

    kept[(size_t) --numKept] = {};

    // The network may end a voice while it hears what was kept (its host then forgets the
    // voice's start): the forwarding goes on with the entry that was next.
    if (index < forwardPosition)
        --forwardPosition;
}

bool DeferredVoiceEvents::keep (const VoiceEventStack& stack, const kobu::KobuEvent& e) noexcept
{
    if (isControllerValue (e))
        return keepControllerValue (e);

    if (isEnd (e))
        return keepEnd (stack, e);

    if (e.isNoteOn())
        return false;

    return keepOtherEvent (e, numOthers);
}

bool DeferredVoiceEvents::keepForNetwork (const kobu::KobuEvent& e) noexcept
{
    if (isControllerValue (e))
        return keepControllerValue (e);

    // Without voices the notes and their ends share the room of the other events.
    return keepOtherEvent (e, numKept - numControllers - numStarts);
}

bool DeferredVoiceEvents::keepOtherEvent (const kobu::KobuEvent& e, int numInItsRoom) noexcept
{
    if (numInItsRoom >= maxNumOtherEvents || numKept == capacity)
        return false;

    append ({ e, -1 });
    return true;
}

bool DeferredVoiceEvents::keepEnd (const VoiceEventStack& stack, const kobu::KobuEvent& e) noexcept
{
    if (e.isAllNotesOff())
    {
        if (stack.getNumActiveVoices() == 0 && numStarts == 0)
            return false;

        // It ends every voice: the ends kept before it add nothing.
        for (int i = numKept; --i >= 0;)
            if (kept[(size_t) i].voiceIndex < 0 && isEnd (kept[(size_t) i].event))
                removeAt (i);

        append ({ e, -1 });
        return true;
    }

    if (! concernsAVoice (stack, e.getEventId()))
        return false;

    for (int i = 0; i < numKept; ++i)
    {
        const auto& k = kept[(size_t) i];

        if (k.voiceIndex < 0 && (k.event.isAllNotesOff() || (k.event.isNoteOff() && k.event.getEventId() == e.getEventId())))
        {
            // An end kept before a start of the same note does not end that start.
            bool startedSince = false;

            for (int j = i + 1; j < numKept && ! startedSince; ++j)
                startedSince = kept[(size_t) j].voiceIndex >= 0 && (k.event.isAllNotesOff() || kept[(size_t) j].event.getEventId() == e.getEventId());

            if (! startedSince)
                return true;
        }
    }

    if (numKept == capacity)
        return false;

    append ({ e, -1 });
    return true;
}

bool DeferredVoiceEvents::keepControllerValue (const kobu::KobuEvent& e) noexcept
{
    // The latest value of the controller replaces the one before when no other event came in
    // between; it takes its place in the order at the end.
    if (numKept > 0)
    {
        auto& last = kept[(size_t) numKept - 1];

        // A controller moving on its own (a wheel turned through the change) replaces its
        // value in place.
        if (last.voiceIndex < 0 && isControllerValue (last.event) && isSameController (last.event, e))
        {
            last.event = e;
            return true;
        }
    }

    const auto kind = getKindIndex (e);
    int latest = -1;
    bool otherEventSince = false;

    for (int i = kind >= 0 && ! hasValueOfKind (kind) ? 0 : numKept; --i >= 0 && latest < 0;)
    {
        const auto& k = kept[(size_t) i];

        if (k.voiceIndex < 0 && isControllerValue (k.event))
        {
            if (isSameController (k.event, e))
                latest = i;
        }
        else
        {
            otherEventSince = true;
        }
    }

    if (latest >= 0)
    {
        // An older value stays ahead of what came after it while there is room for it.
        if (! otherEventSince || numControllers - numKinds >= maxNumRepeats || numKept == capacity)
            removeAt (latest);

        append ({ e, -1 });
        return true;
    }

    // A controller without a kept value has its room: every MIDI controller has one; a value
    // beyond them (a channel past 16) is not kept once they are taken.
    if (numKinds >= numControllerKinds || numKept == capacity)
        return false;

    append ({ e, -1 });
    ++numKinds;

    if (kind >= 0)
        keptKinds[kind >> 5] |= 1u << (kind & 31);

    return true;
}

void DeferredVoiceEvents::keepStart (int voiceIndex, const kobu::KobuEvent& noteOn) noexcept
{
    forgetStart (voiceIndex);

    if (numStarts < VoiceEventStack::numEntries && numKept < capacity)
        append ({ noteOn, voiceIndex });
}

bool DeferredVoiceEvents::hasStart (int voiceIndex) const noexcept
{
    for (int i = 0; i < numKept; ++i)
        if (kept[(size_t) i].voiceIndex == voiceIndex)
            return true;

    return false;
}

void DeferredVoiceEvents::forgetStart (int voiceIndex) noexcept
{
    for (int i = numKept; --i >= 0;)
        if (kept[(size_t) i].voiceIndex == voiceIndex)
            removeAt (i);
}

void DeferredVoiceEvents::forward (VoiceEventStack& stack, vantra::OpaqueNode& node, PolyHandler& handler) noexcept
{
    for (forwardPosition = 0; forwardPosition < numKept;)
    {
        const auto k = kept[(size_t) forwardPosition++];

        if (k.voiceIndex >= 0)
            stack.startVoice (node, handler, k.voiceIndex, k.event);
        else
            stack.forwardEvent (node, handler, k.event);
    }

    forwardPosition = -1;
    clear();
}

void DeferredVoiceEvents::forwardToNetwork (vantra::OpaqueNode& node) noexcept
{
    for (forwardPosition = 0; forwardPosition < numKept;)
    {
        auto e = kept[(size_t) forwardPosition++].event;
        node.handleKobuEvent (e);
    }

    forwardPosition = -1;
    clear();
}

void DeferredVoiceEvents::clear() noexcept
{
    for (int i = 0; i < numKept; ++i)
        kept[(size_t) i] = {};

    if (numKinds > 0)
        std::fill (std::begin (keptKinds), std::end (keptKinds), 0u);

    numKept = numStarts = numControllers = numKinds = numOthers = 0;

    // Emptied while forward() runs (the network reset every voice): it has nothing left.
    if (forwardPosition > 0)
        forwardPosition = 0;
}

} // namespace brel::Types
