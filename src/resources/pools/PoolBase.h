#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include "frontend/controller/ControlledObject.h"
#include "update/threading/RecursivePriorityMutex.h"
#include "resources/pools/PoolReference.h"
#include "resources/pools/SharedFileReference.h"

#include <atomic>
#include <memory>

namespace kobu
{

class FileHandlerBase;

/**
    The base of every resource pool: a set of loaded resources of one kind, the data provider
    that reads and writes the pool's resource file, and the change notification of the pool.

    Changes are announced to listeners. Added, Removed and Changed go out asynchronously on the
    message thread; several messages before one delivery coalesce into the last one. Reloaded
    is delivered at once on the sending thread. A ScopedNotificationHold swallows the
    asynchronous messages of a bulk operation and sends one message of its own kind at its end.
*/
class PoolBase : public ControlledObject
{
public:
    /** The kinds of change. */
    enum EventType
    {
        Added = 0,
        Removed,
        Changed,
        Reloaded,
        numEventTypes
    };

    //==============================================================================
    /** Told about changes of a pool. The base versions do nothing. */
    class Listener
    {
    public:
        virtual ~Listener();

        virtual void poolEntryAdded() {}
        virtual void poolEntryRemoved() {}
        virtual void poolEntryChanged (PoolHelpers::Reference) {}
        virtual void poolEntryReloaded (PoolHelpers::Reference) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    //==============================================================================
    /**
        The pool resource file of a pool: reads the index of such a file, keeps the stream, and
        hands out one entry's bytes on demand; and writes the loaded entries of the pool into
        a new file.

        The file is the index length (signed 64-bit, little-endian), the index (one zstd frame
        of the "PoolData" tree: one "Item" per entry with the entry's properties, "ID",
        "HashCode", "ChunkStart" and "ChunkEnd"), and then the entries' bytes back to back.

        The file may come from anywhere: every length and offset in it is checked before it is
        used, so a damaged file fails with a clear message or yields no entry, never more.
    */
    class DataProvider
    {
    public:
        /** Turns the entries of each data type into bytes and back. Holds no state. */
        class Compressor
        {
        public:
            virtual ~Compressor() = default;

            /** Writes the stored form of an entry. The file is the one the entry was loaded
                from (empty for embedded data); only images look at it.
            */
            virtual void write (juce::OutputStream& output, const juce::ValueTree& data, const juce::File& source) const;
            virtual void write (juce::OutputStream& output, const juce::Image& data, const juce::File& source) const;
            virtual void write (juce::OutputStream& output, const juce::AudioSampleBuffer& data, const juce::File& source) const;
            virtual void write (juce::OutputStream& output, const SharedFileReference<juce::MidiFile>& data, const juce::File& source) const;
            virtual void write (juce::OutputStream& output, const SharedFileReference<juce::String>& data, const juce::File& source) const;

            /** Decodes the stored form into the target; takes ownership of the stream. A stream
                that does not decode leaves the target as it was.
            */
            virtual void create (juce::MemoryInputStream* input, juce::ValueTree* data) const;
            virtual void create (juce::MemoryInputStream* input, juce::Image* data) const;
            virtual void create (juce::MemoryInputStream* input, juce::AudioSampleBuffer* data) const;
            virtual void create (juce::MemoryInputStream* input, SharedFileReference<juce::MidiFile>* data) const;
            virtual void create (juce::MemoryInputStream* input, SharedFileReference<juce::String>* data) const;
        };

        explicit DataProvider (PoolBase* owner);
        virtual ~DataProvider();

        /** Reads the index of a pool resource file and keeps the stream (owned from now on)
            for the entries. Clears the pool and forgets any earlier index first.
        */
        virtual juce::Result restorePool (juce::InputStream* input);

        /** A stream over a private copy of the bytes of the entry with this "ID"; null when
            there is none, and after writePool() (whose index does not describe the kept
            stream). Calls must not overlap.
        */
        virtual juce::MemoryInputStream* createInputStream (const juce::String& referenceString);

        /** Writes the loaded entries of the pool as a pool resource file into the output
            (owned from now on, deleted when done). Fails with "Aborted" when the calling thread
            is asked to stop. The progress, when given, receives i / n before entry i.
        */
        virtual juce::Result writePool (juce::OutputStream* output, double* progress = nullptr);

        /** One reference per item of the index, in order: the item's "ID", mode EmbeddedItem. */
        juce::Array<PoolHelpers::Reference> getListOfEmbeddedReferences() const;

