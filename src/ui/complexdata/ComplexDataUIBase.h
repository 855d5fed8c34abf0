#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "frontend/controller/threading/ReadWriteSpinLock.h"
#include "ui/update/PooledUIUpdater.h"

#include <atomic>

namespace kobu
{

//==============================================================================
/** Tells the displays and editors of a complex-data object about its changes.

    Listeners are held by weak reference. A synchronous send calls them at once on the sending
    thread; any other send is coalesced into the next tick of the pooled UI updater that the
    object is attached to (and is dropped while it has none), so the audio thread may send the
    display position without locking or allocating.
*/
class ComplexDataUIUpdaterBase : private PooledUIUpdater::Broadcaster,
                                 private PooledUIUpdater::Listener
{
public:
    /** What happened to the data. */
    enum class EventType : int
    {
        Idle = 0,
        DisplayIndex,       ///< the audio thread's read position moved (the value is the position)
        ContentChange,      ///< the data changed (the value is the changed index, or -1)
        ContentRedirected   ///< the object now shows other data
    };

    /** Follows the events of one or more data objects. */
    class EventListener
    {
    public:
        virtual ~EventListener();

        virtual void onComplexDataEvent (EventType type, juce::var data) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (EventListener)
    };

    ComplexDataUIUpdaterBase();
    ~ComplexDataUIUpdaterBase() override;

    /** Under the updater lock, drops dead listeners and appends the listener unless present. */
    void addEventListener (EventListener* listener);

    /** Removes every reference to the listener (and every dead one). */
    void removeEventListener (EventListener* listener);

    int getNumEventListeners() const;

    /** Sends a content change: at once for sendNotificationSync and sendNotification, at the
        next pooled tick for sendNotificationAsync, not at all for dontSendNotification.
    */
    void sendContentChangeMessage (juce::NotificationType n, int changedIndex);

    /** Sends a redirection (the object shows other data now) at the next pooled tick. */
    void sendContentRedirectMessage();

    /** Stores the display position and sends it at the next pooled tick. Audio-thread safe. */
    void sendDisplayIndexMessage (float newIndex) noexcept;

    float getLastDisplayIndex() const noexcept          { return lastDisplayIndex.load(); }

protected:
    /** Attaches the updater once; later calls do nothing. */
    void setPooledUpdater (PooledUIUpdater* updater);

    bool hasPooledUpdater() const noexcept              { return getHandler() != nullptr; }

private:
    void handlePooledMessage (PooledUIUpdater::Broadcaster*) override;
    void deliver (EventType type, const juce::var& data);

    juce::CriticalSection updaterLock;
    juce::Array<juce::WeakReference<EventListener>> eventListeners;
    std::atomic<float> lastDisplayIndex { 0.0f };
    std::atomic<int> pendingChange { -2 };
    std::atomic<bool> pendingDisplayIndex { false };
    std::atomic<bool> pendingRedirect { false };
    std::atomic<bool> updaterAttached { false };

    JUCE_DECLARE_NON_COPYABLE (ComplexDataUIUpdaterBase)
};

//==============================================================================
/** The base of the reference-counted data objects that modules own and that editors, node
    networks and scripts share: tables, slider packs, audio files, filter curves and display
    buffers.

    Each object guards its data with its own read/write spin lock (getDataLock()), carries the
    undo manager that its owner gives it, and is attached once to the pooled UI updater that
    refreshes its displays.
*/
class ComplexDataUIBase : public juce::ReferenceCountedObject,
                          public ComplexDataUIUpdaterBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ComplexDataUIBase>;

    ComplexDataUIBase() = default;
    ~ComplexDataUIBase() override;

    /** Attaches the object to the updater under its lock; only the first call takes effect. */
    void setGlobalUIUpdater (PooledUIUpdater* updater);

    void setUndoManager (juce::UndoManager* newUndoManager) noexcept { undoManager = newUndoManager; }
    juce::UndoManager* getUndoManager() const noexcept               { return undoManager; }

    /** The lock of the object's data: the audio thread reads under it, editors write. */
    ReadWriteSpinLock& getDataLock() const noexcept                  { return dataLock; }

private:
    mutable ReadWriteSpinLock dataLock;
    juce::UndoManager* undoManager = nullptr;
    juce::SpinLock updaterSetLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ComplexDataUIBase)
    JUCE_DECLARE_NON_COPYABLE (ComplexDataUIBase)
};

} // namespace kobu
