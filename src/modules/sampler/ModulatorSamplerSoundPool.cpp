/*
 * Keeps a list of streaming sounds, filed under a sample reference and a key, so that samples
 * naming the same audio can play from one sound, and beside it a list of loaded monoliths.
 * findSharedSound() looks up a live sound and addEntry() registers a new one. Entries whose sound
 * has died stay until the cleaner, run by a one-shot timer, calls removeDeadEntries(). Both lists
 * are guarded by entryLock, which is held briefly and never while sample maps load. Changing the
 * sharing switch reloads the sample maps that belong to this pool's file handler.
 */
#include "modules/sampler/ModulatorSamplerSoundPool.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SampleMap.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FileHandlerBase.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "streaming/loader/MonolithFileLocator.h"

namespace kobu
{

PoolBase* SamplerSoundPoolCreation::createSoundPool (MainController* mc, FileHandlerBase* handler)
{
    return new ModulatorSamplerSoundPool (mc, handler);
}

//==============================================================================
bool ModulatorSamplerSoundPool::SoundKey::operator== (const SoundKey& other) const noexcept
{
    if (inMonolith != other.inMonolith)
        return false;

    // For single files the reference alone identifies the audio, so the microphone index and
    // monolith id are not compared. findSharedSound() has matched the reference's hash before it
    // compares keys.
    if (! inMonolith)
        return true;

    // One reference covers all microphones of a monolith sample, so the index has to match too.
    // The id counts as equal in both spellings: "Drums/Kit" matches "Drums_Kit".
    return micIndex == other.micIndex
            && monolithId.replaceCharacter ('/', '_') == other.monolithId.replaceCharacter ('/', '_');
}

//==============================================================================
ModulatorSamplerSoundPool::AsyncCleaner::AsyncCleaner (ModulatorSamplerSoundPool& p)
    : pool (p)
{
}

ModulatorSamplerSoundPool::AsyncCleaner::~AsyncCleaner()
{
    // The update is cancelled first because it is what starts the timer. Both must be stopped
    // before the pool reference they use goes away.
    cancelPendingUpdate();
    stopTimer();
}

void ModulatorSamplerSoundPool::AsyncCleaner::request()
{
    cleanupPending.store (true);

    // The timer runs only while a cleanup waits: a pool without dead sounds (every instance
    // that plays no samples) never has a timer that the host's thread could destroy while
    // the message thread calls it. Its state is read and changed on the message thread only.
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

// Requests that arrive while the timer runs do not restart it, so a burst of dying sounds ends in
// one clean-up about 300 ms after the first of them.
void ModulatorSamplerSoundPool::AsyncCleaner::handleAsyncUpdate()
{
    if (! isTimerRunning())
        startTimer (300);
}

void ModulatorSamplerSoundPool::AsyncCleaner::timerCallback()
{
    // Makes the timer one-shot; the next request starts it again.
    stopTimer();

    if (cleanupPending.load())
        pool.removeDeadEntries();
}

//==============================================================================
ModulatorSamplerSoundPool::ModulatorSamplerSoundPool (MainController* mc, FileHandlerBase* handler)
    : SafeChangeBroadcaster ("Sample Pool"),
      PoolBase (mc, handler)
{
}

ModulatorSamplerSoundPool::~ModulatorSamplerSoundPool()
{
    cancelPendingNotifications();

    const juce::ScopedLock sl (entryLock);
    entries.clear();
    loadedMonoliths.clear();
}

ModulatorSamplerSoundPool* ModulatorSamplerSoundPool::getFrom (const PoolCollection* collection)
{
    if (collection == nullptr)
        return nullptr;

    return dynamic_cast<ModulatorSamplerSoundPool*> (collection->getPoolBase (FileHandlerBase::Samples));
}

juce::Identifier ModulatorSamplerSoundPool::getPoolTypeId()
{
    static const juce::Identifier id ("Samples");
    return id;
}

juce::Identifier ModulatorSamplerSoundPool::getFileTypeName() const
{
    return juce::Identifier (FileHandlerBase::getSubDirectoryName (FileHandlerBase::Samples));
}

//==============================================================================
void ModulatorSamplerSoundPool::increaseNumOpenFileHandles() noexcept
{
    StreamingSamplerSoundPool::increaseNumOpenFileHandles();
    sendAsynchronousChangeMessage();
}

void ModulatorSamplerSoundPool::decreaseNumOpenFileHandles() noexcept
{
    StreamingSamplerSoundPool::decreaseNumOpenFileHandles();
    sendAsynchronousChangeMessage();
}

//==============================================================================
ModulatorSamplerSoundPool::Lookup ModulatorSamplerSoundPool::findSharedSound (const PoolHelpers::Reference& r,
                                                                              const SoundKey& key) const
{
    // Stays without a sound when sharing is off or nothing matches; the caller then has to create
    // a sound of its own.
    Lookup result;

    // A reference that names no file (a plain file name, a path that leaves its folder) is no
    // key: every text of it hashes alike or says nothing of the sample, so each such sample
    // keeps a sound of its own.
    if (! allowDuplicateSamples.load() || r.getMode() == PoolHelpers::Reference::Invalid)
        return result;

    const auto hash = r.getHashCode();
    const juce::ScopedLock sl (entryLock);

    for (const auto& e : entries)
    {
        if (e.reference.getHashCode() != hash)
            continue;

        // The first live match wins; a matching entry whose sound has died is passed over, and the
        // search goes on. An entry for another microphone of the same monolith sample matches
        // neither branch.
        if (e.key == key)
        {
            if (result.sound == nullptr)
                result.sound = e.sound.get();
        }
        else if (e.key.inMonolith != key.inMonolith && e.sound != nullptr)
        {
            // The same reference is in use from the other kind of source, for example as a single
            // file while the lookup asks for a monolith. The two cannot share a sound, so this is
            // reported separately.
            result.otherKindFound = true;
        }
    }

    return result;
}

// Removes at most one entry: the first with this reference and kind, whichever microphone it
// belongs to. It returns straight after the removal, because the reference e no longer points at
// that entry.
void ModulatorSamplerSoundPool::removeEntry (const PoolHelpers::Reference& r, bool monolithEntry)
{
    const auto hash = r.getHashCode();
    const juce::ScopedLock sl (entryLock);

    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries.getReference (i);

        if (e.reference.getHashCode() == hash && e.key.inMonolith == monolithEntry)
        {
            entries.remove (i);
            return;
        }
    }
}

// Appends without looking for an equal entry; with duplicates, findSharedSound() returns the
// earliest live one.
void ModulatorSamplerSoundPool::addEntry (const PoolHelpers::Reference& r, const SoundKey& key, StreamingSamplerSound* sound)
{
    const juce::ScopedLock sl (entryLock);
    entries.add ({ r, key, sound });
}

void ModulatorSamplerSoundPool::removeDeadEntries()
{
    juce::Array<SoundPoolEntry> old;

    {
        const juce::ScopedLock sl (entryLock);
        const int n = entries.size();

        juce::Array<SoundPoolEntry> kept;

        // Reserves half as much again, rounded to a multiple of eight, so the loop never has to
        // grow the array: 10 entries give (15 & ~7) + 8 = 16.
        if (n > 0)
            kept.ensureStorageAllocated (((n + n / 2) & ~7) + 8);

        for (const auto& e : entries)
            if (e.sound != nullptr)
                kept.add (e);

        // After both swaps entries holds the live ones and old the complete former list, which is
        // then freed without the lock.
        entries.swapWith (kept);
        old.swapWith (kept);
    }

    sendAsynchronousChangeMessage();
    old.clear();
    cleaner.cleanupPending.store (false);
}

void ModulatorSamplerSoundPool::setAllowDuplicateSamples (bool shouldAllow)
{
    // exchange() returns the former value, so setting the switch to what it already is reloads
    // nothing.
    if (allowDuplicateSamples.exchange (shouldAllow) == shouldAllow)
        return;

    reloadSampleMapsOfThisPool();
}

bool ModulatorSamplerSoundPool::isSampleMapOfThisPool (const PoolHelpers::Reference& mapReference)
{
    auto* mc = getMainController();

    if (mc == nullptr || ! mapReference.isValid())
        return false;

    // A reference with an expansion's wildcard belongs to that expansion's pools, any other to
    // the project's.
    FileHandlerBase* owner = mc->getSampleManager().getProjectHandler();

    if (auto* expansions = mc->getExpansionHandler())
        if (auto* e = expansions->getExpansionForWildcardReference (mapReference.getReferenceString()))
            owner = e;

    return owner == getFileHandler();
}

// The reloads go through callWithVoicesKilled(), which may hand them to the sample-loading thread,
// so the maps can still be loading when this returns.
void ModulatorSamplerSoundPool::reloadSampleMapsOfThisPool()
{
    auto* mc = getMainController();
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;

    if (root == nullptr)
        return;

    ProcessorHelpers::ProcessorList samplers;

    {
        // The lock only while the list is made: the maps load without it.
        LockHelpers::ScopedLock sl (mc->getEngineLocks(), LockHelpers::Type::IteratorLock);
        ProcessorHelpers::collectAllOfType<ModulatorSampler> (samplers, root);
    }

    // Each map loads again, so that its sounds share (or stop sharing) as the switch now says;
    // the maps of the other pools stay as they are.
    for (auto& ref : samplers)
        if (auto* sampler = dynamic_cast<ModulatorSampler*> (ref.get()))
            if (auto* map = sampler->getSampleMap(); map != nullptr && isSampleMapOfThisPool (map->getReference()))
                sampler->reloadSampleMap();
}

juce::int64 ModulatorSamplerSoundPool::getTotalMemoryUsage() const
{
    // While a preset loads its sounds come and go: nothing is reported until it is done. Other
    // loading work (a sample map, a script's background task) leaves the figure as it is.
    if (auto* mc = const_cast<ModulatorSamplerSoundPool*> (this)->getMainController(); mc != nullptr && mc->getSampleManager().isLoadingPreset())
        return 0;

    // Counts by entry, not by sample, so samples sharing one entry add its memory once. A stereo
    // preload of 8192 samples takes 8192 * 2 * 4 = 65536 bytes from a single file and half of that
    // from a monolith, whose samples take two bytes.
    juce::int64 bytes = 0;
    const juce::ScopedLock sl (entryLock);

    for (const auto& e : entries)
    {
        auto* s = e.sound.get();

        if (s == nullptr || s->isPurged() || s->isMissing())
            continue;

        const juce::int64 bytesPerSample = s->getFileReader().isMonolith() ? 2 : 4;
        const auto& preload = s->getPreloadBuffer();
        juce::int64 numSamples = (juce::int64) preload.getNumSamples() * preload.getNumChannels();

        if (auto* xfade = s->getCrossfadeBuffer())
            numSamples += (juce::int64) xfade->getNumSamples() * xfade->getNumChannels();

        bytes += numSamples * bytesPerSample;
    }

    return bytes;
}

//==============================================================================
MavoMonolithInfo::Ptr ModulatorSamplerSoundPool::getMonolith (const juce::String& id) const
{
    // The returned pointer takes its reference before the lock is released, so the info stays
    // alive even if it is dropped from the list right after.
    const juce::ScopedLock sl (entryLock);

    for (auto* m : loadedMonoliths)
        if (MonolithFileLocator::matchesReference (*m, id))
            return m;

    return nullptr;
}

void ModulatorSamplerSoundPool::addMonolith (MavoMonolithInfo::Ptr info)
{
    if (info == nullptr)
        return;

    const juce::ScopedLock sl (entryLock);
    // Compares pointers, not ids: two infos matching the same id can both be listed, and
    // getMonolith() then returns the earlier one.
    loadedMonoliths.addIfNotAlreadyThere (info.get());
}

void ModulatorSamplerSoundPool::removeMonolith (MavoMonolithInfo* info)
{
    // Declared before the lock and therefore destroyed after it: if this is the last reference,
    // the info is deleted with the lock already released.
    MavoMonolithInfo::Ptr keepUntilUnlocked (info);
    const juce::ScopedLock sl (entryLock);
    loadedMonoliths.removeObject (info);
}

int ModulatorSamplerSoundPool::getNumLoadedMonoliths() const
{
    const juce::ScopedLock sl (entryLock);
    return loadedMonoliths.size();
}

void ModulatorSamplerSoundPool::removeUnreferencedMonoliths()
{
    juce::ReferenceCountedArray<MavoMonolithInfo> dropped;

    {
        const juce::ScopedLock sl (entryLock);

        // Runs backwards so that a removal does not shift the entries still to be visited.
        for (int i = loadedMonoliths.size(); --i >= 0;)
        {
            auto* info = loadedMonoliths.getObjectPointerUnchecked (i);

            // A count of one means that the list holds the sole reference. getMonolith() hands out
            // new ones under the same lock, so it cannot revive the info between this test and the
            // removal.
            if (info != nullptr && info->getReferenceCount() == 1)
            {
                // Added before it is removed, so the count never reaches zero while the lock is
                // held.
                dropped.add (info);
                loadedMonoliths.remove (i);
            }
        }
    }

    // The dropped infos close their mapped files here, outside the lock.
    dropped.clear();
    sendAsynchronousChangeMessage();
}

//==============================================================================
int ModulatorSamplerSoundPool::getNumLoadedFiles() const
{
    const juce::ScopedLock sl (entryLock);
    return entries.size();
}

PoolHelpers::Reference ModulatorSamplerSoundPool::getReference (int index) const
{
    const juce::ScopedLock sl (entryLock);

    // The unsigned comparison covers both ends: -1 becomes 4294967295 and fails like an index past
    // the end.
    if ((unsigned int) index < (unsigned int) entries.size())
        return entries.getReference (index).reference;

    return {};
}

// Forgets the sound entries but leaves the monolith list alone. The swapped-out entries are
// destroyed when old goes out of scope, after the lock is released.
void ModulatorSamplerSoundPool::clearData()
{
    juce::Array<SoundPoolEntry> old;

    {
        const juce::ScopedLock sl (entryLock);
        old.swapWith (entries);
    }
}

juce::StringArray ModulatorSamplerSoundPool::getTextDataForId (int index) const
{
    return { getReference (index).getReferenceString() };
}

} // namespace kobu
