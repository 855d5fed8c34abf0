#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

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

private:
    struct AllNotesOffUpdater : public LockfreeAsyncUpdater
    {
        explicit AllNotesOffUpdater (CustomKeyboardState& s) : state (s) {}
        void handleAsyncUpdate() override;

        CustomKeyboardState& state;
    };

    AllNotesOffUpdater allNotesOffUpdater { *this };

    std::atomic<juce::uint32> keyColours[128];
    std::atomic<int> lowestKey { 40 };

    JUCE_DECLARE_NON_COPYABLE (CustomKeyboardState)
};

} // namespace kobu
