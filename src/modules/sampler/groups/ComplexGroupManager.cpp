/*
 * Keeps the layers' bit layout, the per-note sound lookup and the active values, and answers the
 * audio thread from them. A change of the layers tree leads to rebuildLayout(), which hands out
 * bit fields and role lists, then to rebuildCachedGroups() and prepareLayers(). On a note-on,
 * collectSounds() picks the lists that fit cachedFilter, tests their sounds against the active
 * filters and shows the result to the voice-start layers. Rebuilds take the build lock first and
 * the state lock's write side for the swap; note, event and gain calls hold its read side through
 * ScopedAudioRead.
 */
#include "modules/sampler/groups/ComplexGroupManager.h"

#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerSound.h"
#include "modules/sampler/SampleMap.h"
#include "modules/sampler/groups/ComplexGroupManagerLayer.h"
#include "modules/sampler/groups/TableFadeLayer.h"
#include "modules/sampler/groups/XFadeLayer.h"
#include "streaming/loader/StreamingSamplerSound.h"

namespace kobu
{

//==============================================================================
bool ComplexGroupManager::LayerList::add (Layer* l) noexcept
{
    // Adding a layer twice succeeds without a second entry, so it is not called twice for one
    // event.
    if (contains (l))
        return true;

    if (size >= maxLayersPerRole)
        return false;

    items[(size_t) size++] = l;
    return true;
}

void ComplexGroupManager::LayerList::remove (Layer* l) noexcept
{
    for (int i = 0; i < size; ++i)
    {
        if (items[(size_t) i] == l)
        {
            // The last entry fills the gap, which keeps the used part free of nulls but does not
            // keep the order of the layers.
            --size;
            items[(size_t) i] = items[(size_t) size];
            items[(size_t) size] = nullptr;
            return;
        }
    }
}

bool ComplexGroupManager::LayerList::contains (const Layer* l) const noexcept
{
    for (int i = 0; i < size; ++i)
        if (items[(size_t) i] == l)
            return true;

    return false;
}

//==============================================================================
void ComplexGroupManager::CachedGroup::rebuild (const juce::Array<SynthSoundWithBitmask*>& soundList)
{
    // The lists hold plain pointers and keep no sound alive, so the lookup has to be rebuilt when
    // the set of sounds changes.
    std::array<juce::Array<SynthSoundWithBitmask*>, 128> newLists;
    std::array<bool, 128> marked {};

    for (auto* s : soundList)
    {
        if (s->isPurged())
            continue;

        const auto range = s->getNoteRange();

        // The range is half-open and cut to 0..127: a sound on [60, 64) lands in lists 60 to 63,
        // one on [120, 140) in 120 to 127.
        for (int n = juce::jmax (0, range.getStart()); n < juce::jmin (128, range.getEnd()); ++n)
            marked[(size_t) n] = true;
    }

    // Half the sound count is a first guess that saves repeated growth, made just for the notes
    // that are covered; add() can still grow past it, and the surplus is trimmed below.
    for (size_t n = 0; n < 128; ++n)
        if (marked[n])
            newLists[n].ensureStorageAllocated (soundList.size() / 2);

    for (auto* s : soundList)
    {
        if (s->isPurged())
            continue;

        const auto range = s->getNoteRange();

        for (int n = juce::jmax (0, range.getStart()); n < juce::jmin (128, range.getEnd()); ++n)
            newLists[(size_t) n].add (s);
    }

    for (auto& l : newLists)
        l.minimiseStorageOverheads();

    // Groups are filled aside and published as a whole by the manager, so nothing reads
    // these lists yet.
    noteLists.swap (newLists);
}

//==============================================================================
ComplexGroupManager::ScopedUpdateDelayer::ScopedUpdateDelayer (ComplexGroupManager& m)
    : manager (m), lock (m.buildLock), wasDelayed (m.updatesDelayed)
{
    // Members are initialised in declaration order, so the old flag was read with the build lock
    // already held.
    manager.updatesDelayed = true;
}

ComplexGroupManager::ScopedUpdateDelayer::~ScopedUpdateDelayer()
{
    // An inner delayer restores true and rebuildLayout() returns at once; the outermost restores
    // false and the layout runs. The lock member is released after this body, so the rebuild is
    // still covered by it.
    manager.updatesDelayed = wasDelayed;
    manager.rebuildLayout();
}

//==============================================================================
ComplexGroupManager::ScopedAudioRead::ScopedAudioRead (ComplexGroupManager& m) noexcept
    : manager (m)
{
    const auto self = juce::Thread::getCurrentThreadId();

    // The same thread may come back in (a release trigger starts its own note-on): a second
    // count would wait for a writer that waits for the first one.
    if (manager.audioReader.load (std::memory_order_relaxed) == self)
        return;

    // A read that was not counted must not be paired with exitRead(), so the destructor goes by
    // these two flags.
    if (manager.stateLock.enterRead() == ReadWriteSpinLock::ReadState::counted)
    {
        counted = true;
        juce::Thread::ThreadID none = nullptr;
        // There is one slot for one reader. If another thread holds it, the exchange fails and
        // this read stays counted but unmarked.
        marked = manager.audioReader.compare_exchange_strong (none, self, std::memory_order_relaxed);
    }
}

ComplexGroupManager::ScopedAudioRead::~ScopedAudioRead() noexcept
{
    // A nested read never set the mark, so leaving it keeps the outer read marked and counted.
    if (marked)
        manager.audioReader.store (nullptr, std::memory_order_relaxed);

    if (counted)
        manager.stateLock.exitRead();
}

//==============================================================================
ComplexGroupManager::ComplexGroupManager (ModulatorSynth& owner)
    : synth (owner),
      sampler (dynamic_cast<ModulatorSampler*> (&owner)),
      cachedGroups (std::make_unique<juce::OwnedArray<CachedGroup>>())
{
    // Both watchers call back within the tree change itself, so the callback has run by the time
    // the caller's appendChild() or setProperty() returns.
    childWatcher.setCallback (layersTree, valuetree::Synchronously, [this] (juce::ValueTree& child, bool wasAdded)
    {
        onLayerTreeChange (child, wasAdded);
    });

    propertyWatcher.setCallback (layersTree,
                                 { GroupManagerIds::tokens, GroupManagerIds::purgable, GroupManagerIds::cached, GroupManagerIds::ignorable },
                                 valuetree::Synchronously,
                                 [this] (juce::ValueTree&, const juce::Identifier&)
                                 {
                                     onLayerPropertyChange();
                                 });

    // Without layers this makes one group that holds the sounds already present, so notes can be
    // collected before a layer is added.
    rebuildCachedGroups();
}

ComplexGroupManager::~ComplexGroupManager()
{
    // Pending updates and tree callbacks are stopped first, since either could rebuild from layers
    // that are about to go.
    updater.cancelPendingUpdate();
    childWatcher.cancel();
    propertyWatcher.cancel();

    {
        // The role lists point at the layers without owning them, so they are emptied under the
        // write lock before the layers are deleted.
        ReadWriteSpinLock::ScopedWriteLock sl (stateLock);
        eventLayers.clear();
        voiceStartLayers.clear();
        gainLayers.clear();
    }

    layers.clear();

    if (sampler != nullptr)
        if (auto* map = sampler->getSampleMap())
            map->removeListener (this);

    masterReference.clear();
}

//==============================================================================
void ComplexGroupManager::clearActiveValues() noexcept
{
    // An empty filter has mask 0 and value 0 and passes any bitmask, so passesActiveValues() rules
    // nothing out until a layer sets a value.
    valueFilter = {};
    ignorableFilters = {};
    numIgnorableFilters = 0;
}

void ComplexGroupManager::rebuildLayout()
{
    const juce::ScopedLock bl (buildLock);

    // A ScopedUpdateDelayer holds the build lock for its whole life, so its own thread alone can
    // find the flag set here; others wait at the lock above.
    if (updatesDelayed)
        return;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (stateLock);

        eventLayers.clear();
        voiceStartLayers.clear();
        gainLayers.clear();
        tableFadeLayerIndex = 255;
        clearActiveValues();

        int position = 0;

        for (int i = 0; i < layers.size(); ++i)
        {
            auto* l = layers.getUnchecked (i);
            const int width = getNumBitsForGroups (l->numGroups);

            l->layerIndex = (uint8_t) i;
            l->bitOffset = (uint8_t) juce::jmin (63, position);
            // Three groups need two bits: at position 0 the mask is 0b11. If the layer is
            // ignorable, its ignore bit is bit 2 and the next layer starts at bit 3. A field that
            // would reach past bit 63 gets mask 0.
            l->valueMask = (width == 0 || position + width > 64) ? 0
                         : (((std::uint64_t) 1 << width) - 1) << position;

            if (l->logicType == TableFade)
                tableFadeLayerIndex = (uint8_t) i;

            position += width;

            if (l->hasFlag (Ignorable))
            {
                l->ignoreMask = position < 64 ? (std::uint64_t) 1 << position : 0;
                ++position;
            }
            else
            {
                l->ignoreMask = 0;
            }

            // A layer with several roles goes into several lists. Filling them in layer order sets
            // the order in which the layers are called.
            if (l->hasFlag (VoiceStartLayer))  voiceStartLayers.add (l);
            if (l->hasFlag (EventLayer))       eventLayers.add (l);
            if (l->hasFlag (GainLayer))        gainLayers.add (l);
        }
    }

