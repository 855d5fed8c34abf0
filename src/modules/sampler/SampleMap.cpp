/*
 * Keeps a sampler's sounds in step with a "samplemap" value tree that is loaded from a pool,
 * handed in or edited in place. A load empties the map, installs the new tree, sets up channels
 * and the monolith, and then creates the sounds in a job that runs with the voices killed. Later
 * edits arrive through the value tree callbacks, which find the matching sound by its tree and
 * change, add or remove it. The jobs take the sampler as their argument and ask it for its map, so
 * they hold no pointer to the map itself. News of changed sample counts can be held back by a flag
 * during a long step and is then sent once at its end.
 */
#include "modules/sampler/SampleMap.h"

#include "frontend/OverlayMessageBroadcaster.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "modules/sampler/MonolithInfoLoader.h"
#include "modules/sampler/groups/ComplexGroupManager.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/expansions/FullInstrumentExpansion.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "streaming/loader/MonolithFileLocator.h"

namespace kobu
{

namespace sampleMapIds
{
    const juce::Identifier ID ("ID");
    const juce::Identifier SaveMode ("SaveMode");
    const juce::Identifier RRGroupAmount ("RRGroupAmount");
    const juce::Identifier MicPositions ("MicPositions");
    const juce::Identifier CrossfadeGamma ("CrossfadeGamma");
    const juce::Identifier MonolithReference ("MonolithReference");
    const juce::Identifier sample ("sample");
    const juce::Identifier Layers ("Layers");

    /** The position of a "sample" child among the "sample" children of its map, or -1. */
    int getSampleIndex (const juce::ValueTree& map, const juce::ValueTree& child)
    {
        // Counts only "sample" children, so a "Layers" child does not shift the result. For the
        // children Layers, A, B (A and B samples), B gives 1 and Layers gives -1.
        int index = 0;

        for (const auto& c : map)
        {
            if (c == child)
                return c.hasType (sample) ? index : -1;

            if (c.hasType (sample))
                ++index;
        }

        return -1;
    }

    /** The first "sample" child of the map (the one whose children tell the microphones). */
    juce::ValueTree getFirstSample (const juce::ValueTree& map)
    {
        return map.getChildWithName (sample);
    }

    OverlayMessageBroadcaster* getOverlay (MainController* mc)
    {
        // Null when the controller is not an overlay broadcaster, so callers check the result
        // before they send.
        return dynamic_cast<OverlayMessageBroadcaster*> (mc);
    }

