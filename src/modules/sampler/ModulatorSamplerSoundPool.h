#pragma once

#include "resources/pools/PoolBase.h"
#include "streaming/loader/MavoMonolithInfo.h"
#include "streaming/loader/StreamingSamplerSound.h"
#include "streaming/loader/StreamingSamplerSoundPool.h"
#include "update/SafeChangeBroadcaster.h"

#include <atomic>

namespace kobu
{

class PoolCollection;

/**
    The sound pool of one pool collection (the project's or an expansion's): the place where the
    streaming sounds of its sample maps are registered, so that two samples naming the same file
    play from one streaming sound (one reader, one preload buffer) instead of loading it twice.

    The pool owns no sound. Each entry holds the pool reference a streaming sound was loaded
    from and a weak reference to it; the sampler sounds that play it hold it. When the last of
    them lets go, the entry goes dead and the cleaner (a 300 ms timer on the message thread)
    drops it once a cleanup was requested.

    A sound of a monolith is registered with the monolith's id and its microphone index beside
    the reference: monolith sample names are bare file names, so two monoliths (or two
    microphones of one) may well record equal names for different data. Sharing needs all three
    to match.

    The pool also keeps the monolith metadata its sample maps play from, for reuse by the next
    map of the same monolith.

    The entry and monolith lists are changed by the sample-loading thread while sample maps
    load and by the cleaner on the message thread: both lists are only touched under the
    pool's entry lock, which no audio path takes.
*/
class ModulatorSamplerSoundPool : public StreamingSamplerSoundPool,
                                  public SafeChangeBroadcaster,
                                  public PoolBase
{
public:
    /** What, beside the reference, tells streaming sounds apart. */
    struct SoundKey
    {
        bool inMonolith = false;
        juce::String monolithId;   ///< compared with every "/" read as "_"
        int micIndex = 0;

        bool operator== (const SoundKey& other) const noexcept;
    };

    /** The result of a look-up for a sound to share. */
    struct Lookup
    {
        StreamingSamplerSound::Ptr sound;   ///< a live sound registered under the same key
        bool otherKindFound = false;        ///< a live sound of the reference read from the other kind (file or monolith)
    };

    ModulatorSamplerSoundPool (MainController* mc, FileHandlerBase* handler);
    ~ModulatorSamplerSoundPool() override;

    /** The sound pool of a collection; null when it has none. */
    static ModulatorSamplerSoundPool* getFrom (const PoolCollection* collection);

    //==============================================================================
    void increaseNumOpenFileHandles() noexcept override;
    void decreaseNumOpenFileHandles() noexcept override;

    //==============================================================================
    /** Looks for a sound to share: the first entry of the reference's hash registered under an
        equal key. Nothing is found while duplicates are not allowed, nor for a reference that
        names no file (mode Invalid).
    */
    Lookup findSharedSound (const PoolHelpers::Reference& r, const SoundKey& key) const;

    /** Removes the first entry of the reference's hash whose sound is read from a monolith
        (or, with false, from a single file).
    */
    void removeEntry (const PoolHelpers::Reference& r, bool monolithEntry);

    /** Registers a streaming sound under the reference and key. */
    void addEntry (const PoolHelpers::Reference& r, const SoundKey& key, StreamingSamplerSound* sound);

    /** The lock of the entry and monolith lists. Whoever may drop the last reference to a
        registered streaming sound does it under this lock, so that no look-up or clean-up
        reads its weak reference while it dies.
    */
    juce::CriticalSection& getEntryLock() noexcept          { return entryLock; }

    /** Asks the cleaner to drop dead entries at its next tick. Any thread. */
    void requestCleanup()                                   { cleaner.request(); }

    /** Drops the entries whose sounds are gone (the cleaner's work) and sends a change message. */
    void removeDeadEntries();

    /** Whether new sampler sounds share the streaming sounds of equal files. A change makes
        every sampler whose sample map comes from this pool's collection (the project's, or
        this expansion's) load its map again, so that its sounds follow the switch; the same
        value again does nothing.
    */
    void setAllowDuplicateSamples (bool shouldAllow) override;
    bool isAllowingDuplicateSamples() const noexcept        { return allowDuplicateSamples.load(); }

    /** The bytes held by the preload and cross-fade buffers of the live sounds; 0 while a
        preset loads.
    */
    juce::int64 getTotalMemoryUsage() const override;

    //==============================================================================
    /** The loaded monolith whose id matches (every "/" read as "_"), or null. */
    MavoMonolithInfo::Ptr getMonolith (const juce::String& id) const;

    void addMonolith (MavoMonolithInfo::Ptr info);
    void removeMonolith (MavoMonolithInfo* info);
    int getNumLoadedMonoliths() const;

    /** Drops the monoliths that nothing but this list holds, then sends a change message. */
    void removeUnreferencedMonoliths();

    //==============================================================================
    int getNumLoadedFiles() const override;
    PoolHelpers::Reference getReference (int index) const override;

    /** Forgets every entry; sounds and monoliths are not touched, no change message. */
    void clearData() override;
    juce::var getAdditionalData (const PoolHelpers::Reference&) const override  { return {}; }
    juce::StringArray getTextDataForId (int index) const override;
    void writeItemToOutput (juce::OutputStream&, const PoolHelpers::Reference&) override {}
    juce::Identifier getFileTypeName() const override;

    /** The identifier of this pool's kind, "Samples". */
    static juce::Identifier getPoolTypeId();

private:
    /** Whether a sample map of that reference has its sounds in this pool. */
    bool isSampleMapOfThisPool (const PoolHelpers::Reference& mapReference);
    void reloadSampleMapsOfThisPool();

    struct SoundPoolEntry
    {
        PoolHelpers::Reference reference;
        SoundKey key;
        juce::WeakReference<StreamingSamplerSound> sound;
    };

    /** Drops dead entries 300 ms after a cleanup was requested, on the message thread. The
        timer is only touched there: a request from another thread (a sound that dies on the
        loading thread) posts a message that starts it.
    */
    struct AsyncCleaner : private juce::Timer,
                          private juce::AsyncUpdater
    {
        explicit AsyncCleaner (ModulatorSamplerSoundPool& p);
        ~AsyncCleaner() override;

        void request();

        void timerCallback() override;
        void handleAsyncUpdate() override;

        ModulatorSamplerSoundPool& pool;
        std::atomic<bool> cleanupPending { false };
    };

    juce::CriticalSection entryLock;
    juce::Array<SoundPoolEntry> entries;
    juce::ReferenceCountedArray<MavoMonolithInfo> loadedMonoliths;
    std::atomic<bool> allowDuplicateSamples { true };
    AsyncCleaner cleaner { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulatorSamplerSoundPool)
    JUCE_DECLARE_NON_COPYABLE (ModulatorSamplerSoundPool)
};

} // namespace kobu
