/*
 * Keeps one colour per key in an atomic, so that a reader never sees a half-written value, and
 * passes short non-note messages to a list of listeners. A block goes through JUCE's note handling
 * first, then to the listeners if the list's lock is free. Releasing all notes is deferred to the
 * updater's callback.
 */
#include "frontend/util/CustomKeyboardState.h"

namespace kobu
{

CustomKeyboardState::CustomKeyboardState()
    : SafeChangeBroadcaster ("Keyboard State")
{
    // Every key starts without a colour; the notifications collapse into one delivery.
    for (int i = 0; i < 128; ++i)
        setColourForKey (i, juce::Colours::transparentBlack);
}

CustomKeyboardState::~CustomKeyboardState() = default;

void CustomKeyboardState::setColourForKey (int noteNumber, juce::Colour colour)
{
    if (juce::isPositiveAndBelow (noteNumber, 128))
        keyColours[noteNumber].store (colour.getARGB());

    sendAsynchronousChangeMessage();
}

void CustomKeyboardState::AllNotesOffUpdater::handleAsyncUpdate()
{
    // Channel 0 stands for all sixteen. This must precede reset(), which clears the held notes:
    // afterwards there would be nothing to release and the note listeners would not be told.
    state.allNotesOff (0);
    state.reset();
}

void CustomKeyboardState::addMessageListener (MessageListener* l)
{
    if (l == nullptr)
        return;

    const juce::ScopedLock sl (messageListenerLock);
    messageListeners.addIfNotAlreadyThere (l);
}

void CustomKeyboardState::removeMessageListener (MessageListener* l)
{
    const juce::ScopedLock sl (messageListenerLock);
    messageListeners.removeAllInstancesOf (l);
}

int CustomKeyboardState::getNumMessageListeners() const
{
    const juce::ScopedLock sl (messageListenerLock);
    return messageListeners.size();
}

void CustomKeyboardState::processNextMidiBuffer (juce::MidiBuffer& buffer, int startSample, int numSamples,
                                                 bool injectIndirectEvents)
{
    // Runs before the lock is tried, so notes are handled even in a block whose other messages are
    // skipped.
    juce::MidiKeyboardState::processNextMidiBuffer (buffer, startSample, numSamples, injectIndirectEvents);

    // The audio thread never waits for the list: while a listener is being added or removed,
    // this block's messages are not passed on.
    const juce::ScopedTryLock sl (messageListenerLock);

    if (! sl.isLocked() || messageListeners.isEmpty())
        return;

    for (const auto metadata : buffer)
    {
        // The end is exclusive: with start 64 and 64 samples, position 127 passes and 128 does
        // not.
        if (metadata.samplePosition < startSample || metadata.samplePosition >= startSample + numSamples)
            continue;

        // Longer messages (system exclusive) would be copied onto the heap.
        if (metadata.numBytes < 1 || metadata.numBytes > 3)
            continue;

        // Drops the channel: 0x93 becomes 0x90. System messages such as 0xf8 become 0xf0 and are
        // passed on.
        const auto status = metadata.data[0] & 0xf0;

        if (status == 0x80 || status == 0x90)
            continue;

        const juce::MidiMessage m (metadata.data, metadata.numBytes, (double) metadata.samplePosition);

        for (auto* l : messageListeners)
            l->handleMessage (m);
    }
}

juce::Colour CustomKeyboardState::getColourForKey (int noteNumber) const noexcept
{
    if (! juce::isPositiveAndBelow (noteNumber, 128))
        return juce::Colours::transparentBlack;

    return juce::Colour (keyColours[noteNumber].load());
}

} // namespace kobu
