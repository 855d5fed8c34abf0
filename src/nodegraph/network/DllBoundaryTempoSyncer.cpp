#include "nodegraph/network/DllBoundaryTempoSyncer.h"

#include "frontend/controller/MainController.h"

namespace brel::Types
{

bool DllBoundaryTempoSyncer::addTempoListener (kobu::TempoListener* listener)
{
    if (listener == nullptr)
        return false;

    bool registered = true;

    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (lock);
        prune();

        bool found = false;

        for (int i = 0; i < numListeners; ++i)
            found = found || listeners[(size_t) i].get() == listener;

        if (! found)
        {
            if (numListeners < maxListeners)
            {
                listeners[(size_t) numListeners++] = listener;
            }
            else
            {
                registered = false;
                ++numRefused;
            }
        }
    }

    deliverPendingChanges();

    listener->tempoChanged (getBpm());
    listener->onTransportChange (isPlaying(), getLastPpqPosition());
    return registered;
}

void DllBoundaryTempoSyncer::removeTempoListener (kobu::TempoListener* listener)
{
    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (lock);

        for (int i = 0; i < numListeners; ++i)
        {
            if (listeners[(size_t) i].get() == listener)
            {
                listeners[(size_t) i] = listeners[(size_t) (numListeners - 1)];
                listeners[(size_t) --numListeners] = nullptr;
                break;
            }
        }

        prune();
    }

    deliverPendingChanges();
}

void DllBoundaryTempoSyncer::registerWithController (kobu::MainController* mc)
{
    if (mc == controller)
        return;

    unregisterFromController();

    if (mc == nullptr)
        return;

    controller = mc;
    mc->addTempoListener (this);

    const double tempo = mc->getBpm();
    tempoChanged (tempo > 0.0 ? tempo : 0.0);
}

void DllBoundaryTempoSyncer::measurePositionOnClock (kobu::MainController* mc)
{
    if (mc == nullptr)
    {
        positionFunction = {};
        return;
    }

    positionFunction = [mc] (int sampleOffset) { return getQuarterNotesFromClock (mc->getMasterClock(), sampleOffset); };
}

double DllBoundaryTempoSyncer::getQuarterNotesFromClock (const kobu::MasterClock& clock, int sampleOffset) noexcept
{
    if (clock.state == kobu::MasterClock::Stopped)
        return 0.0;

    const double samplesPerQuarter = clock.sampleRate * kobu::TempoSyncer::getSecondsPerQuarter (clock.bpm);

    if (! (samplesPerQuarter > 0.0))
        return 0.0;

    return (double) (clock.position - (int64_t) sampleOffset) / samplesPerQuarter;
}

void DllBoundaryTempoSyncer::unregisterFromController()
{
    if (auto* mc = std::exchange (controller, nullptr))
        mc->removeTempoListener (this);
}

void DllBoundaryTempoSyncer::prune() noexcept
{
    for (int i = numListeners; --i >= 0;)
    {
        if (listeners[(size_t) i].get() == nullptr)
        {
            listeners[(size_t) i] = listeners[(size_t) (numListeners - 1)];
            listeners[(size_t) --numListeners] = nullptr;
        }
    }
}

void DllBoundaryTempoSyncer::tempoChanged (double newTempo)
{
    if (newTempo == getBpm())
        return;

    bpm.store (newTempo, std::memory_order_relaxed);
    forward (tempoPending);
}

void DllBoundaryTempoSyncer::onTransportChange (bool isPlaying, double ppqPosition)
{
    if (isPlaying == this->isPlaying() && ppqPosition == getLastPpqPosition())
        return;

    playing.store (isPlaying, std::memory_order_relaxed);
    position.store (ppqPosition, std::memory_order_relaxed);
    forward (transportPending);
}

void DllBoundaryTempoSyncer::onResync (double ppqPosition)
{
    position.store (ppqPosition, std::memory_order_relaxed);
    forward (resyncPending);
}

void DllBoundaryTempoSyncer::forward (int change) noexcept
{
    // The change is marked first: whoever passes changes on takes every mark with the
    // current values, so a change is never passed on after a later one. The fence pairs with
    // the one of the thread that lets go of the list: either that thread sees the mark, or
    // the attempt below sees the list let go. While a listener is being added or removed the
    // attempt fails at once, and the thread that holds the list passes the change on.
    pendingChanges.fetch_or (change, std::memory_order_seq_cst);
    std::atomic_thread_fence (std::memory_order_seq_cst);

    kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (lock);

    if (sl.isLocked())
        deliverMarkedChanges();
}

void DllBoundaryTempoSyncer::deliverPendingChanges()
{
    // The list was let go just before: the fence orders that release before this reading of
    // the marks (see forward()).
    std::atomic_thread_fence (std::memory_order_seq_cst);

    if (pendingChanges.load (std::memory_order_seq_cst) == 0)
        return;

    kobu::ReadWriteSpinLock::ScopedReadLock sl (lock);
    deliverMarkedChanges();
}

void DllBoundaryTempoSyncer::deliverMarkedChanges() noexcept
{
    // Readers share the list, so two threads may both hold it here (the audio thread and the
    // one that has just added or removed a listener). Only one of them passes changes on at a
    // time: were both to do it, a listener could be told a newer tempo by one and then an older
    // one by the other, and keep the older one. A thread that finds another one passing
    // changes on leaves its mark to it and returns at once; that one looks at the marks again
    // after it has finished (both orders of the flag and the marks are sequentially
    // consistent, so either the mark is seen or the flag is free).
    for (;;)
    {
        if (delivering.exchange (true, std::memory_order_seq_cst))
            return;

        deliver (pendingChanges.exchange (0, std::memory_order_seq_cst));
        delivering.store (false, std::memory_order_seq_cst);

        if (pendingChanges.load (std::memory_order_seq_cst) == 0)
            return;
    }
}

void DllBoundaryTempoSyncer::deliver (int changes) noexcept
{
    if (changes == 0)
        return;

    const auto tempo = getBpm();
    const auto isNowPlaying = isPlaying();
    const auto ppq = getLastPpqPosition();

    for (int i = 0; i < numListeners; ++i)
    {
        if (auto* l = listeners[(size_t) i].get())
        {
            if ((changes & tempoPending) != 0)
                l->tempoChanged (tempo);

            if ((changes & transportPending) != 0)
                l->onTransportChange (isNowPlaying, ppq);

            if ((changes & resyncPending) != 0)
                l->onResync (ppq);
        }
    }
}

} // namespace brel::Types