    // A sound is either in a group of an ignorable layer or ignores it, never both.
    juce::Array<std::pair<std::uint64_t, std::uint64_t>> ignorableMasks;

    for (auto* l : layers)
        if (l->hasFlag (Ignorable))
            ignorableMasks.add ({ l->valueMask, l->ignoreMask });

    if (! ignorableMasks.isEmpty())
    {
        forEachSound ([&ignorableMasks] (SynthSoundWithBitmask& s)
        {
            auto b = s.getBitmask();

            // A sound with both kinds of bits loses both and ends up in no group of that layer:
            // with masks 0b011 and 0b100, the bitmask 0b101 becomes 0.
            for (const auto& [values, ignore] : ignorableMasks)
                if ((b & values) != 0 && (b & ignore) != 0)
                    b &= ~(values | ignore);

            if (b != s.getBitmask())
                s.setBitmask (b, false);
        });
    }

    // The lookup is built from the new masks and the corrected bitmasks, so it has to follow both
    // steps. It takes the build lock again, which the same thread may do.
    rebuildCachedGroups();
    prepareLayers();
}

//==============================================================================
void ComplexGroupManager::forEachSound (const std::function<void (SynthSoundWithBitmask&)>& f) const
{
    if (sampler != nullptr)
    {
        ModulatorSampler::SoundIterator it (*sampler);

        while (auto* s = it.getNextSound())
            f (*s);

        return;
    }

    // Without a sampler, sounds that carry no bitmask are passed over.
    for (int i = 0; i < synth.getNumSounds(); ++i)
        if (auto* s = dynamic_cast<SynthSoundWithBitmask*> (synth.getSound (i).get()))
            f (*s);
}