    /** The reference under which the pool of a full-instrument expansion holds a map that the
        expansion's presets name as a project map ("{PROJECT_FOLDER}Pad"): the name without
        the wildcard, as the expansion's embedded maps go by it. A file-based expansion keeps
        its maps as files of its own, under its wildcard ("{EXP::Name}Pad").
    */
    PoolHelpers::Reference getReferenceInExpansion (MainController* mc, Expansion& expansion, const SampleMapPool& pool,
                                                    const PoolHelpers::Reference& reference)
    {
        const auto name = reference.getReferenceString().replace ("{PROJECT_FOLDER}", "");
        PoolHelpers::Reference stripped (mc, name, FileHandlerBase::SampleMaps);

        // A missing data provider counts as "not embedded". A map that the provider does hold is
        // taken by its bare name, even in a file-based expansion; only otherwise does
        // "{PROJECT_FOLDER}Pad" become the expansion's wildcard followed by "Pad".
        const bool embedded = pool.getDataProvider() != nullptr && pool.getDataProvider()->containsHashCode (stripped.getHashCode());

        if (stripped.isEmbeddedReference() && ! embedded && expansion.getExpansionType() == Expansion::FileBased)
            return { mc, expansion.getWildcard() + name, FileHandlerBase::SampleMaps };

        return stripped;
    }
} // namespace sampleMapIds

//==============================================================================
SampleMap::Listener::~Listener()
{
    // Turns the weak references to this listener null, so a map that still lists it skips the
    // entry until removeListener() sweeps it out.
    masterReference.clear();
}

//==============================================================================
SampleMap::SampleMap (ModulatorSampler* owner)
    : releaseStartOptions (new StreamingSamplerSound::ReleaseStartOptions()),
      sampler (owner)
{
    jassert (sampler != nullptr);

    data.addListener (this);
    // The cached value is bound to one tree and reads 0 while that tree has no "SaveMode". It has
    // to be bound again whenever another tree is installed, or isMonolith() would go on answering
    // for the old map.
    mode.referTo (data, sampleMapIds::SaveMode, nullptr, 0);
    resetChangeWatcher();
}

SampleMap::~SampleMap()
{
    if (auto* pool = getSoundPool())
        pool->removeUnreferencedMonoliths();

    data.removeListener (this);
    masterReference.clear();
}

//==============================================================================
SampleMapPool* SampleMap::getCurrentSampleMapPool() const
{
    auto* mc = sampler->getMainController();

    // The current expansion of a product whose expansions are whole instruments stands in
    // for the project.
    if (auto* e = FullInstrumentExpansion::findActiveFullExpansion (mc))
        if (auto* collection = e->getPoolCollection())
            return &collection->getSampleMapPool();

    auto* handler = mc->getSampleManager().getProjectHandler();
    auto* collection = handler != nullptr ? handler->getPoolCollection() : nullptr;
    return collection != nullptr ? &collection->getSampleMapPool() : nullptr;
}

ModulatorSamplerSoundPool* SampleMap::getSoundPool() const
{
    auto* mc = sampler->getMainController();

    if (auto* expansions = mc->getExpansionHandler(); expansions != nullptr && expansions->isEnabled())
    {
        // The answer depends on currentPool, so loadFromPool() sets that member before it reads
        // the tree. While it is null, as after loadFromTree(), the project's pool serves the map.
        if (auto* pool = currentPool.get())
            if (auto* handler = pool->getFileHandler())
                return ModulatorSamplerSoundPool::getFrom (handler->getPoolCollection());
    }

    auto* project = mc->getSampleManager().getProjectHandler();
    return project != nullptr ? ModulatorSamplerSoundPool::getFrom (project->getPoolCollection()) : nullptr;
}

//==============================================================================
void SampleMap::addListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    // Adding the same listener twice has no effect, so it is not called twice for one event.
    for (const auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void SampleMap::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    // Runs backwards because removing an entry shifts those behind it. Entries whose listener has
    // been deleted are swept out on the way.
    for (int i = listeners.size(); --i >= 0;)
    {
        auto* existing = listeners.getReference (i).get();

        if (existing == nullptr || existing == l)
            listeners.remove (i);
    }
}

void SampleMap::forEachListener (const std::function<void (Listener&)>& f)
{
    // The lock is held during the callbacks, so removeListener() on another thread waits until
    // they have returned. A listener that removes itself before it is deleted is therefore not
    // called halfway through its destruction.
    const juce::ScopedLock sl (listenerLock);

    for (const auto& l : listeners)
        if (auto* listener = l.get())
            f (*listener);
}

//==============================================================================
void SampleMap::loadFromPool (const PoolHelpers::Reference& reference)
{
    // Loading the map that is already in place does nothing, and edits made to it stay. Whoever
    // wants a true reload has to clear the map first, as poolEntryReloaded() does.
    if (sampleMapData.getEntry() != nullptr && sampleMapData.getRef().getHashCode() == reference.getHashCode())
        return;

    // clear() and readFromTree() take this lock again on the same thread, so the code relies on a
    // lock that allows nested write locking. Holding it here as well keeps readers from seeing the
    // empty map between the two steps.
    ReadWriteSpinLock::ScopedWriteLock sl (sampler->getSoundLock());

    clear (juce::dontSendNotification);

    auto* mc = sampler->getMainController();
    auto* pool = getCurrentSampleMapPool();
    auto referenceToLoad = reference;

    if (auto* full = FullInstrumentExpansion::findActiveFullExpansion (mc))
    {
        // The expansion's own presets name its maps as the project's.
        if (pool != nullptr)
            referenceToLoad = sampleMapIds::getReferenceInExpansion (mc, *full, *pool, reference);
    }
    else if (auto* expansions = mc->getExpansionHandler())
    {
        if (auto* e = expansions->getExpansionForWildcardReference (reference.getReferenceString()))
            if (auto* collection = e->getPoolCollection())
                pool = &collection->getSampleMapPool();
    }

    // Has to come after clear(), which resets the member, and before readFromTree(), whose search
    // for the monolith and creation of sounds go through getSoundPool().
    currentPool = pool;

    if (pool != nullptr)
    {
        sampleMapData = pool->loadFromReference (referenceToLoad, CacheWeak);
        // Brings in poolEntryReloaded() when an entry of this pool changes. clear() takes the
        // listener off again, so the map listens to one pool at a time.
        pool->addListener (this);
    }

    // The copy keeps edits of the live map out of the pool's cached tree. If the entry could not
    // be loaded the map stays empty, but the listeners are still told of the change.
    if (auto* tree = sampleMapData.getData(); tree != nullptr && tree->isValid())
        readFromTree (tree->createCopy());

    resetChangeWatcher();
    notifier.sendMapChangeMessage (juce::sendNotificationAsync);
}

void SampleMap::loadFromTree (const juce::ValueTree& tree)
{
    ReadWriteSpinLock::ScopedWriteLock sl (sampler->getSoundLock());

    clear (juce::dontSendNotification);
    currentPool = nullptr;
    sampleMapData = PooledSampleMap();

    // The tree is not copied here: value trees are shared handles, so later edits by the map and
    // by the caller reach the same data.
    readFromTree (tree);

    resetChangeWatcher();
    notifier.sendMapChangeMessage (juce::sendNotificationAsync);
}

void SampleMap::clear (juce::NotificationType n)
{
    ReadWriteSpinLock::ScopedWriteLock sl (sampler->getSoundLock());
    delayNotifications = true;

    sampleMapData.clear();

    installTree (juce::ValueTree ("samplemap"));
    mode.referTo (data, sampleMapIds::SaveMode, nullptr, 0);

    sampleMapId = {};
    resetChangeWatcher();
    sampleMapData = PooledSampleMap();

    if (auto* pool = currentPool.get())
        pool->removeListener (this);

    currentPool = nullptr;
    currentMonolith = nullptr;

    sampler->sendSampleListChange();

    if (auto* soundPool = getSoundPool())
        soundPool->sendAsynchronousChangeMessage();

    // Layers that came with the map go with it.
    if (layersFromMap)
    {
        if (auto* manager = sampler->getComplexGroupManager())
        {
            ComplexGroupManager::ScopedUpdateDelayer sud (*manager);
            auto layers = manager->getLayersTree();

            // Backwards, since each removal moves the following layers down by one.
            for (int i = layers.getNumChildren(); --i >= 0;)
                layers.removeChild (i, nullptr);
        }
    }

    if (n != juce::dontSendNotification)
        notifier.sendMapChangeMessage (n);

    endDelayedNotifications();
}

void SampleMap::installTree (const juce::ValueTree& tree)
{
    // The listener belongs to the old tree, so it is taken off before the handle is redirected and
    // put on again afterwards. The sounds go in between, which keeps a sound of the old tree from
    // being matched with a child of the new one.
    data.removeListener (this);

    sampler->deleteAllSounds();
    notifier.sendSampleAmountChangeMessage();

    data = tree;
    data.addListener (this);

    // Written into the installed tree itself, so a tree passed to loadFromTree() gains the
    // property too. valueTreePropertyChanged() ignores properties of the root, so this sends no
    // property news.
    if (! data.hasProperty (sampleMapIds::CrossfadeGamma))
        data.setProperty (sampleMapIds::CrossfadeGamma, 1.0, nullptr);

    crossfadeListener.setCallback (data, { sampleMapIds::CrossfadeGamma }, valuetree::Synchronously,
                                   [this] (const juce::Identifier& id, const juce::var& value)
                                   {
                                       crossfadeGammaChanged (id, value);
                                   });
}

void SampleMap::readFromTree (const juce::ValueTree& tree)
{
    using namespace sampleMapIds;

    ReadWriteSpinLock::ScopedWriteLock sl (sampler->getSoundLock());

    installTree (tree);

    mode.referTo (data, SaveMode, nullptr, 0);
    // juce::Identifier does not accept an empty string, hence the separate branch for a map
    // without an ID.
    sampleMapId = tree[ID].toString().isNotEmpty() ? juce::Identifier (tree[ID].toString()) : juce::Identifier();

    currentMonolith = nullptr;

    // Save mode 2 marks a monolith map. The monolith must be in place before the sounds are made,
    // because addSoundFromTree() throws without it.
    if (mode.get() == 2)
        findMonolith (tree);

    sampler->setRRGroupAmount ((int) tree.getProperty (RRGroupAmount, 1));

    const auto first = getFirstSample (tree);
    // A sample without children has a single microphone, and a map without samples counts as one
    // as well, so the channel count does not drop to 0.
    const int numMicsOfFirst = juce::jmax (1, first.getNumChildren());

    // The channel count follows the map in any case: voices made for fewer positions than
    // the sounds have would leave microphones unplayed. A static matrix only keeps its
    // routing, which setNumChannels() leaves alone.
    if (! applyMicPositions (tree, -1))
        sampler->setNumChannels (numMicsOfFirst);

    // The sounds, and the steps that need them, run where the voices are killed: at once on
    // the loading thread (or while no audio runs), otherwise in one job on the loading thread,
    // so that the group amount and the round-robin map see every sound.
    const juce::ValueTree treeToRead (tree);

    // The job may run after this method has returned. It captures the tree by value, which keeps
    // the tree alive, and the comparison inside asks whether both handles share the same tree
    // object, not whether their contents are equal.
    sampler->callWithVoicesKilled ([treeToRead] (Processor* p)
    {
        auto* s = dynamic_cast<ModulatorSampler*> (p);
        auto* map = s != nullptr ? s->getSampleMap() : nullptr;

        // Another map was installed before the job ran: its own reading made its sounds.
        if (map != nullptr && map->getValueTree() == treeToRead)
            map->createSoundsAndFinishReading (treeToRead);

        return SafeFunctionCall::succeeded;
    }, true);
}

bool SampleMap::applyMicPositions (const juce::ValueTree& tree, int expected)
{
    // Empty names are dropped before counting: "Close; Room;" gives "Close" and "Room", so two
    // positions. With expected = 2 or -1 these are applied; with expected = 3 nothing changes and
    // the result is false.
    auto names = juce::StringArray::fromTokens (tree[sampleMapIds::MicPositions].toString(), ";", "");
    names.trim();
    names.removeEmptyStrings (true);

    if (names.isEmpty() || (expected >= 0 && names.size() != expected))
        return false;

    sampler->setNumChannels (names.size());

    // Runs over every possible channel and not just the named ones: a StringArray gives an empty
    // string beyond its end, which wipes the suffixes an earlier map with more positions left
    // behind.
    for (int i = 0; i < ModulatorSampler::maxNumChannels; ++i)
        sampler->getChannelData (i).suffix = names[i];

    sampler->sendSampleListChange();
    return true;
}

void SampleMap::createSoundsAndFinishReading (const juce::ValueTree& tree)
{
    ReadWriteSpinLock::ScopedWriteLock sl (sampler->getSoundLock());
    // From here addSoundFromTree() only marks that news is pending, so a map of a thousand samples
    // sends one message at the end instead of a thousand.
    delayNotifications = true;

    // The samples are resolved against one sample folder, read once for the whole map.
    const FrontendHandler::ScopedSampleFolder oneSampleFolder;

    auto* mc = sampler->getMainController();
    const int n = juce::jmax (1, tree.getNumChildren());

    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        // Every child counts towards the progress, "Layers" included. Four children report 0,
        // 0.25, 0.5 and 0.75.
        mc->getSampleManager().setPreloadProgress ((double) i / (double) n);

        const auto child = tree.getChild (i);

        if (! child.hasType (sampleMapIds::sample))
            continue;

        try
        {
            addSoundFromTree (child);
        }
        catch (const juce::String& error)
        {
            mc->getDebugLogger().logMessage ("Error at loading sample map " + sampleMapId.toString() + ": " + error);

            if (auto* overlay = sampleMapIds::getOverlay (mc))
                overlay->sendOverlayMessage (OverlayMessageBroadcaster::SamplesNotFound, error);

            // The first failure ends the loop, so one missing folder does not bring up a message
            // per sample. If the third of ten samples fails, the two sounds before it stay and the
            // steps below run with them.
            break;
        }
    }

