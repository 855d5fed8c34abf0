#include "update/events/KobuEventBuffer.h"

#include <cstring>

namespace kobu
{

bool KobuEventBuffer::addEvent (const KobuEvent& e) noexcept
{
    if (numUsed >= bufferSize)
        return false;

    const auto timestamp = e.getTimestamp();

    // The first slot whose timestamp is later; walking from the back finds it at once for the
    // usual case of events that arrive in order.
    int position = numUsed;

    while (position > 0 && buffer[position - 1].getTimestamp() > timestamp)
        --position;

    if (position < numUsed)
        std::memmove (buffer + position + 1, buffer + position, sizeof (KobuEvent) * (size_t) (numUsed - position));

    buffer[position] = e;
    ++numUsed;
    return true;
}

bool KobuEventBuffer::appendEvent (const KobuEvent& e) noexcept
{
    if (numUsed >= bufferSize)
        return false;

    buffer[numUsed++] = e;
    return true;
}

void KobuEventBuffer::moveEventsBeforeTimestamp (KobuEventBuffer& target, int limit) noexcept
{
    jassert (&target != this);

    int numMoved = 0;

    while (numMoved < numUsed && buffer[numMoved].getTimestamp() < limit)
        target.addEvent (buffer[numMoved++]);

    if (numMoved == 0)
        return;

    const auto numRemaining = numUsed - numMoved;

    if (numRemaining > 0)
        std::memmove (buffer, buffer + numMoved, sizeof (KobuEvent) * (size_t) numRemaining);

    for (int i = numRemaining; i < numUsed; ++i)
        buffer[i] = KobuEvent();

    numUsed = numRemaining;
}

void KobuEventBuffer::sortTimestamps() noexcept
{
    // Insertion sort: stable, in place, and quick for the nearly sorted blocks it gets.
    for (int i = 1; i < numUsed; ++i)
    {
        const auto e = buffer[i];
        const auto timestamp = e.getTimestamp();
        int j = i;

        while (j > 0 && buffer[j - 1].getTimestamp() > timestamp)
        {
            buffer[j] = buffer[j - 1];
            --j;
        }

        buffer[j] = e;
    }
}

void KobuEventBuffer::clear() noexcept
{
    for (int i = 0; i < numUsed; ++i)
        buffer[i] = KobuEvent();

    numUsed = 0;
}

} // namespace kobu
