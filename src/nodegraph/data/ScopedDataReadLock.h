#pragma once

#include "complexdata/ExternalData.h"

namespace vantra::data
{

/** One try at the read side of a data block's lock, held for the scope when it succeeds.

    A block without an object may always read; a thread that holds the write side reads
    without counting. Never waits: for the audio thread.
*/
class ScopedDataReadLock
{
public:
    /** The lock of a data object (none for null). Nodes whose data changes while they run keep
        the object in an atomic of their own and pass it here, so that finding the lock reads
        nothing that the holder writes.
    */
    explicit ScopedDataReadLock (kobu::ComplexDataUIBase* object) noexcept
        : lock (object != nullptr ? &object->getDataLock() : nullptr),
          state (lock != nullptr ? lock->tryEnterRead() : kobu::ReadWriteSpinLock::ReadState::passedDisabled)
    {}

    ~ScopedDataReadLock() noexcept
    {
        if (state == kobu::ReadWriteSpinLock::ReadState::counted)
            lock->exitRead();
    }

    bool isLocked() const noexcept      { return state != kobu::ReadWriteSpinLock::ReadState::failed; }

private:
    kobu::ReadWriteSpinLock* lock;
    const kobu::ReadWriteSpinLock::ReadState state;

    JUCE_DECLARE_NON_COPYABLE (ScopedDataReadLock)
};

} // namespace vantra::data