    // The highest group of the sounds decides; a map whose samples all failed keeps the
    // amount it asked for.
    int highestGroup = 0;
    ModulatorSampler::SoundIterator it (*sampler);

    // Groups are limited to 1..256 before they are compared. Sounds with the groups 0, 3 and 2
    // give 1, 3 and 3, so the amount becomes 3. Without sounds the value stays 0 and the attribute
    // is left as readFromTree() set it.
    while (auto* s = it.getNextSound())
        highestGroup = juce::jmax (highestGroup, 1, juce::jlimit (1, 256, (int) s->getSampleProperty (SamplePropertyIds::RRGroup)));

    if (highestGroup > 0)
        sampler->setAttribute (ModulatorSampler::RRGroupAmount, (float) highestGroup, dispatch::dispatchSync);

    if (! sampler->isRoundRobinEnabled())
        sampler->refreshRRMap();

    sampler->refreshMemoryUsage (false);
    sampler->refreshReleaseStartFlag();

    // The map's group layers come once its sounds exist (a legato layer names their notes).
    sampler->setGroupLayers (tree.getChildWithName (sampleMapIds::Layers), true);

    // Sounds write "Duplicate" and peaks into their trees: that is no edit of the map.
    if (tree == data)
        resetChangeWatcher();

    endDelayedNotifications();
}

