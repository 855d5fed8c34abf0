#pragma once

#include "update/Dispatchable.h"
#include "modules/sampler/ModulatorSamplerSound.h"
#include "resources/pools/SharedPool.h"
#include "streaming/loader/MavoMonolithInfo.h"
#include "streaming/loader/StreamingSamplerSound.h"
#include "update/PooledUIUpdater.h"
#include "update/SafeChangeBroadcaster.h"
#include "update/ValueTreePropertyListeners.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace kobu
{

class ModulatorSampler;
class ModulatorSamplerSoundPool;

/**
    The live sample map of one sampler: the "samplemap" tree it plays, kept in step with the
    sampler's sounds.

    Each "sample" child of the tree is one sound of the sampler, in the same order: sound i is
    the sound of child i. Adding a "sample" child creates its sound (with the sampler's voices
    killed), removing one removes it, and a changed property reaches the sound: the light ones
    at once on the editing thread, the nine that rebuild streaming buffers (ranges, loop, release
    start, state) later, in one job with the voices killed. A "Layers" child holds group layers
    and is never a sample.

    A map comes from a sample-map pool by reference (the sampler's loadSampleMap()), from a
    tree made elsewhere (loadFromTree(): module state, importers, scripts), or is emptied
    (clear()). Every way replaces the tree through installTree(), which removes all sounds
    first; reading then sets up the sampler (group amount, microphone positions, monolith) and
    creates one sound per sample.

    Listeners hear of a new map, of a changed number of samples and of changed properties,
    always on the message thread (except for a clear() with a synchronous notification).

    Threads: loading, reading and clearing run with the sampler's voices killed (the sampler's
    callWithVoicesKilled() arranges that) and hold the write side of the sampler's sound lock.
    Failures while reading are never thrown to the caller: the overlay shows them.
*/
class SampleMap : public SafeChangeListener,
                  public PoolBase::Listener,
                  public juce::ValueTree::Listener
{
public:
    //==============================================================================
    /** Told about the map, always on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener();

        /** A map was loaded, read from a tree or cleared; the reference of its pool entry, or
            an invalid one when it has none.
        */
        virtual void sampleMapChanged (PoolHelpers::Reference newSampleMap) = 0;

        /** A property of a "sample" child changed. */
        virtual void samplePropertyChanged (ModulatorSamplerSound* sound, const juce::Identifier& id, const juce::var& newValue)
        {
            juce::ignoreUnused (sound, id, newValue);
        }

        /** Sounds were added or removed. */
        virtual void sampleAmountChanged() {}

        /** Never sent by the map; listeners of scripts treat it as a change to no map. */
        virtual void sampleMapCleared() {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    //==============================================================================
    /** Collects what happened to the map and tells the listeners on the message thread.

        Light-weight news (a new map, a changed number of samples, properties the sound has
        applied already) goes out in one job on the message thread; a burst of changes gives
        one job, with one record per sound that keeps the latest value per property.

        Heavyweight property changes (sample range, loop, release start, state) are queued
        with the latest value per sound and property; a 30 ms poll on the message thread hands
        them in one job to the sampler's callWithVoicesKilled(), which applies them to the
        sounds with the voices killed and then tells the listeners on the message thread.
    */
    class Notifier : public Dispatchable
    {
    public:
        explicit Notifier (SampleMap& parent);
        ~Notifier() override;

        /** Queues a light-weight change of the sound at the index. Any thread. */
        void addPropertyChange (int soundIndex, const juce::Identifier& id, const juce::var& newValue);

        /** Queues a heavyweight change; it is applied with the voices killed. Any thread. */
        void addHeavyweightPropertyChange (ModulatorSamplerSound* sound, const juce::Identifier& id, const juce::var& newValue);

        /** Remembers that a new map is in place (and with it a new number of samples) and
            queues the delivery.
        */
        void sendMapChangeMessage (juce::NotificationType type);

        /** Remembers that the number of samples changed and queues the delivery. */
        void sendSampleAmountChangeMessage();

        /** Queues the light-weight delivery on the message thread. */
        void triggerLightWeightUpdate();

        /** Delivers one batch of light-weight news: the map change, else the changed number,
            else every queued property record.
        */
        void handleLightWeightPropertyChanges();

        /** Hands the queued heavyweight changes to the sampler (the poll's handler). */
        void handleHeavyweightPropertyChanges();

        /** True while a timer tick, a job or a record waits. */
        bool hasPendingChanges() const;

        /** Stops (or restarts) the 30 ms poll of the heavyweight changes; changes queued
            meanwhile are handed on at the first poll after the resume. Message thread.
        */
        void suspendStateChanged (bool shouldBeSuspended)      { collector.suspendUpdates (shouldBeSuspended); }
        bool isSuspended() const noexcept                       { return collector.areUpdatesSuspended(); }

    private:
        struct PropertyChange
        {
            int soundIndex = -1;
            juce::NamedValueSet properties;
        };

        struct AsyncPropertyChange
        {
            AsyncPropertyChange() = default;
            AsyncPropertyChange (ModulatorSamplerSound* sound, const juce::Identifier& id, const juce::var& value);

            /** Adds the sound, or replaces its value when it is there already. */
            void addChange (ModulatorSamplerSound* sound, const juce::var& value);

            juce::ReferenceCountedArray<ModulatorSamplerSound> sounds;
            juce::Array<juce::var> values;
            juce::Identifier id;
        };

        struct Collector : public LockfreeAsyncUpdater
        {
            explicit Collector (Notifier& n) : notifier (n) {}
            void handleAsyncUpdate() override           { notifier.handleHeavyweightPropertyChanges(); }

            Notifier& notifier;
        };

        void handleHeavyweightPropertyChangesIdle (const juce::Array<AsyncPropertyChange>& changes);
        void queueLightWeightUpdateIfIdle();

        SampleMap& parent;
        Collector collector { *this };

        juce::CriticalSection pendingLock;
        juce::OwnedArray<PropertyChange> pendingChanges;

        juce::CriticalSection asyncLock;
        juce::Array<AsyncPropertyChange> asyncPendingChanges;

        PoolHelpers::Reference pendingMapReference;
        bool lightWeightUpdatePending = false;
        bool mapWasChanged = false;
        bool sampleAmountWasChanged = false;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Notifier)
        JUCE_DECLARE_NON_COPYABLE (Notifier)
    };

    //==============================================================================
    explicit SampleMap (ModulatorSampler* owner);
    ~SampleMap() override;

    //==============================================================================
    // Loading (with the sampler's voices killed)

    /** Loads a tree that has no pool entry; the tree becomes the map's live tree. */
    void loadFromTree (const juce::ValueTree& tree);

    /** Empties the map: no sounds, a tree with "CrossfadeGamma" = 1 and nothing else. */
    void clear (juce::NotificationType n);

    /** Loads the map of a pool entry (a deep copy of its tree) and listens to its pool. The
        sampler's loadSampleMap() calls it.

        The pool is the project's, or the expansion's that an "{EXP::Name}" reference names.
        Where the product's expansions are whole instruments, the current expansion's pool
        stands in for the project's, and a "{PROJECT_FOLDER}" map (the form the expansion's
        own presets hold) is one of the expansion's maps.
    */
    void loadFromPool (const PoolHelpers::Reference& reference);

    /** Installs the tree and reads it: sets up the sampler and creates one sound per sample. */
    void readFromTree (const juce::ValueTree& tree);

    /** Makes the tree the map's tree, after removing every sound of the sampler. */
    void installTree (const juce::ValueTree& tree);

    /** Creates the sound of a "sample" child and adds it to the sampler. Throws the text
        "Can't find monolith" for a monolith map without its monolith.
    */
    void addSoundFromTree (const juce::ValueTree& sampleTree);

    /** Removes the sound of the child (the same tree object) from the sampler. */
    void removeSound (const juce::ValueTree& sampleTree);

    //==============================================================================
    // Listeners

    void addListener (Listener* l);
    void removeListener (Listener* l);

    /** Calls the function for every live listener, under the listener lock. */
    void forEachListener (const std::function<void (Listener&)>& f);

    //==============================================================================
    // Access

    juce::ValueTree getValueTree() const                        { return data; }
    ModulatorSampler* getSampler() const noexcept               { return sampler; }
    int getSaveMode() const                                     { return mode.get(); }
    bool isMonolith() const                                     { return mode.get() == 2; }

    /** The reference of the pool entry the map was loaded from; invalid when it has none. */
    PoolHelpers::Reference getReference() const                 { return sampleMapData.getRef(); }
    bool hasPoolEntry() const                                   { return sampleMapData.getEntry() != nullptr; }

    MavoMonolithInfo* getMonolith() const noexcept              { return currentMonolith.get(); }
    StreamingSamplerSound::ReleaseStartOptions::Ptr getReleaseStartOptions() const { return releaseStartOptions; }
    void setReleaseStartOptions (StreamingSamplerSound::ReleaseStartOptions::Ptr o) { releaseStartOptions = o; }

    /** True when the tree was edited since it was last loaded. */
    bool hasUnsavedChanges() const noexcept                     { return changeWatcher != nullptr && changeWatcher->changed; }

    juce::Identifier getId() const noexcept                     { return sampleMapId; }

    /** The sound pool that serves the map: the one of the pool's file handler (an expansion's)
        while expansions are in use, else the project's.
    */
    ModulatorSamplerSoundPool* getSoundPool() const;

    /** When set, added and removed "sample" children change the sounds at once on the calling
        thread (the caller has killed the voices).
    */
    void setApplyChangesDirectly (bool shouldApply) noexcept    { applyChangesDirectly = shouldApply; }
    bool isApplyingChangesDirectly() const noexcept             { return applyChangesDirectly; }

    /** Whether the group layers come from the map's "Layers" child. */
    bool areLayersFromMap() const noexcept                      { return layersFromMap; }
    void setLayersFromMap (bool fromMap) noexcept               { layersFromMap = fromMap; }

    Notifier& getNotifier() noexcept                            { return notifier; }

    //==============================================================================
    /** Queues the news that the number of samples changed, with a pool change message. */
    void sendSampleAddedMessage();

    /** Queues the news that the number of samples changed. */
    void sendSampleDeletedMessage();

    /** Ends a stretch of delayed sample-amount news and sends one if any was held back. */
    void endDelayedNotifications();

    /** Passes a new "CrossfadeGamma" on to every streaming sound. */
    void crossfadeGammaChanged (const juce::Identifier& id, const juce::var& newValue);

    //==============================================================================
    void changeListenerCallback (SafeChangeBroadcaster*) override {}
    void poolEntryReloaded (PoolHelpers::Reference reference) override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override   {}
    void valueTreeParentChanged (juce::ValueTree&) override                 {}
    void valueTreeRedirected (juce::ValueTree&) override                    {}

private:
    /** Records whether the watched tree was edited. */
    struct ChangeWatcher : private juce::ValueTree::Listener
    {
        explicit ChangeWatcher (juce::ValueTree t) : tree (t)   { tree.addListener (this); }
        ~ChangeWatcher() override                               { tree.removeListener (this); }

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override  { changed = true; }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override              { changed = true; }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override       { changed = true; }

        juce::ValueTree tree;
        bool changed = false;
    };

    /** Step 5 of reading: finds or builds the monolith of a monolith map. */
    void findMonolith (const juce::ValueTree& tree);

    /** Sets the channel count and suffixes from "MicPositions" when it names `expected`
        positions (or any number when expected is -1); false when it names none (or another
        number).
    */
    bool applyMicPositions (const juce::ValueTree& tree, int expected);

    /** Creates the sounds of every child and runs the steps that need them: the group amount,
        the round-robin map, memory and release-start flags. Runs with the voices killed.
    */
    void createSoundsAndFinishReading (const juce::ValueTree& tree);

    /** The sample-map pool the main controller loads maps from now: the current expansion's
        where expansions are whole instruments, else the project's.
    */
    SampleMapPool* getCurrentSampleMapPool() const;

    void resetChangeWatcher()                                   { changeWatcher = std::make_unique<ChangeWatcher> (data); }

    bool layersFromMap = false;
    bool delayNotifications = false;
    bool notificationPending = false;
    bool applyChangesDirectly = false;
    valuetree::PropertyListener crossfadeListener;
    std::unique_ptr<ChangeWatcher> changeWatcher;
    Notifier notifier { *this };
    PooledSampleMap sampleMapData;
    StreamingSamplerSound::ReleaseStartOptions::Ptr releaseStartOptions;
    juce::ValueTree data { "samplemap" };
    ModulatorSampler* sampler = nullptr;
    juce::CachedValue<int> mode;
    juce::WeakReference<SampleMapPool> currentPool;
    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;
    MavoMonolithInfo::Ptr currentMonolith;
    juce::Identifier sampleMapId;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SampleMap)
    JUCE_DECLARE_NON_COPYABLE (SampleMap)
};

} // namespace kobu