void ComplexGroupManager::rebuildFromNotification()
{
    // A failed try means another thread is changing the layers. The updater then comes back
    // through this method on the message thread, again and again until the lock is free.
    const juce::ScopedTryLock bl (buildLock);

    if (bl.isLocked())
        rebuildCachedGroups();
    else
        updater.triggerAsyncUpdate();
}

void ComplexGroupManager::rebuildCachedGroups()
{
    const juce::ScopedLock bl (buildLock);
    juce::Array<Layer*> cachedLayers;

    for (auto* l : layers)
        if (l->hasFlag (Cached))
            cachedLayers.add (l);

    auto newGroups = std::make_unique<juce::OwnedArray<CachedGroup>>();

    // One group per combination of the cached layers' groups, the first layer outermost.
    juce::Array<Filter> filters { Filter() };

    // The list starts with one open filter, so without cached layers a single group holds all
    // sounds. Cached layers of 3 and 2 groups give 6 filters, in the order 1/1, 1/2, 2/1, 2/2,
    // 3/1, 3/2.
    for (auto* l : cachedLayers)
    {
        juce::Array<Filter> combined;
        combined.ensureStorageAllocated (filters.size() * juce::jmax (1, (int) l->numGroups));

        for (const auto& f : filters)
        {
            for (int g = 0; g < l->numGroups; ++g)
            {
                Filter n;
                n.mask = f.mask | l->valueMask;
                n.ignoreMask = f.ignoreMask | l->ignoreMask;
                // Stored groups count from 1, as 0 means no group: g = 1 at offset 2 gives 0b1000.
                // For g = 254 the number would be 255, which is kept for ignoring, so the ignore
                // bit is used instead.
                n.value = f.value | (g == 254 ? l->ignoreMask : ((std::uint64_t) (g + 1) << l->bitOffset));
                combined.add (n);
            }
        }

        filters.swapWith (combined);
    }

    juce::Array<SynthSoundWithBitmask*> allSounds;
    forEachSound ([&allSounds] (SynthSoundWithBitmask& s) { allSounds.add (&s); });

    newGroups->ensureStorageAllocated (filters.size());

    for (const auto& f : filters)
    {
        auto* g = newGroups->add (new CachedGroup());
        g->filter = f;
    }

    // With a single group the filter is not applied, neither here nor in collectSounds();
    // passesActiveValues() then does the sorting out by layer.
    if (newGroups->size() == 1)
    {
        newGroups->getFirst()->rebuild (allSounds);
    }
    else
    {
        juce::Array<SynthSoundWithBitmask*> matching;

        // A sound that ignores a cached layer passes for each of its groups and so stands in
        // several lists. collectFromGroup() inserts it once even if more than one of them is
        // walked.
        for (auto* g : *newGroups)
        {
            matching.clearQuick();

            for (auto* s : allSounds)
                if (g->filter.passes (s->getBitmask()))
                    matching.add (s);

            g->rebuild (matching);
        }
    }

    // Disk reads and other slow work of the layers happen before the swap.
    for (auto* l : layers)
        l->onRebuild (*this);

    {
        // The lookup, the filters and the start table change under one write lock, so no reader
        // meets the new lists with the old filters.
        ReadWriteSpinLock::ScopedWriteLock sl (stateLock);
        cachedGroups.swap (newGroups);
        clearActiveValues();
        numGroupStartEntries = 0;

        // The layers are reset after the values are cleared, so an active value set during the
        // reset is kept.
        for (auto* l : layers)
            l->resetState (*this);
    }

    // newGroups now holds the old lookup, which no reader can still be inside.
}