void SampleMap::findMonolith (const juce::ValueTree& tree)
{
    using namespace sampleMapIds;

    // "MonolithReference" lets several maps share one monolith under a common name; without it the
    // map's own ID is the key.
    const auto id = tree.hasProperty (MonolithReference) ? tree[MonolithReference].toString() : tree[ID].toString();
    auto* pool = getSoundPool();

    if (pool == nullptr)
        return;

    // A monolith the pool already holds is shared, and no files are searched. The channel count is
    // then left to readFromTree().
    if (auto existing = pool->getMonolith (id))
    {
        currentMonolith = existing;
        return;
    }

    auto* mc = sampler->getMainController();

    try
    {
        juce::Array<juce::File> folders;

        // Skips empty paths and duplicates, since the pool's owner can be the project itself,
        // whose folder is added again below.
        const auto addFolder = [&folders] (const juce::File& f)
        {
            if (f.getFullPathName().isNotEmpty() && ! folders.contains (f))
                folders.add (f);
        };

        // The current expansion's samples first where it is the instrument, else those of
        // the pool's owner (an expansion or the project).
        if (auto* full = FullInstrumentExpansion::findActiveFullExpansion (mc))
            addFolder (full->getSubDirectory (FileHandlerBase::Samples));
        else if (auto* handler = pool->getFileHandler())
            addFolder (handler->getSubDirectory (FileHandlerBase::Samples));

        auto* project = mc->getSampleManager().getProjectHandler();
        const auto projectSamples = project != nullptr ? project->getSubDirectory (FileHandlerBase::Samples) : juce::File();

        if (projectSamples.getFullPathName().isEmpty() || ! projectSamples.isDirectory())
            throw juce::Result::fail ("The sample directory does not exist");

        addFolder (projectSamples);

        MonolithFileLocator locator (tree);
        locator.sampleRoots = folders;
        const auto files = locator.getAllFiles();

        // Without files currentMonolith stays null and nothing is reported here. The first sample
        // then makes addSoundFromTree() throw, and createSoundsAndFinishReading() shows that text.
        if (! files.isEmpty())
        {
            const int numMics = juce::jmax (1, getFirstSample (tree).getNumChildren());

            if (numMics < 2 || ! applyMicPositions (tree, numMics))
                sampler->setNumChannels (1);

            currentMonolith = MonolithInfoLoader::createFromSampleMap (*pool, tree, files);
        }
    }
    catch (const juce::Result& r)
    {
        if (auto* overlay = getOverlay (mc))
            overlay->sendOverlayMessage (OverlayMessageBroadcaster::CustomErrorMessage, r.getErrorMessage());

        sampler->deleteAllSounds();
    }
}

