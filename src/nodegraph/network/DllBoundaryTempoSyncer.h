#pragma once

#include "update/TempoListener.h"
#include "update/ReadWriteSpinLock.h"
#include "nodegraph/routing/EventDataStorage.h"
#include "nodegraph/routing/PublicModSlot.h"

#include <array>
#include <atomic>
#include <functional>

namespace kobu { class MainController; class MasterClock; }

namespace brel::Types
{

/** The tempo source of one network: registered with the main controller as a tempo listener,
    it passes tempo and transport changes on to the nodes of its network that registered with
    it (the timing nodes, at their first prepare).

    It starts at 120 bpm, stopped, at position 0; tempo, play state and position are atomics,
    so that any thread may read them while the audio thread passes changes on. The list of listeners is fixed (256 weak
    references, no allocation): adding and removing take the write side of its spin lock, the
    forwarding of a change (on the audio thread) the read side, so a node is never called
    while it is being added or removed. The forwarding never waits for the write side: a
    change that meets a listener being added or removed is marked, and the thread that holds
    the list passes it on (the current tempo, play state and position) once it let go. One
    thread at a time passes changes on; a change that meets another thread doing so is left
    to that thread, which passes the latest values on before it stops. A
    listener added is told the current tempo and transport at once, on the adding thread.
*/
class DllBoundaryTempoSyncer : public kobu::TempoListener
{
public:
    /** The most listeners the list keeps (of its 256 slots). */
    static constexpr int maxListeners = 255;

    DllBoundaryTempoSyncer() = default;
    ~DllBoundaryTempoSyncer() override                      { unregisterFromController(); }

    /** Registers the listener once (dead references are pruned first), then tells it the tempo
        and transport. A full list (maxListeners live listeners) refuses a further one: it is
        told the current state once, counted as refused (the network reports it), and false
        comes back.
    */
    bool addTempoListener (kobu::TempoListener* listener);

    /** How many listeners a full list refused so far. */
    int getNumRefusedListeners() const noexcept             { return numRefused; }

    /** Removes the listener (the last entry moves into its place) and prunes dead ones. */
    void removeTempoListener (kobu::TempoListener* listener);

    /** Registers the syncer with the controller's tempo listeners and takes the controller's
        tempo (0 when that is not positive), for a module that hosts a compiled network. A
        second call with another controller leaves the first one; null only leaves.
    */
    void registerWithController (kobu::MainController* mc);

    /** Leaves the controller's tempo listeners (nothing when not registered). */
    void unregisterFromController();

    kobu::MainController* getRegisteredController() const noexcept { return controller; }

    int getNumListeners() const noexcept                    { return numListeners; }
    /** The tempo last passed on (read by displays and by listeners being added). */
    double getBpm() const noexcept                          { return bpm.load (std::memory_order_relaxed); }
    /** The host's play state last passed on (read by displays on the message thread). */
    bool isPlaying() const noexcept                         { return playing.load (std::memory_order_relaxed); }

    /** How far a sample offset lies before the host's musical position, in quarter notes:
        given once by the module that owns the syncer (before any node reads it).
    */
    using PositionFunction = std::function<double (int sampleOffset)>;

    void setPositionFunction (PositionFunction f)           { positionFunction = std::move (f); }

    /** The distance in quarter notes from the sample offset to the host's position (0 without
        a position function).
    */
    double getPositionInQuarters (int sampleOffset) const   { return positionFunction != nullptr ? positionFunction (sampleOffset) : 0.0; }

    bool hasPositionFunction() const noexcept               { return positionFunction != nullptr; }

    /** The position of the last transport change or resync, in quarter notes. */
    double getLastPpqPosition() const noexcept              { return position.load (std::memory_order_relaxed); }

    /** Measures the position on the controller's musical clock (getQuarterNotesFromClock());
        null measures nothing.
    */
    void measurePositionOnClock (kobu::MainController* mc);

    /** The distance in quarter notes from a sample offset back to the clock's position: 0
        while the clock is stopped, else (position - offset) / (rate x seconds per quarter),
        a tempo of 0 counting as 120 bpm.
    */
    static double getQuarterNotesFromClock (const kobu::MasterClock& clock, int sampleOffset) noexcept;

    /** The modulation slot of the network or module that owns this tempo source (null when
        it offers none); "public_mod" nodes bind to it at their first prepare.
    */
    vantra::routing::PublicModSlot* getPublicModSlot() const noexcept       { return publicModSlot; }
    void setPublicModSlot (vantra::routing::PublicModSlot* slot) noexcept   { publicModSlot = slot; }

    /** The event table of the instance's global routing manager (null while there is none);
        the event data nodes bind to it when they are prepared.
    */
    vantra::routing::EventDataStorage* getEventDataStorage() const noexcept  { return eventData; }
    void setEventDataStorage (vantra::routing::EventDataStorage* storage) noexcept { eventData = storage; }

    //==============================================================================
    void tempoChanged (double newTempo) override;
    void onTransportChange (bool isPlaying, double ppqPosition) override;
    void onResync (double ppqPosition) override;

private:
    friend struct TempoSyncerTestAccess;

    enum PendingChange { tempoPending = 1, transportPending = 2, resyncPending = 4 };

    void prune() noexcept;
    void forward (int change) noexcept;
    void deliverPendingChanges();
    void deliverMarkedChanges() noexcept;
    void deliver (int changes) noexcept;

    kobu::ReadWriteSpinLock lock;
    std::array<juce::WeakReference<kobu::TempoListener>, (size_t) maxListeners + 1> listeners;
    int numListeners = 0;
    int numRefused = 0;
    std::atomic<int> pendingChanges { 0 };
    std::atomic<bool> delivering { false };

    // Written by the thread that passes a change on (the audio thread), read by any.
    std::atomic<double> bpm { 120.0 };
    std::atomic<bool> playing { false };
    std::atomic<double> position { 0.0 };
    vantra::routing::PublicModSlot* publicModSlot = nullptr;
    vantra::routing::EventDataStorage* eventData = nullptr;
    kobu::MainController* controller = nullptr;
    PositionFunction positionFunction;

    JUCE_DECLARE_NON_COPYABLE (DllBoundaryTempoSyncer)
};

} // namespace brel::Types
