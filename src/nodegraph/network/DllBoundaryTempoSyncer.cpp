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

    listener->tempoChanged (getBpm());
    listener->onTransportChange (isPlaying(), getLastPpqPosition());
    return registered;
}

void DllBoundaryTempoSyncer::removeTempoListener (kobu::TempoListener* listener)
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

    kobu::ReadWriteSpinLock::ScopedReadLock sl (lock);

    for (int i = 0; i < numListeners; ++i)
        if (auto* l = listeners[(size_t) i].get())
            l->tempoChanged (newTempo);
}

void DllBoundaryTempoSyncer::onTransportChange (bool isPlaying, double ppqPosition)
{
    if (isPlaying == this->isPlaying() && ppqPosition == getLastPpqPosition())
        return;

    playing.store (isPlaying, std::memory_order_relaxed);
    position.store (ppqPosition, std::memory_order_relaxed);

    kobu::ReadWriteSpinLock::ScopedReadLock sl (lock);

    for (int i = 0; i < numListeners; ++i)
        if (auto* l = listeners[(size_t) i].get())
            l->onTransportChange (isPlaying, ppqPosition);
}

void DllBoundaryTempoSyncer::onResync (double ppqPosition)
{
    position.store (ppqPosition, std::memory_order_relaxed);

    kobu::ReadWriteSpinLock::ScopedReadLock sl (lock);

    for (int i = 0; i < numListeners; ++i)
        if (auto* l = listeners[(size_t) i].get())
            l->onResync (ppqPosition);
}

} // namespace brel::Types