int ComplexGroupManager::getNumCachedGroups() const noexcept
{
    return cachedGroups != nullptr ? cachedGroups->size() : 0;
}

//==============================================================================
void ComplexGroupManager::setLayerValue (uint8_t layerIndex, uint8_t value, juce::NotificationType notification) noexcept
{
    ScopedAudioRead sr (*this);

    if (layerIndex >= (uint8_t) juce::jmin (255, layers.size()))
        return;

    auto* l = layers.getUnchecked (layerIndex);
    // The value is shifted into the layer's field: 3 at offset 2 becomes 0b1100. The mask stops a
    // value too large for the field from reaching the neighbouring layer's bits.
    const std::uint64_t bits = value == ignoreValue ? l->ignoreMask : (((std::uint64_t) value << l->bitOffset) & l->valueMask);

    if (! l->hasFlag (Ignorable))
    {
        // Layers that cannot be ignored share one filter. Each replaces its own field and widens
        // the mask, so a sound must match them all together.
        valueFilter.value = (valueFilter.value & ~l->valueMask) | bits;
        valueFilter.mask |= l->valueMask;
        valueFilter.ignoreMask = l->ignoreMask;
    }
    else
    {
        // An ignorable layer needs a filter of its own, because an ignore bit in the shared filter
        // would let a sound past the other layers too.
        IgnorableFilter* entry = nullptr;

        for (int i = 0; i < numIgnorableFilters; ++i)
            if (ignorableFilters[(size_t) i].layerIndex == layerIndex)
                entry = &ignorableFilters[(size_t) i];

        if (entry == nullptr && numIgnorableFilters < maxIgnorableLayers)
        {
            entry = &ignorableFilters[(size_t) numIgnorableFilters++];
            entry->layerIndex = layerIndex;
        }

        if (entry != nullptr)
        {
            // For the ignore value, the stored value lies outside the mask and cannot be matched,
            // which leaves the sounds that carry the ignore bit.
            entry->mask = l->valueMask;
            entry->ignoreMask = l->ignoreMask;
            entry->value = bits;
        }
    }

    // cachedFilter is laid out like a sound's bitmask, so collectSounds() can run it through the
    // filters of the cached groups.
    if (l->hasFlag (Cached))
        cachedFilter = (cachedFilter & ~l->valueMask) | bits;

    l->currentValue.store (value, std::memory_order_relaxed);

    if (l->valueBroadcaster.getNumListeners() > 0)
        l->valueBroadcaster.sendMessage (notification == juce::sendNotificationAsync ? juce::sendNotificationAsync
                                                                                     : juce::sendNotificationSync, value);
}

