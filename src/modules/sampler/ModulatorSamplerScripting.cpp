// The ScriptableSampler side of ModulatorSampler: what the script API asks of the sampler.

#include "modules/sampler/ModulatorSampler.h"

#include "frontend/OverlayMessageBroadcaster.h"
#include "frontend/controller/MainController.h"
#include "modules/sampler/ModulatorSamplerHelpers.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "resources/handlers/FrontendHandler.h"
#include "modules/sampler/ModulatorSamplerVoice.h"
#include "modules/sampler/SampleMap.h"
#include "modules/sampler/SampleMapObserverLink.h"
#include "modules/sampler/SampleSelection.h"
#include "modules/sampler/import/SfzImporter.h"
#include "streaming/loader/StreamingSamplerSoundPool.h"

#include <cmath>

namespace kobu
{

namespace samplerScripting
{
    // Null, or a sound of another type, gives null: the getters below then answer with an empty
    // value instead of failing.
    const ModulatorSamplerSound* asSamplerSound (const ModulatorSynthSound* s)
    {
        return dynamic_cast<const ModulatorSamplerSound*> (s);
    }

    // The position of a name is the stored gainMatchingMode (0 is "None", 1 is "Volume"), read and
    // written through this list: a new order would change the meaning of stored modes.
    const juce::StringArray gainMatchingNames { "None", "Volume", "Offset", "undefined" };

    using GroupSelection = ModulatorSampler::GroupSelection;

    /** The index of the event's entry among the counted ones (-1 when it has none). */
    int findGroupEntry (const GroupSelection* entries, int numEntries, uint16_t eventId) noexcept
    {
        // The first match wins, and entries from numEntries on are not looked at, whatever they
        // still hold.
        for (int i = 0; i < numEntries; ++i)
            if (entries[i].eventId == eventId)
                return i;

        return -1;
    }