//==============================================================================
void SampleMap::addSoundFromTree (const juce::ValueTree& sampleTree)
{
    if (isMonolith() && currentMonolith == nullptr)
        throw juce::String ("Can't find monolith");

    auto* mc = sampler->getMainController();

    ModulatorSamplerSound::Context context;
    context.pool = getSoundPool();
    context.monolith = isMonolith() ? currentMonolith : nullptr;
    context.releaseStartOptions = releaseStartOptions;
    context.sampler = sampler;
    // Matches the branch below: preloading follows in this method unless the sampler plays from
    // purge.
    context.preloadFollows = ! sampler->isPlayFromPurge();

    ModulatorSamplerSound::Ptr sound (new ModulatorSamplerSound (mc, sampleTree, context));

    sampler->addSamplerSound (sound.get());

    if (sampler->isPlayFromPurge())
    {
        sound->recheckMissingFiles();
    }
    else
    {
        const int preload = (int) sampler->getAttribute (ModulatorSampler::PreloadSize);
        sound->recheckMissingFiles();

        // A ratio of 8 is three octaves up (2 to the power of 3). Sounds that can go beyond that
        // pass -1 in place of the sampler's preload size; a ratio of exactly 8.0 still uses the
        // sampler's size.
        const int size = sound->getHighestPitchRatio() > 8.0 ? -1 : preload;

        for (int i = 0; i < sound->getNumMultiMicSamples(); ++i)
        {
            auto* mic = sound->getReferenceToSound (i);

            if (mic == nullptr)
                continue;

            // A position that is switched off loads nothing, as in the sampler's own preload:
            // a new map does not bring back what the user turned off.
            const bool switchedOff = sound->getNumMultiMicSamples() > 1 && sampler->isMicrophonePurged (i);

            if (switchedOff)
                mic->setPurged (true);

            try
            {
                mic->setPreloadSize (switchedOff ? 0 : size, true);
            }
            catch (const StreamingSamplerSound::LoadingError& e)
            {
                // The sound stays (without its preload); the failure is shown, not thrown
                // through the loading thread.
                const auto message = "Error at preloading sample " + e.fileName + ": " + e.errorDescription;
                mc->getDebugLogger().logMessage (message);

                if (auto* overlay = sampleMapIds::getOverlay (mc))
                    overlay->sendOverlayMessage (OverlayMessageBroadcaster::CustomErrorMessage, message);
            }
        }
    }

    sound->setReversed (sampler->getAttribute (ModulatorSampler::Reversed) > 0.5f);

    if (delayNotifications)
        notificationPending = true;
    else
        sendSampleAddedMessage();
}