void ComplexGroupManager::setGroupStartValue (double value, int index, uint8_t layerIndex, uint8_t groupValue) noexcept
{
    if (! juce::isPositiveAndBelow ((int) layerIndex, layers.size()) || ! juce::isPositiveAndBelow (index, (int) numStartValues))
        return;

    for (int i = 0; i < numGroupStartEntries; ++i)
    {
        auto& entry = groupStartTable[(size_t) i];

        if (entry.layerIndex == layerIndex && entry.groupValue == groupValue)
        {
            entry.values[index] = value;

            bool allZero = true;

            for (auto v : entry.values)
                allZero = allZero && v == 0.0;

            if (allZero)
            {
                --numGroupStartEntries;
                // The last entry moves into the gap, so the used part of the table stays dense. If
                // the removed entry is itself the last, it is copied onto itself and then cleared.
                entry = groupStartTable[(size_t) numGroupStartEntries];
                groupStartTable[(size_t) numGroupStartEntries] = {};
            }

            return;
        }
    }

    // A zero needs no new entry, and a full table drops the value.
    if (value == 0.0 || numGroupStartEntries >= maxGroupStartEntries)
        return;

    auto& entry = groupStartTable[(size_t) numGroupStartEntries++];
    entry = {};
    entry.layerIndex = layerIndex;
    entry.groupValue = groupValue;
    entry.values[index] = value;
}

void ComplexGroupManager::clearGroupStartValues (uint8_t layerIndex, uint8_t groupValue) noexcept
{
    for (int i = 0; i < numGroupStartEntries; ++i)
    {
        if (groupStartTable[(size_t) i].layerIndex == layerIndex && groupStartTable[(size_t) i].groupValue == groupValue)
        {
            // A pair has at most one entry, since setGroupStartValue() looks for it before adding,
            // so the search can end here.
            --numGroupStartEntries;
            groupStartTable[(size_t) i] = groupStartTable[(size_t) numGroupStartEntries];
            groupStartTable[(size_t) numGroupStartEntries] = {};
            return;
        }
    }
}

//==============================================================================
bool ComplexGroupManager::passesActiveValues (std::uint64_t bitmask) const noexcept
{
    // With mask 0b11 and value 0b10, the shared filter accepts the bitmask 0b110 and rejects
    // 0b101. A sound must then pass each ignorable layer's filter as well.
    if (! valueFilter.passes (bitmask))
        return false;

    for (int i = 0; i < numIgnorableFilters; ++i)
        if (! ignorableFilters[(size_t) i].passes (bitmask))
            return false;

    return true;
}

void ComplexGroupManager::collectFromGroup (const CachedGroup& g, int key, int velocity, SynthStack<ModulatorSynthSound*>& stack) const noexcept
{
    // The key indexes the array directly, so the caller has to keep it within 0 to 127.
    for (auto* s : g.noteLists[(size_t) key])
        if (passesActiveValues (s->getBitmask()) && s->appliesToVelocity (velocity))
            stack.insertIfAbsent (s);
}

void ComplexGroupManager::collectSounds (const KobuEvent& e, SynthStack<ModulatorSynthSound*>& soundsToBeStarted)
{
    ScopedAudioRead sr (*this);

    // A key transposed out of the MIDI range has no note list and collects nothing.
    const int key = e.getNoteNumber() + e.getTransposeAmount();

    if (! juce::isPositiveAndBelow (key, 128) || cachedGroups == nullptr)
        return;

    const auto& groups = *cachedGroups;

    if (groups.size() == 1)
    {
        collectFromGroup (*groups.getUnchecked (0), key, e.getVelocity(), soundsToBeStarted);
    }
    else
    {
        for (auto* g : groups)
        {
            Filter f = g->filter;

            if (f.passes (cachedFilter))
                collectFromGroup (*g, key, e.getVelocity(), soundsToBeStarted);
        }
    }

    // The voice-start layers run once all groups are collected, so each is given the whole stack,
    // which the choke layer needs to find the new group.
    for (int i = 0; i < voiceStartLayers.size; ++i)
        voiceStartLayers.items[(size_t) i]->onSoundsCollected (*this, soundsToBeStarted);
}

