#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

template <typename DataType> class PoolEntry;

//==============================================================================
/**
    The memory of an audio-pool entry's samples, in a counted holder of its own: the entry's
    data refers to it, and the entry keeps it as its data storage (PoolEntry::dataStorage).

    Whoever points into the samples without copying them (a script's buffers over a pooled
    file) keeps the holder as well. A reload of the file at the same length and channel count
    writes the new samples into this memory, so everyone who shows them sees the new ones; a
    reload of another shape gives the entry a new holder, and this one, with the old samples,
    lives on as long as anyone keeps it.

    @code
    readAudioFile (afm, stream, entry.data, properties);  // may give the data new memory
    SharedAudioSamples::shareEntrySamples (entry);         // that memory moves into a holder
    auto holder = SharedAudioSamples::getHolder (entry);   // keep it while pointing into it
    @endcode
*/
class SharedAudioSamples : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SharedAudioSamples>;
    using Entry = PoolEntry<juce::AudioSampleBuffer>;

    ~SharedAudioSamples() override = default;

    /** Lets the entry's data refer to memory that a holder owns. Data that refers to its
        holder's memory already stays as it is; data that owns its memory (read for the first
        time, or read again at another shape) hands that memory over to a new holder without a
        copy, and the entry lets go of its previous holder.
    */
    static void shareEntrySamples (Entry& entry);

    /** The holder of the memory that the entry's data shows (after shareEntrySamples()). */
    static Ptr getHolder (Entry& entry);

    /** The samples (those who show them may write into them, as into the entry's data). */
    juce::AudioSampleBuffer& getSamples() noexcept                { return samples; }

private:
    explicit SharedAudioSamples (juce::AudioSampleBuffer&& ownedSamples) : samples (std::move (ownedSamples)) {}

    /** Whether the buffer refers to exactly this holder's memory. */
    bool isShownBy (const juce::AudioSampleBuffer& buffer) const noexcept;

    juce::AudioSampleBuffer samples;

    JUCE_DECLARE_NON_COPYABLE (SharedAudioSamples)
};

} // namespace kobu
