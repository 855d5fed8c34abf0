#pragma once

#include "complexdata/ExternalData.h"

namespace vantra::data
{

/** The read side of a data block's lock unless another thread writes it, held for the scope
    when it succeeds.

    A block without an object may always read; a thread that holds the write side reads
    without counting. Other readers (an editor, a script, a second node on the same data) do not
    make it fail: it waits the moment they take to count themselves in. It never waits for a
    writer, unless asked to (WaitForWriter: it spins until a writer on another thread has
    swapped its data in, which takes a moment; the caller that waits on the audio thread says
    so in a ScopedBlockingByDesign).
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
          state (lock != nullptr ? lock->enterReadUnlessWriting() : kobu::ReadWriteSpinLock::ReadState::passedDisabled)
    {}

    enum WaitForWriter { waitForWriter };

    /** The read side of the object's lock, waited for while a writer holds it. */
    ScopedDataReadLock (kobu::ComplexDataUIBase* object, WaitForWriter) noexcept
        : lock (object != nullptr ? &object->getDataLock() : nullptr),
          state (lock != nullptr ? lock->enterRead() : kobu::ReadWriteSpinLock::ReadState::passedDisabled)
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