ModulatorSynth::VoiceStartData ComplexGroupManager::getVoiceStartData (const KobuEvent& e, ModulatorSynthSound* sound)
{
    ScopedAudioRead sr (*this);
    ModulatorSynth::VoiceStartData data;

    auto* s = dynamic_cast<SynthSoundWithBitmask*> (sound);

    if (s == nullptr)
        return data;

    const auto bitmask = s->getBitmask();

    // The first entry that fits the sound wins; entries of several layers are not added up.
    // Without a match the data goes back as constructed, with no event or sound filled in.
    for (int i = 0; i < numGroupStartEntries; ++i)
    {
        const auto& entry = groupStartTable[(size_t) i];

        if (! juce::isPositiveAndBelow ((int) entry.layerIndex, layers.size()))
            continue;

        if (getSoundValue (*layers.getUnchecked (entry.layerIndex), bitmask) != entry.groupValue)
            continue;

        data.event = e;
        data.sound = sound;
        data.delaySamples = entry.values[DelayIndex];
        data.startOffset = entry.values[StartOffsetIndex];
        data.fadeInSeconds = entry.values[FadeInIndex];
        data.stopPosition = entry.values[FixedLengthIndex];
        data.targetGain = fromStoredStartGain (entry.values[GainIndex]);
        return data;
    }

    return data;
}

void ComplexGroupManager::handleEventForLayers (const KobuEvent& e)
{
    ScopedAudioRead sr (*this);

    // The reset comes before the event is passed on, so the event layers handle the all-notes-off
    // after their reset.
    if (e.isAllNotesOff())
        for (auto* l : layers)
            l->resetState (*this);

    for (int i = 0; i < eventLayers.size; ++i)
        eventLayers.items[(size_t) i]->handleEvent (*this, e);
}

int ComplexGroupManager::getVoiceStartOffset (const KobuEvent& e, const SynthSoundWithBitmask& sound, int sampleRate)
{
    ScopedAudioRead sr (*this);
    int offset = 0;

    for (int i = 0; i < voiceStartLayers.size; ++i)
    {
        auto* l = voiceStartLayers.items[(size_t) i];
        offset += l->getVoiceStartOffset (*this, e, l->getSoundValue (sound.getBitmask()), sampleRate);
    }

    return offset;
}

int ComplexGroupManager::getVoiceStartOffset (const ModulatorSynthVoice& voice)
{
    auto* sound = dynamic_cast<ModulatorSamplerSound*> (voice.getCurrentlyPlayingSound().get());

    if (sound == nullptr)
        return 0;

    // The rate is known once the sample is preloaded; the audio thread never reads a file.
    double rate = -1.0;

    if (auto* first = sound->getReferenceToSound (0))
        rate = first->getKnownSampleRate();

    // The negated comparison catches a NaN as well as zero and the -1 set above.
    if (! (rate > 0.0))
        rate = sampler != nullptr ? sampler->getSampleRate() : 44100.0;

    return getVoiceStartOffset (voice.getCurrentEvent(), *sound, (int) rate);
}

bool ComplexGroupManager::applyGainModulation (const KobuEvent& e, int voiceIndex, float* gainValues, int startIndex, int numValues,
                                               std::uint64_t bitmask, bool isFirstBlock)
{
    ScopedAudioRead sr (*this);
    bool changed = false;

    // The call stands left of the || so that each gain layer runs even after an earlier one has
    // reported a change.
    for (int i = 0; i < gainLayers.size; ++i)
        changed = gainLayers.items[(size_t) i]->applyGainModulation (e, voiceIndex, gainValues, startIndex, numValues, bitmask, isFirstBlock)
                  || changed;

    return changed;
}

int ComplexGroupManager::getCrossfadeTableIndex (std::uint64_t bitmask)
{
    ScopedAudioRead sr (*this);

    if (tableFadeLayerIndex >= (uint8_t) layers.size())
        return -1;

    const auto value = getSoundValue (*layers.getUnchecked (tableFadeLayerIndex), bitmask);
    // Group 3 gives table 2. A sound in no group gives 0 - 1 = -1, the same answer as without the
    // layer.
    return value == ignoreValue ? 254 : (int) value - 1;
}

//==============================================================================
SynthSoundWithBitmask* ComplexGroupManager::getVoiceSound (const ModulatorSynthVoice& v) noexcept
{
    return dynamic_cast<SynthSoundWithBitmask*> (v.getCurrentlyPlayingSound().get());
}

