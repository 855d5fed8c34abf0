/*
 * Adds to and counts the outgoing events, both under the same lock.
 */
#include "frontend/controller/AudioCallbackMidi.h"

namespace kobu
{

void AudioCallbackMidi::addOutgoingMidiEvent (const KobuEvent& e) noexcept
{
    ReadWriteSpinLock::ScopedWriteLock sl (outgoingMidiLock);
    outgoingMidi.addEvent (e);
}

int AudioCallbackMidi::getNumOutgoingMidiEvents() noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (outgoingMidiLock);
    // A snapshot that may be outdated on return.
    return outgoingMidi.getNumUsed();
}

} // namespace kobu