    /** Keeps the current choice in the event's entry, so that its note-on plays it. */
    void keepGroupChoiceForEvent (GroupSelection* entries, int numEntries, int eventId, const GroupSelection& choice) noexcept
    {
        // -1 stands for no event. It is tested before the cast below, which would turn it into
        // 65535, an id that an entry can hold.
        if (eventId == -1)
            return;

        const auto index = findGroupEntry (entries, numEntries, (uint16_t) eventId);

        // An event without an entry is left alone: entries are added by setActiveGroupForEvent(),
        // not here.
        if (index >= 0)
            ModulatorSamplerHelpers::copyGroupChoice (choice, entries[index]);
    }
} // namespace samplerScripting

//==============================================================================
void ModulatorSampler::loadSampleMapAsync (const PoolHelpers::Reference& reference)
{
    // The reference is captured by value, as the job may run after this call has returned.
    callWithVoicesKilled ([reference] (Processor* p)
    {
        if (auto* s = dynamic_cast<ModulatorSampler*> (p))
            s->loadSampleMap (reference);

        return SafeFunctionCall::succeeded;
    }, false);
}

void ModulatorSampler::loadSampleMapTreeAsync (const juce::ValueTree& tree, bool refreshPreload)
{
    // Copying a ValueTree copies a handle to the same data: what the caller changes in the tree
    // before the job runs is loaded too. A caller that goes on editing has to pass a deep copy.
    callWithVoicesKilled ([tree, refreshPreload] (Processor* p)
    {
        auto* s = dynamic_cast<ModulatorSampler*> (p);

        if (s == nullptr)
            return SafeFunctionCall::succeeded;

        s->sampleMap->loadFromTree (tree);

        // Comes after the load, so that the preload sizes are worked out for the new sounds.
        if (refreshPreload)
        {
            s->refreshPreloadSizesOrMarkPending();
            s->refreshMemoryUsage (false);
        }

        return SafeFunctionCall::succeeded;
    }, false);
}

void ModulatorSampler::clearSampleMapAsync()
{
    callWithVoicesKilled ([] (Processor* p)
    {
        if (auto* s = dynamic_cast<ModulatorSampler*> (p))
            s->sampleMap->clear (juce::sendNotificationAsync);

        return SafeFunctionCall::succeeded;
    }, false);
}

juce::String ModulatorSampler::getCurrentSampleMapId() const
{
    return sampleMap != nullptr ? sampleMap->getId().toString() : juce::String();
}

juce::String ModulatorSampler::getSampleMapReferenceText() const
{
    if (sampleMap == nullptr)
        return {};

    const auto reference = sampleMap->getReference();
    // A map without a valid reference gives the same empty text as no map at all.
    return reference.isValid() ? reference.getReferenceString() : juce::String();
}

void ModulatorSampler::addSampleMapObserver (SampleMapObserver* observer)
{
    if (observer == nullptr || sampleMap == nullptr)
        return;

    // An observer has one link at most: adding it again changes nothing, so it is not told twice.
    for (auto* link : observerLinks)
        if (link->getObserver() == observer)
            return;

    // Links whose observer went are dropped here, so that the list does not grow.
    for (int i = observerLinks.size(); --i >= 0;)
        if (observerLinks.getUnchecked (i)->getObserver() == nullptr)
            observerLinks.remove (i);

    observerLinks.add (new SampleMapObserverLink (*sampleMap, *observer));
}

void ModulatorSampler::removeSampleMapObserver (SampleMapObserver* observer)
{
    // Walks backwards, since a removal moves the later entries down. Links whose observer is gone
    // are dropped on the way, so a call with null only tidies the list.
    for (int i = observerLinks.size(); --i >= 0;)
    {
        auto* o = observerLinks.getUnchecked (i)->getObserver();

        if (o == observer || o == nullptr)
            observerLinks.remove (i);
    }
}

juce::ValueTree ModulatorSampler::getSampleMapTree() const
{
    return sampleMap != nullptr ? sampleMap->getValueTree() : juce::ValueTree();
}

juce::Result ModulatorSampler::importSfzFile (const juce::File& file, juce::ValueTree& result)
{
    // The importer reports a bad file by throwing. That one error type becomes a failed Result
    // with its text; an exception of another type passes through to the caller.
    try
    {
        result = SfzImporter (file).createSampleMap();
    }
    catch (const SfzImporter::SfzParsingError& e)
    {
        // Emptied, so that a caller who reuses its tree does not go on with an earlier import.
        result = {};
        return juce::Result::fail (e.toString());
    }

    return juce::Result::ok();
}

std::unique_ptr<juce::AudioFormatReader> ModulatorSampler::createSampleReader (const juce::File& file)
{
    auto* formats = getSampleFormats();

    // Null for a missing file or when no formats are at hand. The format manager also returns null
    // for a file that none of its formats can read, so callers must test the result in any case.
    if (! file.existsAsFile() || formats == nullptr)
        return {};

    return std::unique_ptr<juce::AudioFormatReader> (formats->createReaderFor (file));
}

//==============================================================================
ScriptableSampler::SoundList ModulatorSampler::getSamplerSounds() const
{
    // A snapshot: sounds that are added to the sampler later do not show up in it.
    SoundList list;
    SoundIterator it (*this);

    while (auto* s = it.getNextSound())
        list.add (s);

    return list;
}

ModulatorSynthSound::Ptr ModulatorSampler::getSamplerSoundAt (int index) const
{
    // The index is checked first, so that a script may ask for any number: outside the list the
    // answer is null.
    return juce::isPositiveAndBelow (index, getNumSounds()) ? getSamplerSound (index) : nullptr;
}

juce::Array<juce::Identifier> ModulatorSampler::getSamplePropertyIds() const
{
    return ModulatorSamplerSound::getPropertyIdList();
}

juce::var ModulatorSampler::getSoundProperty (const ModulatorSynthSound* sound, const juce::Identifier& id) const
{
    auto* s = samplerScripting::asSamplerSound (sound);
    // The void var stands both for a sound that is not a sampler sound and for an invalid id.
    return s != nullptr && id.isValid() ? s->getSampleProperty (id) : juce::var();
}

juce::String ModulatorSampler::getSoundPropertyAsText (const ModulatorSynthSound* sound, const juce::Identifier& id) const
{
    auto* s = samplerScripting::asSamplerSound (sound);
    return s != nullptr && id.isValid() ? s->getPropertyAsText (id) : juce::String();
}

void ModulatorSampler::setSoundProperty (ModulatorSynthSound* sound, const juce::Identifier& id, const juce::var& value, bool useUndo)
{
    // Takes effect at once on the calling thread, unlike setSoundPropertyForSounds(), which queues
    // its edit. A sound of another type or an invalid id is ignored without a message.
    if (auto* s = dynamic_cast<ModulatorSamplerSound*> (sound); s != nullptr && id.isValid())
        s->setSampleProperty (id, value, useUndo);
}

juce::Range<int> ModulatorSampler::getSoundPropertyRange (const ModulatorSynthSound* sound, const juce::Identifier& id) const
{
    auto* s = samplerScripting::asSamplerSound (sound);
    return s != nullptr && id.isValid() ? s->getPropertyRange (id) : juce::Range<int>();
}

juce::Array<StreamingSamplerSound*> ModulatorSampler::getMicrophoneSounds (const ModulatorSynthSound* sound) const
{
    // Null microphones are skipped, so a position in this array need not be the microphone index:
    // with microphones 0 and 2 present, microphone 2 is found at position 1. The array does not
    // own the sounds it points to.
    juce::Array<StreamingSamplerSound*> mics;

    if (auto* s = samplerScripting::asSamplerSound (sound))
        for (int i = 0; i < s->getNumMultiMicSamples(); ++i)
            if (auto* mic = s->getReferenceToSound (i))
                mics.add (mic);

    return mics;
}

std::unique_ptr<juce::AudioFormatReader> ModulatorSampler::createMicrophoneReader (const ModulatorSynthSound* sound, int micIndex)
{
    auto* s = samplerScripting::asSamplerSound (sound);
    return s != nullptr ? s->createReaderForMicrophone (micIndex) : nullptr;
}

ModulatorSynthSound::Ptr ModulatorSampler::duplicateSound (const ModulatorSynthSound* sound)
{
    auto* s = samplerScripting::asSamplerSound (sound);
    auto& locks = getMainController()->getEngineLocks();

    // All refusals come before the first change. The audio thread is asked about separately
    // because mayTakeSampleLock() looks at the locks that are held, and an audio thread that holds
    // none could pass it.
    if (s == nullptr || sampleMap == nullptr || locks.isAudioThread (juce::Thread::getCurrentThreadId())
        || ! ModulatorSamplerHelpers::mayTakeSampleLock (locks))
        return nullptr;

    // With the flag set the child becomes a sound at once, on this thread.
    const bool wasDirect = sampleMap->isApplyingChangesDirectly();
    // The previous value is put back after the block, so that a caller who had already set the
    // flag still finds it set.
    sampleMap->setApplyChangesDirectly (true);

    {
        // Held for the append and the preload refresh together, so that no other holder of the
        // SampleLock comes in between.
        LockHelpers::ScopedLock sl (locks, LockHelpers::Type::SampleLock);

        try
        {
            // A tree node has one parent, so the sound's own data cannot be appended a second
            // time: a deep copy is. The undo manager makes the append a step that can be undone.
            sampleMap->getValueTree().appendChild (s->getData().createCopy(), getMainController()->getControlUndoManager());
        }
        catch (const juce::String& error)
        {
            // A sound that cannot be made from the copy: the child stays, the sampler says why.
            if (auto* overlay = dynamic_cast<OverlayMessageBroadcaster*> (getMainController()))
                overlay->sendOverlayMessage (OverlayMessageBroadcaster::SamplesNotFound, error);
        }

        refreshPreloadSizesOrMarkPending();
    }

    sampleMap->setApplyChangesDirectly (wasDirect);

    const int numSounds = getNumSamplerSounds();
    return numSounds > 0 ? getSamplerSound (numSounds - 1) : nullptr;
}

juce::AudioFormatManager* ModulatorSampler::getSampleFormats()
{
    // The pool of the current map comes first, then the one of the project. Without either the
    // result is null, which createSampleReader() takes as "no reader".
    auto* pool = sampleMap != nullptr ? sampleMap->getSoundPool() : nullptr;

    if (pool == nullptr)
        if (auto* project = getMainController()->getSampleManager().getProjectHandler())
            pool = ModulatorSamplerSoundPool::getFrom (project->getPoolCollection());

    return pool != nullptr ? &pool->getFormatManager() : nullptr;
}

bool ModulatorSampler::runWithVoicesKilled (std::function<void()> job)
{
    // The job is copied and may run after this call returns, so what it captures by reference must
    // live until then. It cannot report a failure: the status is succeeded whatever it did.
    return callWithVoicesKilled ([job] (Processor*)
    {
        job();
        return SafeFunctionCall::succeeded;
    }, false);
}

void ModulatorSampler::setSoundPropertyForSounds (const SoundList& sounds, const juce::Identifier& id, const juce::var& value)
{
    if (! id.isValid())
        return;

    // The job holds its own copy of the list, so the caller may change or drop its list at once.
    // The edits leave no undo step.
    callAfterPendingJobs ([sounds, id, value] (Processor*)
    {
        for (const auto& sound : sounds)
            if (auto* s = dynamic_cast<ModulatorSamplerSound*> (sound.get()))
                s->setSampleProperty (id, value, false);

        return SafeFunctionCall::succeeded;
    });
}

void ModulatorSampler::setSoundPropertyForAllSounds (const juce::Identifier& id, const juce::var& value)
{
    if (! id.isValid())
        return;

    // The edit of every sound must not be lost to a writer of the sound list (a map that
    // loads): when the list cannot be read now, the edit runs as a job behind the writer,
    // holding the write side itself so that no other writer comes in between.
    auto edit = [id, value] (Processor* p)
    {
        // The sampler comes from the job's argument and is not captured, which lets the same
        // function go to either of the two queues below.
        auto* s = dynamic_cast<ModulatorSampler*> (p);

        if (s == nullptr)
            return SafeFunctionCall::succeeded;

        // Held over the whole loop, so the sound count and the indices stay valid until the last
        // edit.
        ReadWriteSpinLock::ScopedWriteLock sl (s->getSoundLock());

        for (int i = 0; i < s->getNumSamplerSounds(); ++i)
            if (auto* sound = s->getSamplerSound (i))
                sound->setSampleProperty (id, value, false);

        return SafeFunctionCall::succeeded;
    };

    {
        // The iterator ends with this block. The edit below may run at once on this thread, and it
        // asks for the write side of the list that the iterator reads.
        SoundIterator it (*this);

        // A readable list is not enough: with a job waiting, the sounds edited here could be
        // replaced a moment later and the new values lost with them.
        if (it.canIterate() && ! getMainController()->getSampleManager().hasPendingFunction (this))
        {
            while (auto* sound = it.getNextSound())
                sound->setSampleProperty (id, value, false);

            return;
        }
    }

    // Behind a job that waits (a map that loads), the edit runs after it, on the sounds it
    // brings: handed to the kill-state handler it would run at once while no audio runs, on
    // the sounds that the job then replaces.
    if (getMainController()->getSampleManager().hasPendingFunction (this))
        callAfterPendingJobs (edit);
    else
        callWithVoicesKilled (edit, true);
}

juce::Result ModulatorSampler::selectSoundsByPattern (const juce::String& pattern, SoundList& selection) const
{
    // The search starts from what is already selected, and the set is what it changes. Entries
    // that are not sampler sounds do not get into the set, so they are missing from the new
    // selection too.
    SoundSelection set;

    for (const auto& s : selection)
        if (auto* ms = dynamic_cast<ModulatorSamplerSound*> (s.get()))
            set.addToSelection (ms);

    // A stopped search leaves the list as it was.
    const auto result = kobu::selectSoundsByPattern (pattern, const_cast<ModulatorSampler&> (*this), set);

    if (result.failed())
        return result;

    selection.clearQuick();

    for (const auto& s : set.getItemArray())
        selection.add (s.get());

    return result;
}

// The list is the whole purged state, not an addition to it. With sounds A, B and C, a call with B
// purges B and loads A and C; a later call with C loads B again, and an empty list loads all
// three.
void ModulatorSampler::purgeSoundsAsync (const SoundList& soundsToPurge)
{
    // Taken now and not in the job: a sound that is added before the job runs keeps its own state.
    const auto all = getSamplerSounds();

    callWithVoicesKilled ([all, soundsToPurge] (Processor* p)
    {
        auto* s = dynamic_cast<ModulatorSampler*> (p);

        if (s == nullptr)
            return SafeFunctionCall::succeeded;

        for (const auto& sound : all)
            if (auto* ms = dynamic_cast<ModulatorSamplerSound*> (sound.get()))
                ms->setPurged (soundsToPurge.contains (sound));

        // Must follow the new states: preloadMic() gives a purged microphone a preload size of 0
        // and the others the full size.
        s->refreshPreloadSizesOrMarkPending();
        s->refreshMemoryUsage (false);
        return SafeFunctionCall::succeeded;
    }, false);
}

bool ModulatorSampler::isNoteNumberMapped (int noteNumber) const
{
    SoundIterator it (*this);

    // Whether a sound is purged is not asked here: a key keeps counting as mapped while its
    // samples are unloaded.
    while (auto* s = it.getNextSound())
        if (s->appliesToNote (noteNumber))
            return true;

    return false;
}

//==============================================================================
int ModulatorSampler::getActiveGroupForEventId (int eventId) const
{
    // Without an event the question is about the current choice, which is also the answer below
    // for an event that has no entry.
    if (eventId == -1)
        return (int) currentSelection.currentGroup;

    const auto index = samplerScripting::findGroupEntry (groupSnapshots, numGroupSnapshots, (uint16_t) eventId);
    return (int) (index >= 0 ? groupSnapshots[index] : currentSelection).currentGroup;
}

void ModulatorSampler::setActiveGroupForEvent (int eventId, int group)
{
    // An entry for one group: the mask is empty and allGroups is set. The two go together in all
    // the setters here, allGroups being true exactly when no bit of the mask is set.
    GroupSelection entry;
    entry.eventId = (uint16_t) eventId;
    entry.groupMask = 0;
    entry.allGroups = true;
    entry.groupCount = 0;
    entry.currentGroup = (uint8_t) group;

    // An event has one entry: a later choice for it replaces the earlier one (a second entry
    // would never be found, the first one being found first).
    if (const auto index = samplerScripting::findGroupEntry (groupSnapshots, numGroupSnapshots, entry.eventId); index >= 0)
    {
        groupSnapshots[index] = entry;
        return;
    }

    // Appends behind the counted entries: with two counted, the new one goes to slot 2 and the
    // count becomes 3. The limit keeps the slot inside the array however many events come.
    const int n = numGroupSnapshots;
    groupSnapshots[juce::jlimit (0, maxGroupSnapshots - 1, n)] = entry;
    numGroupSnapshots = juce::jmin (n, maxGroupSnapshots - 2) + 1;
}

// The setters below edit currentSelection, not the entry. This loads the event's choice into it
// first, and keepGroupChoiceForEvent() writes the result back at the end. Without this step the
// edit would start from whatever choice was made last, perhaps for another event. With -1 that is
// intended: the current choice is edited in place.
void ModulatorSampler::startGroupChoiceForEvent (int eventId)
{
    if (eventId == -1)
        return;

    // The first choice for an event starts from a fresh entry; further ones (the values of an
    // array, later calls in the same callback) add to it.
    auto index = samplerScripting::findGroupEntry (groupSnapshots, numGroupSnapshots, (uint16_t) eventId);

    if (index < 0)
    {
        // The fresh entry has group 1, an empty mask and a group count of 0.
        setActiveGroupForEvent (eventId, 1);
        index = numGroupSnapshots - 1;
    }

    ModulatorSamplerHelpers::copyGroupChoice (groupSnapshots[index], currentSelection);
}

// A shorter list is ignored because setMultiGroupState() reads 64 values without knowing the
// length. numSetValues becomes the group count.
void ModulatorSampler::setMultiGroupFromList (int eventId, const int32_t* values, int numValues, int numSetValues)
{
    // A script's MIDI list (128 values) is a group state: its first 64 values choose the groups.
    if (numValues >= 64)
        setMultiGroupState (values, numSetValues, eventId);
}

void ModulatorSampler::setMultiGroupState (const int* values128, int numGroups, int eventId)
{
    startGroupChoiceForEvent (eventId);

    // Each of the 64 bits is written, so nothing of the earlier mask survives. Any value but -1
    // sets its bit, 0 included: with values only at positions 0 and 2 the mask is 5.
    for (int i = 0; i < 64; ++i)
    {
        const auto bit = (std::uint64_t) 1 << i;

        if (values128[i] == -1)
            currentSelection.groupMask &= ~bit;
        else
            currentSelection.groupMask |= bit;

        // Worked out anew in each pass; the value of the last one, for the complete mask, is what
        // stays.
        currentSelection.allGroups = currentSelection.groupMask == 0;
    }

    // Limited before the cast to 8 bits, which would turn 300 into 44. recomputeVoiceLimit()
    // multiplies the requested voice limit by this count when the groups are not crossfaded.
    currentSelection.groupCount = (uint8_t) juce::jlimit (0, 255, numGroups);
    samplerScripting::keepGroupChoiceForEvent (groupSnapshots, numGroupSnapshots, eventId, currentSelection);
}

void ModulatorSampler::setMultiGroupIndex (int eventId, int groupValue, bool enabled)
{
    startGroupChoiceForEvent (eventId);

    // -1 addresses all groups at once: enabled sets all 64 bits, disabled empties the mask and
    // sets allGroups. The count starts again from 0 in both cases.
    if (groupValue == -1)
    {
        currentSelection.groupMask = enabled ? ~(std::uint64_t) 0 : 0;
        currentSelection.allGroups = ! enabled;
        currentSelection.groupCount = 0;
        samplerScripting::keepGroupChoiceForEvent (groupSnapshots, numGroupSnapshots, eventId, currentSelection);
        return;
    }

    // Bits count from 0, and the check also guards the shift, which is undefined from 64 on.
    if (juce::isPositiveAndBelow (groupValue, 64))
    {
        const auto bit = (std::uint64_t) 1 << groupValue;

        if (enabled)
            currentSelection.groupMask |= bit;
        else
            currentSelection.groupMask &= ~bit;

        // Removing the last bit falls back to all groups. From an empty mask, enabling 3 gives
        // mask 8 and allGroups false; disabling 3 gives mask 0 and allGroups true again.
        currentSelection.allGroups = enabled ? false : currentSelection.groupMask == 0;
    }

    const int count = (int) currentSelection.groupCount;
    // The sum is done in int and limited before the cast, so that a count of 0 does not wrap to
    // 255 and 255 does not wrap to 0.
    currentSelection.groupCount = (uint8_t) juce::jlimit (0, 255, enabled ? count + 1 : juce::jmax (count - 1, 0));
    samplerScripting::keepGroupChoiceForEvent (groupSnapshots, numGroupSnapshots, eventId, currentSelection);
}

void ModulatorSampler::setGroupVolume (int group, int gainDecibels)
{
    // Decibels to a linear factor: 0 gives 1.0, -6 gives 10^-0.3, about 0.5. From -100 down the
    // group is silent.
    float gain = gainDecibels < -99 ? 0.0f : (float) std::pow (10.0, gainDecibels * 0.05);

    // std::isnormal() is false for denormals, infinity and NaN, so a gain too large for a float
    // ends as silence and does not reach the audio.
    if (! std::isnormal (gain))
        gain = 0.0f;

    if (group == -1)
        group = (int) currentSelection.currentGroup;

    // setRRGroupAmount() switches this off again but keeps the gains already in the list.
    groupGainsActive = true;

    // Groups count from 1 and the list from 0. Group 0 and groups beyond the list are ignored.
    if (group >= 1 && group <= groupGains.size())
        groupGains.set (group - 1, gain);
}

int ModulatorSampler::getRoundRobinMapEntry (int noteNumber, int velocity) const
{
    // -1 marks a note or velocity outside 0 to 127. Inside, refreshRRMap() has left 0 where no
    // usable sound lies and otherwise the highest group there: sounds in groups 1 to 4 give 4.
    if (! juce::isPositiveAndBelow (noteNumber, 128) || ! juce::isPositiveAndBelow (velocity, 128))
        return -1;

    return (int) (int8_t) rrMap[(size_t) noteNumber][(size_t) velocity];
}

//==============================================================================
juce::String ModulatorSampler::getMicrophoneName (int index) const
{
    // An index out of range gets the name of channel 0, which exists because setNumChannels()
    // keeps at least one channel.
    return getChannelData (juce::isPositiveAndBelow (index, numChannels) ? index : 0).suffix;
}

bool ModulatorSampler::isMicrophonePurged (int index) const
{
    // An index out of range counts as not purged. The flag changes in the job that
    // purgeMicPosition() queues, so a call right after it may still see the old state.
    return juce::isPositiveAndBelow (index, numChannels) && ! getChannelData (index).enabled;
}

//==============================================================================
bool ModulatorSampler::setAllowReleaseStart (int eventId, bool allowed)
{
    // Without an event the state goes to all voices, idle ones included, and the result is true
    // even when there are none.
    if (eventId == -1)
    {
        for (int i = 0; i < getNumVoices(); ++i)
            if (auto* v = getSamplerVoice (i))
                v->setReleaseStartState (allowed ? ModulatorSamplerVoice::releaseStartAllowed
                                                 : ModulatorSamplerVoice::releaseStartOffForAll);
        return true;
    }

    for (auto* v : activeVoices)
    {
        // Both sides are compared as 16-bit ids, the form in which the group entries keep them
        // too.
        if (v->getCurrentEvent().getEventId() == (uint16_t) eventId)
        {
            // The cast needs no check as long as createVoices() adds nothing but
            // ModulatorSamplerVoice and the multi-microphone voice derived from it.
            static_cast<ModulatorSamplerVoice*> (v)->setReleaseStartState (allowed ? ModulatorSamplerVoice::releaseStartAllowed
                                                                                   : ModulatorSamplerVoice::releaseStartOffForNote);
            return true;
        }
    }

    // Tells the caller that no active voice plays this event.
    return false;
}

void ModulatorSampler::setTimestretchOptionsFromJSON (const juce::var& options)
{
    // Read into fresh options, so the ones in use are not the starting point for properties that
    // the JSON leaves out.
    TimestretchOptions o;
    o.fromJSON (options);
    setTimestretchOptions (o);
}

juce::var ModulatorSampler::getReleaseStartOptionsAsJSON() const
{
    auto options = sampleMap != nullptr ? sampleMap->getReleaseStartOptions() : nullptr;
    StreamingSamplerSound::ReleaseStartOptions defaults;
    // Refers to one of the two locals above, so both must stay alive until the properties are
    // copied.
    const auto& o = options != nullptr ? *options : defaults;

    // The returned var takes over this reference-counted object, so it is not deleted here.
    auto* obj = new juce::DynamicObject();
    obj->setProperty ("ReleaseFadeTime", o.releaseFadeTime);
    obj->setProperty ("FadeGamma", juce::jlimit (0.125f, 4.0f, o.fadeGamma));
    obj->setProperty ("UseAscendingZeroCrossing", o.useAscendingZeroCrossing);
    obj->setProperty ("GainMatchingMode", samplerScripting::gainMatchingNames[o.gainMatchingMode]);
    obj->setProperty ("PeakSmoothing", o.peakSmoothing);
    return juce::var (obj);
}

void ModulatorSampler::setReleaseStartOptionsFromJSON (const juce::var& options)
{
    // A new object with the defaults, not a copy of the options in use: a JSON that holds only
    // "ReleaseFadeTime" sets the others back. The map and the microphones are all handed this one
    // object.
    StreamingSamplerSound::ReleaseStartOptions::Ptr o (new StreamingSamplerSound::ReleaseStartOptions());

    const int fade = (int) options.getProperty ("ReleaseFadeTime", o->releaseFadeTime);
    // A fade of -5 becomes 0 and one of 50000 becomes 44100.
    o->releaseFadeTime = juce::jlimit (0, 44100, fade);

    const auto gamma = (float) (double) options.getProperty ("FadeGamma", (double) o->fadeGamma);
    // The finite test comes first because jlimit() works by comparing, and a NaN would pass
    // through it unchanged.
    o->fadeGamma = std::isfinite (gamma) ? juce::jlimit (0.0f, 2.0f, gamma) : 1.0f;

    o->useAscendingZeroCrossing = (bool) options.getProperty ("UseAscendingZeroCrossing", true);

    const auto smoothing = (float) (double) options.getProperty ("PeakSmoothing", (double) o->peakSmoothing);
    // Only a value that is not finite is replaced; a finite one is taken without a limit.
    o->peakSmoothing = std::isfinite (smoothing) ? smoothing : 0.96f;

    const auto modeName = options.getProperty ("GainMatchingMode", "None").toString();
    // Every name of the list counts, "undefined" too (the voices match no gain for it, as for
    // "None"); any other text keeps "None".
    o->gainMatchingMode = juce::jmax (0, samplerScripting::gainMatchingNames.indexOf (modeName));

    if (sampleMap != nullptr)
        sampleMap->setReleaseStartOptions (o);

    // Sounds that are already loaded get the options here, also when there is no map to keep them.
    SoundIterator it (*this);

    while (auto* sound = it.getNextSound())
        for (int i = 0; i < sound->getNumMultiMicSamples(); ++i)
            if (auto* mic = sound->getReferenceToSound (i))
                mic->setReleaseStartOptions (o);
}

void ModulatorSampler::refreshSamplerInterface()
{
    sendSampleListChange();

    if (auto* pool = sampleMap != nullptr ? sampleMap->getSoundPool() : nullptr)
        pool->sendAsynchronousChangeMessage();
}

} // namespace kobu