void SampleMap::removeSound (const juce::ValueTree& sampleTree)
{
    // The counted pointer keeps the sound alive while the sampler lets go of it. It is released
    // before the memory usage is refreshed, so this reference does not hold the sound's buffers
    // any longer than needed.
    ModulatorSamplerSound::Ptr found;

    for (int i = 0; i < sampler->getNumSamplerSounds(); ++i)
    {
        if (auto* s = sampler->getSamplerSound (i); s != nullptr && s->getData() == sampleTree)
        {
            found = s;
            break;
        }
    }

    if (found != nullptr)
    {
        sampler->removeSamplerSound (found.get());
        found = nullptr;

        sampler->refreshMemoryUsage (false);
        sampler->sendSampleListChange();
    }

    // Reached even when no sound matched, so listeners may hear of a change that left the number
    // as it was.
    if (delayNotifications)
        notificationPending = true;
    else
        sendSampleDeletedMessage();
}

//==============================================================================
void SampleMap::sendSampleAddedMessage()
{
    // The pool is found here: the job must not read the map's pool while a load replaces it.
    juce::WeakReference<ModulatorSamplerSoundPool> soundPool (getSoundPool());

    sampler->getMainController()->getLockFreeDispatcher().callOnMessageThread (sampler, [soundPool] (Dispatchable* d)
    {
        if (auto* s = dynamic_cast<ModulatorSampler*> (d))
        {
            if (auto* map = s->getSampleMap())
            {
                if (auto* pool = soundPool.get())
                    pool->sendAsynchronousChangeMessage();

                s->sendSampleListChange();
                map->getNotifier().sendSampleAmountChangeMessage();
            }
        }

        return Dispatchable::Status::done;
    });
}

