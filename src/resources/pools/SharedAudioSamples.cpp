/*
 * Moves the sample memory of a pool entry into a counted holder, and compares channel pointers to
 * tell whether that has already happened, so shareEntrySamples() can be called after every read.
 */
#include "resources/pools/SharedAudioSamples.h"

#include "resources/pools/SharedPool.h"

namespace kobu
{

bool SharedAudioSamples::isShownBy (const juce::AudioSampleBuffer& buffer) const noexcept
{
    if (buffer.getNumChannels() != samples.getNumChannels() || buffer.getNumSamples() != samples.getNumSamples())
        return false;

    // Addresses are compared, not sample values: equal audio in other memory still needs a new
    // holder.
    for (int ch = 0; ch < samples.getNumChannels(); ++ch)
        if (buffer.getReadPointer (ch) != samples.getReadPointer (ch))
            return false;

    return true;
}

void SharedAudioSamples::shareEntrySamples (Entry& entry)
{
    if (auto* current = dynamic_cast<SharedAudioSamples*> (entry.dataStorage.get()); current != nullptr && current->isShownBy (entry.data))
        return;

    // The move takes the memory itself: the samples stay where they are, only their owner changes.
    Ptr holder (new SharedAudioSamples (std::move (entry.data)));
    auto& owned = holder->samples;

    if (owned.getNumChannels() > 0)
        entry.data.setDataToReferTo (owned.getArrayOfWritePointers(), owned.getNumChannels(), owned.getNumSamples());
    else
        entry.data = juce::AudioSampleBuffer();

    // Comes last: it may drop the final count on the previous holder, and by now the entry's data
    // no longer points into that memory.
    entry.dataStorage = holder.get();
}

SharedAudioSamples::Ptr SharedAudioSamples::getHolder (Entry& entry)
{
    shareEntrySamples (entry);
    return dynamic_cast<SharedAudioSamples*> (entry.dataStorage.get());
}

} // namespace kobu