void ComplexGroupManager::fadeOutVoice (ModulatorSynthVoice& v, double seconds) noexcept
{
    auto& fade = v.getVolumeFade();

    if (seconds == 0.0)
    {
        v.setEventGain (0.0f);
        fade.current = fade.target = 0.0f;
        fade.remaining = 0;
        return;
    }

    // At 44100 Hz, 0.05 s gives n = 2205, and a voice at level 1.0 then goes down by 1/2205 per
    // step.
    const int n = (int) std::floor (v.getSampleRate() * seconds);

    if (fade.target != 0.0f)
    {
        fade.target = 0.0f;
        fade.total = fade.remaining = juce::jmax (0, n);

        if (n >= 1)
        {
            fade.step = (0.0f - fade.current) / (float) n;
        }
        else
        {
            // A fade shorter than one sample has no room for steps, so the gain drops at once and
            // nothing is divided by zero.
            fade.current = 0.0f;
            v.setEventGain (0.0f);
        }
    }
    else if (n != fade.total)
    {
        // The voice is already fading to zero. A new length starts again from the current level,
        // while the same length leaves the fade alone, so repeated calls do not stretch it.
        fade.total = fade.remaining = juce::jmax (0, n);

        if (n >= 1)
        {
            fade.step = (fade.target - fade.current) / (float) n;
        }
        else
        {
            fade.current = fade.target;
            v.setEventGain (fade.target);
        }
    }
}

//==============================================================================
void ComplexGroupManager::prepare (const ProcessSpecs& specs)
{
    const juce::ScopedLock bl (buildLock);
    processSpecs = specs;
    // The caller's voice index pointer is not kept, and the layers get null for it too.
    processSpecs.voiceIndex = nullptr;
    prepareLayers();
}

void ComplexGroupManager::prepareLayers()
{
    const juce::ScopedLock bl (buildLock);

    // rebuildLayout() also comes here, possibly before the audio settings are known; prepare()
    // then catches up.
    if (! processSpecs.isPrepared())
        return;

    if (gainLayers.size > 0 && gainBufferSize < processSpecs.blockSize)
    {
        // The allocation happens outside the state lock, and the old buffer is freed with
        // newBuffer, after the write lock has been released. A smaller block size keeps the larger
        // buffer.
        juce::HeapBlock<float> newBuffer ((size_t) processSpecs.blockSize, true);

        {
            ReadWriteSpinLock::ScopedWriteLock sl (stateLock);
            gainBuffer.swapWith (newBuffer);
            gainBufferSize = processSpecs.blockSize;
        }
    }

    ProcessSpecs controlRate;
    // For example, 48000 Hz and blocks of 512 samples become 6000 Hz and 64 values.
    controlRate.sampleRate = processSpecs.sampleRate * 0.125;
    controlRate.blockSize = (int) (processSpecs.blockSize * 0.125);
    controlRate.numChannels = 1;
    controlRate.voiceIndex = processSpecs.voiceIndex;

    ReadWriteSpinLock::ScopedWriteLock sl (stateLock);

    for (auto* l : layers)
        l->prepare (controlRate);
}

void ComplexGroupManager::setGlobalModulatorSource (GlobalModulatorSource* source)
{
    const juce::ScopedLock bl (buildLock);
    ReadWriteSpinLock::ScopedWriteLock sl (stateLock);
    // The source has to be in place before the layers resolve it below.
    globalModSource = source;

    // Cross-fade layers resolve their source again.
    for (auto* l : layers)
        if (l->logicType == XFade)
            l->onPropertyChange (GroupManagerIds::sourceType, l->layerTree[GroupManagerIds::sourceType]);
}

void ComplexGroupManager::setGroupStartCallback (int layerIndex, VoiceStartCallback* callback)
{
    // The check is against the number of slots, not of layers, so a callback can be set before its
    // layer exists. It belongs to the index, not to a layer.
    if (juce::isPositiveAndBelow (layerIndex, maxNumLayers))
    {
        ReadWriteSpinLock::ScopedWriteLock sl (stateLock);
        groupStartCallbacks[(size_t) layerIndex] = callback;
    }
}

ComplexGroupManager::VoiceStartCallback* ComplexGroupManager::getGroupStartCallback (int layerIndex) const noexcept
{
    // The slots are weak references: a callback that has been deleted reads as null, just like an
    // index out of range.
    return juce::isPositiveAndBelow (layerIndex, maxNumLayers) ? groupStartCallbacks[(size_t) layerIndex].get() : nullptr;
}

} // namespace kobu
