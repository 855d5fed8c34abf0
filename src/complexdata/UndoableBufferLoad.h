#pragma once

#include "complexdata/MultiChannelAudioBuffer.h"

namespace kobu
{

/** The undoable load of an audio-file buffer: perform loads the new reference, undo the one the
    buffer held before, each through the buffer's own load without a further undo step.

    The step keeps the buffer alive while it is in the undo history. Both return true (the step
    took place) whatever the load gave, and false once the buffer is gone.
*/
class UndoableBufferLoad : public juce::UndoableAction
{
public:
    UndoableBufferLoad (MultiChannelAudioBuffer* buffer, const juce::String& newReference, const juce::String& oldReference);

    bool perform() override;
    bool undo() override;

private:
    /** Loads the reference with the undo manager switched off for the call. */
    bool load (const juce::String& referenceToLoad);

    MultiChannelAudioBuffer::Ptr buffer;
    const juce::String newValue, oldValue;

    JUCE_DECLARE_NON_COPYABLE (UndoableBufferLoad)
};

} // namespace kobu