        /** True when an item of the index has this hash. */
        bool containsHashCode (juce::int64 hash) const      { return hashCodes.contains (hash); }

        const juce::ValueTree& getIndexTree() const noexcept { return indexTree; }
        juce::int64 getDataOffset() const noexcept          { return dataOffset; }
        const juce::Array<juce::int64>& getHashCodes() const noexcept { return hashCodes; }
        Compressor* getCompressor() const noexcept          { return compressor.get(); }
        PoolBase* getPool() const noexcept                  { return pool; }

    private:
        juce::ValueTree indexTree;
        juce::int64 dataOffset = -1;
        PoolBase* pool = nullptr;
        std::unique_ptr<juce::InputStream> input;
        juce::Array<juce::int64> hashCodes;
        std::unique_ptr<Compressor> compressor;
        bool indexDescribesInput = false;

        JUCE_DECLARE_NON_COPYABLE (DataProvider)
    };

    //==============================================================================
    /** Holds the pool's asynchronous messages while it lives and sends one message of its kind,
        with an empty reference, when it ends. Holds do not nest.
    */
    class ScopedNotificationHold
    {
    public:
        ScopedNotificationHold (PoolBase& p, EventType kind);
        ~ScopedNotificationHold();

    private:
        PoolBase& pool;
        const EventType type;

        JUCE_DECLARE_NON_COPYABLE (ScopedNotificationHold)
    };

    //==============================================================================
    PoolBase (MainController* mc, FileHandlerBase* handler);
    ~PoolBase() override;

    /** The number of entries in the pool's list, entries that have died included. */
    virtual int getNumLoadedFiles() const = 0;

    /** The reference of the listed entry; an invalid reference when there is none. */
    virtual PoolHelpers::Reference getReference (int index) const = 0;

    /** Removes every entry of the pool. */
    virtual void clearData() = 0;

    /** The properties of the entry with the reference; void when there is none. */
    virtual juce::var getAdditionalData (const PoolHelpers::Reference& r) const = 0;

    /** The texts that pool tables show for an entry: reference, size and use count. */
    virtual juce::StringArray getTextDataForId (int index) const = 0;

    /** Writes the entry of the reference through the data provider's compressor. */
    virtual void writeItemToOutput (juce::OutputStream& output, const PoolHelpers::Reference& r) = 0;

    /** The folder name of the pool's type, as an identifier ("Images/", ...). */
    virtual juce::Identifier getFileTypeName() const = 0;

    //==============================================================================
    void addListener (Listener* l);
    void removeListener (Listener* l);

    /** Announces a change; see the class comment for the delivery of each kind. */
    void sendPoolChangeMessage (EventType type,
                                juce::NotificationType n = juce::sendNotificationAsync,
                                const PoolHelpers::Reference& r = {});

    DataProvider* getDataProvider() const noexcept      { return dataProvider.get(); }
    FileHandlerBase* getFileHandler() const noexcept    { return parentHandler; }

    /** Whether loading consults the process-wide cache of the data type (the image pool). */
    void setUseSharedCache (bool shouldUse) noexcept    { useSharedCache.store (shouldUse); }
    bool isUsingSharedCache() const noexcept            { return useSharedCache.load(); }

    /** The directory type of the base: one past the last type. Embedded references built by
        the data provider carry it.
    */
    int getBaseDirectoryType() const noexcept           { return baseType; }

    bool areNotificationsHeld() const noexcept          { return holdNotifications.load(); }

protected:
    /** Stops a pending asynchronous delivery; derived destructors call it before their part
        of the pool is gone.
    */
    void cancelPendingNotifications()                   { notifier.cancelPendingUpdate(); }

    std::atomic<bool> useSharedCache { false };

private:
    struct Notifier : public juce::AsyncUpdater
    {
        explicit Notifier (PoolBase& p) : parent (p) {}
        ~Notifier() override { cancelPendingUpdate(); }

        void handleAsyncUpdate() override { parent.deliverMessage(); }

        PoolBase& parent;
    };

    void deliverMessage();
    void storeMessage (EventType type, const PoolHelpers::Reference& r);

    const int baseType = 13;
    FileHandlerBase* parentHandler = nullptr;
    Notifier notifier { *this };
    std::atomic<bool> holdNotifications { false };

    juce::CriticalSection messageLock;
    EventType lastType = Added;
    PoolHelpers::Reference lastReference;

    RecursivePriorityMutex listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;

    std::unique_ptr<DataProvider> dataProvider;

    JUCE_DECLARE_NON_COPYABLE (PoolBase)
};

} // namespace kobu
