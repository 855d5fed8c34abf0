#pragma once

#include "update/ReadWriteSpinLock.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SampleMap.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace kobu
{

/**
    A sound collector that keeps the sampler's sounds sorted by round-robin group, so that a
    note-on only asks the sounds of the current group whether they play the note, instead of
    every sound of the map.

    The table holds one list per group, 1 to the sampler's "RRGroupAmount", with counted
    references to the sounds whose "RRGroup" names that group, in the order of the sampler's
    sounds. Sounds of group 0 or of a group beyond the amount are in no list and never play
    while the collector is installed. The sampler does not advance its current group on
    note-on while a collector is installed: the group in force is the one last set on it.

    The collector builds its first table when it is made, so that a note right after the
    installation already finds its sounds; afterwards the sample map's news (a new map, added
    or removed sounds, a changed "RRGroup") each ask for a rebuild on the message thread, and a
    burst of them gives one.

    @code
    sampler.setSortByRRGroup (true);    // builds a collector and installs it under the AudioLock
    @endcode

    Threads: collectSounds() runs on the audio thread and reads the table under the read side
    of the collector's lock; a rebuild sorts the sounds aside, holds the write side only to swap
    the new table in, and lets go of the old one after the lock is released. The table keeps
    its sounds alive until it is replaced.
*/
class ModulatorSampler::GroupedRoundRobinCollector : public ModulatorSynth::SoundCollectorBase,
                                                    public SampleMap::Listener,
                                                    public juce::AsyncUpdater
{
public:
    /** Registers with the sampler's sample map and sorts its sounds at once. */
    explicit GroupedRoundRobinCollector (ModulatorSampler& sampler);
    ~GroupedRoundRobinCollector() override;

    //==============================================================================
    /** Offers the sounds of the sampler's current group to the sampler's own test, with the
        event's channel, its note number as it stands (the transpose amount is not added) and
        its velocity. Audio thread; allocates nothing.
    */
    void collectSounds (const KobuEvent& e, SynthStack<ModulatorSynthSound*>& soundsToBeStarted) KOBU_NONBLOCKING override;

    //==============================================================================
    void sampleMapChanged (PoolHelpers::Reference) override     { triggerAsyncUpdate(); }
    void samplePropertyChanged (ModulatorSamplerSound* sound, const juce::Identifier& id, const juce::var& newValue) override;
    void sampleAmountChanged() override                         { triggerAsyncUpdate(); }
    void sampleMapCleared() override                            { triggerAsyncUpdate(); }

    void handleAsyncUpdate() override                           { rebuildGroups(); }

    //==============================================================================
    /** Sorts the sampler's sounds into a new table and swaps it in. False when the sound list
        could not be read (another thread was changing it; its news asks for the next rebuild).
        Not for the audio thread.
    */
    bool rebuildGroups();

    /** The number of group lists of the table in force. */
    int getNumGroups() const noexcept;

    /** The number of sounds in the list of a group (1-based), 0 for other numbers. */
    int getNumSoundsInGroup (int group) const noexcept;

private:
    using GroupTable = std::vector<juce::ReferenceCountedArray<ModulatorSamplerSound>>;

    ModulatorSampler* getSampler() const noexcept;

    mutable ReadWriteSpinLock lock;
    juce::WeakReference<Processor> sampler;
    GroupTable groups;

    JUCE_DECLARE_NON_COPYABLE (GroupedRoundRobinCollector)
};

} // namespace kobu
