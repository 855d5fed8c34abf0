/*
 * Perform and undo share one load routine and differ only in the reference they hand to it.
 */
#include "complexdata/UndoableBufferLoad.h"

namespace kobu
{

UndoableBufferLoad::UndoableBufferLoad (MultiChannelAudioBuffer* b, const juce::String& newReference, const juce::String& oldReference)
    : buffer (b), newValue (newReference), oldValue (oldReference)
{
}

bool UndoableBufferLoad::perform()
{
    return load (newValue);
}

bool UndoableBufferLoad::undo()
{
    return load (oldValue);
}

bool UndoableBufferLoad::load (const juce::String& referenceToLoad)
{
    if (buffer == nullptr)
        return false;

    const auto wasUsingUndo = buffer->isUsingUndoManager();
    // Puts back the former setting on every way out, instead of simply true, so a buffer that had
    // undo off keeps it off.
    const juce::ScopeGuard restore { [this, wasUsingUndo] { buffer->setUseUndoManager (wasUsingUndo); } };

    buffer->setUseUndoManager (false);
    buffer->fromBase64String (referenceToLoad);
    return true;
}

} // namespace kobu
