#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include "update/RealtimeContext.h"
#include "update/PooledUIUpdater.h"
#include "update/SafeChangeBroadcaster.h"

#include <atomic>

namespace kobu
{

/** The main controller's keyboard state: the notes held on the on-screen keyboards (JUCE's
    MidiKeyboardState), one optional colour per key, and the lowest key that keyboards show.

    Scripts colour keys; keyboards and look-and-feels read the colours while they paint and
    repaint when the state's change message arrives, which is always delivered on the message
    thread. A key without a colour holds transparent black (all 32 bits zero); any other value,
    even a fully transparent colour with other bits set, counts as a colour.

    JUCE's state tells its listeners of notes only. The other short messages of the blocks it
    processes (pitch wheel, controllers, pressure: what an MPE keyboard shows of a note that
    the host plays) go to the message listeners, on the thread that processes the block.
*/
class CustomKeyboardState : public juce::MidiKeyboardState,
                            public SafeChangeBroadcaster
{
public:
    /** All keys without a colour; the lowest key shown is 40. */
    CustomKeyboardState();
    ~CustomKeyboardState() override;

    /** Stores the colour of a key (0 to 127; other numbers store nothing) and, in both cases,
        sends an asynchronous change message. Any thread.
    */
    void setColourForKey (int noteNumber, juce::Colour colour);

    /** The colour of a key; transparent black for none and for numbers outside 0 to 127. */
    juce::Colour getColourForKey (int noteNumber) const noexcept;

    /** True when the key has a colour (its value is not all zero). */
    bool hasColourForKey (int noteNumber) const noexcept        { return getColourForKey (noteNumber).getARGB() != 0; }

    /** The lowest key that keyboards display; setting it sends no message. */
    void setLowestKey (int newLowestKey) noexcept               { lowestKey.store (newLowestKey); }
    int getLowestKey() const noexcept                           { return lowestKey.load(); }

    /** Releases every held key and drops the note-offs that this would inject: on the message
        thread, at most one poll interval later. Wait-free, callable from any thread.
    */
    void requestAllNotesOff() noexcept                          { allNotesOffUpdater.triggerAsyncUpdate(); }

    /** The drawing of keyboards that show this state (see CustomKeyboardLookAndFeel.h). */
    class LookAndFeelBase;

    //==============================================================================
    /** Told of every message of one to three bytes other than a note-on or note-off that
        passes through processNextMidiBuffer(). Called on the thread that processes the block
        (the audio thread), with the list's lock held: take the message and return, without
        allocating or waiting.
    */
    class MessageListener
    {
    public:
        virtual ~MessageListener() = default;
        virtual void handleMessage (const juce::MidiMessage& m) KOBU_NONBLOCKING = 0;
    };

    /** Adds a listener unless it is registered already; message thread. */
    void addMessageListener (MessageListener* l);

    /** Removes the listener; once this returns it is called no more (a call in progress on
        another thread is waited for). Message thread.
    */
    void removeMessageListener (MessageListener* l);

    int getNumMessageListeners() const;

    /** JUCE's processing of the block (the notes of the on-screen keyboards added to it, the
        held notes updated, the note listeners told), then the message listeners are told of
        the block's other short messages between startSample and startSample + numSamples.
        Takes JUCE's lock and the message listeners' lock; the audio callback calls it inside
        its blocking-by-design scope of the on-screen keyboard.
    */
    void processNextMidiBuffer (juce::MidiBuffer& buffer, int startSample, int numSamples, bool injectIndirectEvents);

private:
    struct AllNotesOffUpdater : public LockfreeAsyncUpdater
    {
        explicit AllNotesOffUpdater (CustomKeyboardState& s) : state (s) {}
        void handleAsyncUpdate() override;

        CustomKeyboardState& state;
    };

    AllNotesOffUpdater allNotesOffUpdater { *this };

    juce::CriticalSection messageListenerLock;
    juce::Array<MessageListener*> messageListeners;

    std::atomic<juce::uint32> keyColours[128];
    std::atomic<int> lowestKey { 40 };

    JUCE_DECLARE_NON_COPYABLE (CustomKeyboardState)
};

} // namespace kobu
