#pragma once

#include "update/ReadWriteSpinLock.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace vantra
{

/** How the active clones of a clone container share the audio. */
enum class CloneProcessType
{
    Serial = 0,     ///< one after the other, in place on the same block
    Parallel,       ///< each on a buffer that starts silent; the outputs are added to the block
    Copy,           ///< each on a copy of the input; the sum of the outputs replaces the block
    Dynamic         ///< chosen at run time (the clone base holds the choice)
};

} // namespace vantra

namespace vantra::wrap
{

/** What a clone container tells the clone control nodes: how many clones exist and how many
    are active, so that they can send one value per clone.

    Listeners are told the number of active clones when they register and whenever it
    changes; they are held by weak reference.

    Threads: the number is written by the parameter that sets it (any thread) and read as a
    plain integer; the listener list is changed under the write side of the clone lock.
*/
class clone_manager
{
public:
    /** A receiver of the number of active clones (the clone control nodes). */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void numClonesChanged (int newNumClones) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    clone_manager() = default;

    virtual ~clone_manager()
    {
        const ReadWriteSpinLock::ScopedWriteLock sl (cloneLock);
        numClonesListeners.clear();
        masterReference.clear();
    }

    /** Adds the listener once (it must not be null) and tells it the number at once. */
    virtual void addNumClonesListener (Listener* l)
    {
        jassert (l != nullptr);

        if (l == nullptr)
            return;

        {
            const ReadWriteSpinLock::ScopedWriteLock sl (cloneLock);
            bool found = false;

            for (auto& existing : numClonesListeners)
                found = found || existing.get() == l;

            if (! found)
                numClonesListeners.add (l);
        }

        l->numClonesChanged (getNumClones());
    }

    /** Removes the listener, and every entry whose listener is gone. */
    virtual void removeNumClonesListener (Listener* l)
    {
        const ReadWriteSpinLock::ScopedWriteLock sl (cloneLock);

        for (int i = numClonesListeners.size(); --i >= 0;)
        {
            auto* existing = numClonesListeners.getReference (i).get();

            if (existing == nullptr || existing == l)
                numClonesListeners.remove (i);
        }
    }

    /** The number of clones that exist. */
    virtual int getTotalNumClones() const = 0;

    /** The number of active clones (1 before a value is applied). */
    int getNumClones() const noexcept                       { return numClones.load (std::memory_order_relaxed); }

    int getNumListeners() const noexcept                    { return numClonesListeners.size(); }

protected:
    /** Stores the number and tells every listener that still exists, in order; nothing when
        it did not change.
    */
    void setNumActiveClones (int newNumClones)
    {
        if (numClones.exchange (newNumClones) == newNumClones)
            return;

        for (auto& l : numClonesListeners)
            if (auto* listener = l.get())
                listener->numClonesChanged (newNumClones);
    }

    /** Keeps processing away from the clones while buffers are replaced. */
    ReadWriteSpinLock cloneLock;
    std::atomic<int> numClones { 1 };
    juce::Array<juce::WeakReference<Listener>> numClonesListeners;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (clone_manager)
    JUCE_DECLARE_NON_COPYABLE (clone_manager)
};

} // namespace vantra::wrap