void SampleMap::sendSampleDeletedMessage()
{
    // Unlike the message for added sounds this one only tells the notifier: removeSound() has sent
    // the sampler's list change already.
    sampler->getMainController()->getLockFreeDispatcher().callOnMessageThread (sampler, [] (Dispatchable* d)
    {
        if (auto* s = dynamic_cast<ModulatorSampler*> (d))
            if (auto* map = s->getSampleMap())
                map->getNotifier().sendSampleAmountChangeMessage();

        return Dispatchable::Status::done;
    });
}

void SampleMap::endDelayedNotifications()
{
    delayNotifications = false;

    // Held-back removals go out through the "added" message as well. Both end in the same
    // sample-amount news, so one message covers any mix of changes.
    if (notificationPending)
        sendSampleAddedMessage();

    notificationPending = false;
}

//==============================================================================
void SampleMap::crossfadeGammaChanged (const juce::Identifier& id, const juce::var& newValue)
{
    if (id != sampleMapIds::CrossfadeGamma)
        return;

    const auto gamma = (float) (double) newValue;
    ModulatorSampler::SoundIterator it (*sampler);

    while (auto* s = it.getNextSound())
        s->setCrossfadeGamma (gamma);
}

void SampleMap::poolEntryReloaded (PoolHelpers::Reference reference)
{
    // The pool reports reloads of its other entries too; only the one this map was loaded from
    // matters.
    if (sampleMapData.getEntry() == nullptr || sampleMapData.getRef().getHashCode() != reference.getHashCode())
        return;

    sampler->callWithVoicesKilled ([reference] (Processor* p)
    {
        if (auto* s = dynamic_cast<ModulatorSampler*> (p))
        {
            // Clearing drops the pool entry. Otherwise loadFromPool() would find the same
            // reference in place and return without reading the new data.
            if (auto* map = s->getSampleMap())
                map->clear (juce::dontSendNotification);

            s->loadSampleMap (reference);
        }

        return SafeFunctionCall::succeeded;
    }, true);
}

