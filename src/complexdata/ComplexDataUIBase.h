#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "update/ReadWriteSpinLock.h"
#include "update/RealtimeContext.h"
#include "update/PooledUIUpdater.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>

namespace juce
{
class LookAndFeel;
}

namespace kobu
{

//==============================================================================
/** Tells the displays and editors of a complex-data object about its changes.

    An event is sent synchronously (the listeners are called at once on the sending thread,
    under the updater lock) or collected for the next tick of the pooled UI updater that the
    object is attached to. Collected events do not queue: the heaviest pending one wins
    (ContentReplaced over ContentChange over DisplayIndex) and, among equally heavy ones, the
    last value. A collected send and setDisplayIndex() take no lock and never allocate, so the
    audio thread uses them; events collected before an updater or a listener exists stay pending
    until both do.

    Every delivery of a content event is followed, for each listener, by a DisplayIndex event
    with the last display position, so editors redraw their position marker too.

    A delivery takes the pending event before the listeners run: what they, or other threads,
    send while it runs stays pending for the next delivery (a collected one in the same tick).

    At most maxListeners listeners are told; a further one is kept in a spare entry that is
    never notified.
*/
class ComplexDataUIUpdaterBase : private PooledUIUpdater::Broadcaster,
                                 private PooledUIUpdater::Listener
{
public:
    /** What happened to the data, ordered by weight. */
    enum class EventType : int
    {
        Idle = 0,          ///< nothing pending
        DisplayIndex,      ///< the displayed position moved (the value is the position, a double)
        ContentChange,     ///< values changed (the value is the changed index, or -1 for several)
        ContentReplaced,   ///< the data was replaced or resized; listeners re-read everything
        ContentRedirected = ContentReplaced   ///< the same event under its other name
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

    static constexpr int maxListeners = 127;

    ComplexDataUIUpdaterBase();
    ~ComplexDataUIUpdaterBase() override;

    /** Drops dead listeners, then appends the listener unless it is registered already. */
    void addEventListener (EventListener* listener);

    /** Removes every entry of the listener; with null, every entry whose listener is gone. */
    void removeEventListener (EventListener* listener);

    /** The number of registered entries (dead ones included until they are pruned). */
    int getNumEventListeners() const;

    /** Sends an event.

        dontSendNotification does nothing. sendNotificationSync calls the listeners at once and
        clears whatever was pending; without the force flag it sends only when nothing heavier
        is pending and the value differs from the pending one. sendNotification and
        sendNotificationAsync collect the event for the next pooled tick (lock-free; only
        numbers and void travel this way, any other value arrives as void).
    */
    void sendEvent (EventType type, const juce::var& value, juce::NotificationType n, bool forceUpdate = true);

    /** Announces a display position for the next pooled tick, unless a heavier event is
        pending. No lock, no allocation: the audio thread calls it.
    */
    void setDisplayIndex (double position) noexcept KOBU_NONBLOCKING;

    /** The position last announced (1 before the first). */
    float getLastDisplayIndex() const noexcept          { return lastDisplayValue.load(); }

    /** The pending event (Idle when nothing waits for the next tick). */
    EventType getPendingEvent() const noexcept          { return typeOf (pending.load()); }

    /** The pooled updater the object is attached to (null before, or once it is gone). */
    PooledUIUpdater* getPooledUpdater() const noexcept  { return getHandler(); }

    /** Names what the object's updates are for ("Process FFT buffer"): a text that lives as
        long as the program (a literal), replaced atomically and only when it differs.
    */
    void setUpdaterLabel (const char* staticText) noexcept
    {
        if (staticText != nullptr && std::strcmp (label.load(), staticText) != 0)
            label.store (staticText);
    }

    /** The label (empty when none is set). */
    juce::String getUpdaterLabel() const                { return juce::String (label.load()); }

protected:
    /** Attaches the updater once; later calls do nothing. */
    void setPooledUpdater (PooledUIUpdater* updater);

    bool hasPooledUpdater() const noexcept              { return getHandler() != nullptr; }

    /** Asks for a call of handlePooledRequest() on the message thread, at the next tick of the
        pooled updater: how a thread that must not wait (the audio thread) hands work over to
        the message thread. No lock, no allocation; requests before the tick make one call. A
        request made before an updater is attached waits for it.
    */
    void requestPooledCall() noexcept KOBU_NONBLOCKING;

    /** The work that requestPooledCall() asked for. Message thread, at the tick, before the
        pending event is delivered (also when nobody listens).
    */
    virtual void handlePooledRequest() {}

private:
    enum class ValueKind : int { Void = 0, Int, Double, Bool };

    void handlePooledMessage (PooledUIUpdater::Broadcaster*) override;
    static juce::uint64 pack (EventType type, const juce::var& value) noexcept;
    static EventType typeOf (juce::uint64 packed) noexcept;
    static juce::var valueOf (juce::uint64 packed);

    void collect (EventType type, const juce::var& value) noexcept;
    bool storeUnlessHeavierWaits (juce::uint64 packed) noexcept;
    juce::uint64 clearPendingEvent() noexcept;
    juce::var getPendingValue() const;
    /** Gives the event to every listener; one that is not the position itself is followed by
        the last position, so that a listener meets each position once.
    */
    void deliverNow (EventType type, const juce::var& value);
    void removeEntry (int index);

    juce::CriticalSection updaterLock;
    std::array<juce::WeakReference<EventListener>, (size_t) maxListeners + 1> listeners;
    int numListeners = 0;

    std::atomic<float> lastDisplayValue { 1.0f };
    /** The pending event and its value in one word (see pack()), so that they always match. */
    std::atomic<juce::uint64> pending { 0 };
    std::atomic<bool> updaterAttached { false };
    std::atomic<bool> callRequested { false };
    std::atomic<const char*> label { "" };

    JUCE_DECLARE_NON_COPYABLE (ComplexDataUIUpdaterBase)
};

//==============================================================================
/** The base of the reference-counted data objects that modules own and that editors, node
    networks and scripts share: tables, slider packs, audio files, filter curves and display
    buffers.

    Each object guards its data with its own read/write spin lock (getDataLock()), carries the
    undo manager that its owner gives it, is attached once to the pooled UI updater that
    refreshes its displays, and stores its content as a text (toBase64String()).
*/
class ComplexDataUIBase : public juce::ReferenceCountedObject,
                          public ComplexDataUIUpdaterBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ComplexDataUIBase>;

    ComplexDataUIBase() = default;
    ~ComplexDataUIBase() override;

    /** Attaches the object to the updater under its lock; only the first call takes effect. */
    virtual void setGlobalUIUpdater (PooledUIUpdater* updater);

    /** Restores the content from its text form. Returns false (and keeps the content) when the
        text cannot be read.
    */
    virtual bool fromBase64String (const juce::String& text) = 0;

    /** The content as text. */
    virtual juce::String toBase64String() const = 0;

    void setUndoManager (juce::UndoManager* newUndoManager) noexcept { undoManager = newUndoManager; }
    juce::UndoManager* getUndoManager() const noexcept               { return undoManager; }

    /** The lock of the object's data: the audio thread reads under it, editors write. */
    ReadWriteSpinLock& getDataLock() const noexcept                  { return dataLock; }

    //==============================================================================
    /** Told when a holder's data object is exchanged. */
    class SourceListener
    {
    public:
        virtual ~SourceListener();

        /** Either pointer may be null. */
        virtual void sourceHasChanged (ComplexDataUIBase* oldSource, ComplexDataUIBase* newSource) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (SourceListener)
    };

    /** The interface of every editor component of complex data (table editor, slider pack,
        audio-file display, filter graph, ring-buffer displays). The components live in the
        interface side; owners hand them their object through this interface.
    */
    class EditorBase
    {
    public:
        virtual ~EditorBase();

        /** Shows the object (null: nothing). The editor keeps only a weak reference and
            follows the object's events while it is shown.
        */
        virtual void setComplexDataUIBase (ComplexDataUIBase* newData) = 0;

        /** Gives the editor a look-and-feel of its owner's (a scripted or style-sheet one):
            the editor draws through it where it implements the editor's drawing methods, and
            with its own defaults otherwise. With shouldOwn the editor takes it over and deletes
            the one it owned before (unless it is the same one); it deletes what it owns when
            it goes. Without shouldOwn the owner keeps it alive while it is set, and the one the
            editor owns stays owned. An editor that is a component uses it as its look-and-feel
            (leaving the old one first). Null goes back to the editor's own drawing. Message
            thread; the interface side, where the components live, defines it.
        */
        virtual void setEditorLookAndFeel (juce::LookAndFeel* newLookAndFeel, bool shouldOwn);

        /** The same as setEditorLookAndFeel(), under its other name. */
        void setSpecialLookAndFeel (juce::LookAndFeel* newLookAndFeel, bool shouldOwn)   { setEditorLookAndFeel (newLookAndFeel, shouldOwn); }

        /** The look-and-feel given with setEditorLookAndFeel(), or null. */
        virtual juce::LookAndFeel* getEditorLookAndFeel() const noexcept    { return currentLookAndFeel; }

        /** The look-and-feel the editor owns (given with shouldOwn), or null. */
        juce::LookAndFeel* getOwnedLookAndFeel() const noexcept            { return ownedLookAndFeel.get(); }

    private:
        /** Deletes a look-and-feel (defined by the interface side, which knows its type). */
        struct LookAndFeelDeleter
        {
            void operator() (juce::LookAndFeel* l) const;
        };

        std::unique_ptr<juce::LookAndFeel, LookAndFeelDeleter> ownedLookAndFeel;
        juce::LookAndFeel* currentLookAndFeel = nullptr;
    };

    /** Held by an owner whose data object can be exchanged at run time; its editors register
        here and hear of every exchange. Takes no lock: the owner serialises the calls.
    */
    class SourceWatcher
    {
    public:
        void addSourceListener (SourceListener* listener);

        /** Removes every entry of the listener (with null: every dead entry). */
        void removeSourceListener (SourceListener* listener);

        /** Tells every live listener about the exchange unless the source stays the same. */
        void setNewSource (ComplexDataUIBase* newSource);

        ComplexDataUIBase* getCurrentSource() const noexcept { return currentSource.get(); }

    private:
        juce::Array<juce::WeakReference<SourceListener>> listeners;
        juce::WeakReference<ComplexDataUIBase> currentSource;
    };

private:
    mutable ReadWriteSpinLock dataLock;
    juce::UndoManager* undoManager = nullptr;
    juce::SpinLock updaterSetLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ComplexDataUIBase)
    JUCE_DECLARE_NON_COPYABLE (ComplexDataUIBase)
};

} // namespace kobu
