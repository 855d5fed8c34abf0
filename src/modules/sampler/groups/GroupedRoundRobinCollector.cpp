/*
 * Keeps the sounds in one list per round-robin group and answers note-ons from the list of the
 * current group. Changes reported by the sample map lead through the async updater to
 * rebuildGroups, which fills a local table and swaps it with the one collectSounds reads. The
 * sampler is held weakly, so each use first checks that it still exists.
 */
#include "modules/sampler/groups/GroupedRoundRobinCollector.h"

#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/ModulatorSamplerSound.h"

namespace kobu
{

ModulatorSampler::GroupedRoundRobinCollector::GroupedRoundRobinCollector (ModulatorSampler& s)
    : sampler (&s)
{
    if (auto* map = s.getSampleMap())
        map->addListener (this);

    // Without a first table every note between the installation and the first message-thread
    // rebuild would start nothing.
    if (! rebuildGroups())
        triggerAsyncUpdate();
}

ModulatorSampler::GroupedRoundRobinCollector::~GroupedRoundRobinCollector()
{
    // Drops a queued rebuild, so that no update reaches the collector after its destruction.
    cancelPendingUpdate();

    if (auto* s = getSampler())
        if (auto* map = s->getSampleMap())
            map->removeListener (this);
}

ModulatorSampler* ModulatorSampler::GroupedRoundRobinCollector::getSampler() const noexcept
{
    // The reference is typed as the Processor base, but the constructor fills it with a
    // ModulatorSampler, which is what makes the static cast valid.
    return static_cast<ModulatorSampler*> (sampler.get());
}

//==============================================================================
void ModulatorSampler::GroupedRoundRobinCollector::collectSounds (const KobuEvent& e, SynthStack<ModulatorSynthSound*>& soundsToBeStarted)
{
    auto* s = getSampler();

    if (s == nullptr)
        return;

    ReadWriteSpinLock::ScopedReadLock sl (lock);

    // The current group is 1-based; 0 wraps round and finds no list either.
    const auto index = (unsigned int) ((int) s->getGroupSelection().currentGroup - 1);

    // A current group of 0 becomes -1 and then 4294967295 as unsigned, so this one comparison
    // catches both ends of the range.
    if (index >= (unsigned int) groups.size())
        return;

    const int channel = e.getChannel();
    const int note = e.getNoteNumber();
    const float velocity = (float) e.getVelocity() / 127.0f;

    for (auto* sound : groups[(size_t) index])
        if (s->soundCanBePlayed (sound, channel, note, velocity))
            soundsToBeStarted.insert (sound);
}

//==============================================================================
void ModulatorSampler::GroupedRoundRobinCollector::samplePropertyChanged (ModulatorSamplerSound*, const juce::Identifier& id, const juce::var&)
{
    // Other properties don't affect the sorting: channel, note and velocity are tested afresh for
    // each note by soundCanBePlayed.
    if (id == SamplePropertyIds::RRGroup)
        triggerAsyncUpdate();
}

bool ModulatorSampler::GroupedRoundRobinCollector::rebuildGroups()
{
    auto* s = getSampler();

    if (s == nullptr)
        return false;

    const int numGroups = (int) s->getAttribute (ModulatorSampler::RRGroupAmount);
    GroupTable table ((size_t) juce::jmax (0, numGroups));
    // Stays true when there are no groups, since then no sound has to be read and the empty table
    // is complete.
    bool couldRead = true;

    if (numGroups > 0)
    {
        ModulatorSampler::SoundIterator it (*s);
        couldRead = it.canIterate();

        while (auto* sound = it.getNextSound())
        {
            const int group = (int) sound->getSampleProperty (SamplePropertyIds::RRGroup);

            if (group >= 1 && group <= numGroups)
                table[(size_t) (group - 1)].add (sound);
        }
    }

    {
        // The swap happens even when the sounds could not be read; the return value is what tells
        // the caller to ask for another rebuild.
        ReadWriteSpinLock::ScopedWriteLock sl (lock);
        groups.swap (table);
    }

    // The old table goes here, outside the lock: releasing a sound may delete it.
    return couldRead;
}

int ModulatorSampler::GroupedRoundRobinCollector::getNumGroups() const noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (lock);
    return (int) groups.size();
}

int ModulatorSampler::GroupedRoundRobinCollector::getNumSoundsInGroup (int group) const noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (lock);
    // Group 0 gives -1, which fails the range test, so the result is 0 without touching the table.
    return juce::isPositiveAndBelow (group - 1, (int) groups.size()) ? groups[(size_t) (group - 1)].size() : 0;
}

} // namespace kobu