//==============================================================================
void SampleMap::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // Lets only direct children of the map through. Properties of the root, such as
    // "CrossfadeGamma", have their own listener, and those of a microphone child stop here because
    // its parent is a sample.
    if (tree == data || tree.getParent() != data)
        return;

    const int index = sampleMapIds::getSampleIndex (data, tree);

    if (index < 0)
        return;

    // Sounds made by a deferred job may lag behind the tree: find the sound by its tree.
    ModulatorSamplerSound* sound = sampler->getSamplerSound (index);
    int soundIndex = index;

    if (sound == nullptr || sound->getData() != tree)
    {
        sound = nullptr;

        for (int i = 0; i < sampler->getNumSamplerSounds(); ++i)
        {
            if (auto* s = sampler->getSamplerSound (i); s != nullptr && s->getData() == tree)
            {
                sound = s;
                soundIndex = i;
                break;
            }
        }
    }

    // Nothing is lost for a sound that is still to be made: addSoundFromTree() hands it the tree
    // that holds the new value.
    if (sound == nullptr)
        return;

    const auto value = tree[id];

    // A heavyweight change is only queued here, and the sound gets it later with the voices
    // killed. A light one is applied first and reported afterwards, so listeners find the sound up
    // to date.
    if (ModulatorSamplerSound::isHeavyweightProperty (id))
    {
        notifier.addHeavyweightPropertyChange (sound, id, value);
        return;
    }

    sound->updateInternalData (id, value);
    notifier.addPropertyChange (soundIndex, id, value);
}

void SampleMap::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Microphone children, layer trees and anything below them are no samples.
    if (parent != data || ! child.hasType (sampleMapIds::sample))
        return;

    if (applyChangesDirectly)
    {
        // Errors are not caught on this path: the text thrown for a missing monolith goes to the
        // code that added the child.
        addSoundFromTree (child);
        return;
    }

    // The handle shares the child's node and keeps it alive until the job runs, even if the child
    // has left the map by then.
    const juce::ValueTree added (child);

    sampler->callWithVoicesKilled ([added] (Processor* p)
    {
        auto* s = dynamic_cast<ModulatorSampler*> (p);
        auto* map = s != nullptr ? s->getSampleMap() : nullptr;

        // The child may have left the map (or the map its tree) before the job ran.
        if (map == nullptr || added.getParent() != map->getValueTree())
            return SafeFunctionCall::succeeded;

        try
        {
            map->addSoundFromTree (added);
        }
        catch (const juce::String& error)
        {
            // Thrown on the loading thread nobody could catch it: the overlay shows it.
            if (auto* overlay = sampleMapIds::getOverlay (s->getMainController()))
                overlay->sendOverlayMessage (OverlayMessageBroadcaster::SamplesNotFound, error);
        }

        return SafeFunctionCall::succeeded;
    }, true);
}

void SampleMap::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // A removed microphone passes because its parent is a sample, and a removed sample because its
    // parent is the map. A layer taken out of "Layers" has neither parent and is ignored.
    if (child.hasType (sampleMapIds::Layers) || (parent != data && ! parent.hasType (sampleMapIds::sample)))
        return;

    if (parent.hasType (sampleMapIds::sample))
    {
        // A microphone child: no sound goes, but the number is reported.
        if (delayNotifications)
            notificationPending = true;
        else
            sendSampleDeletedMessage();

        return;
    }

    if (applyChangesDirectly)
    {
        removeSound (child);
        return;
    }

    // Keeps the identity of the removed child, by which removeSound() finds its sound. If the
    // child was added and removed before either job ran, the first job makes no sound and this one
    // finds none.
    const juce::ValueTree removed (child);

    sampler->callWithVoicesKilled ([removed] (Processor* p)
    {
        if (auto* s = dynamic_cast<ModulatorSampler*> (p))
            if (auto* map = s->getSampleMap())
                map->removeSound (removed);

        return SafeFunctionCall::succeeded;
    }, true);
}

} // namespace kobu
