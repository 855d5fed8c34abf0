// The keyboard state with key colours and the lowest shown key, and the drawing of its keys,
// painted headless into images.

#include <gtest/gtest.h>

#include "frontend/ui/CustomKeyboardLookAndFeel.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

namespace keyboardStateTest
{
    // The count is compared only with zero, or reset before the step under test, so it tells
    // whether that step sent a message and not how many.
    struct ChangeCounter : public SafeChangeListener
    {
        void changeListenerCallback (SafeChangeBroadcaster*) override  { ++numChanges; }
        int numChanges = 0;
    };

    /** Paints one key of the look-and-feel into a transparent image and returns the image. */
    juce::Image paintKey (CustomKeyboardState::LookAndFeelBase& laf, const CustomKeyboardState& state, bool black,
                          int note, juce::Rectangle<int> key, bool isDown = false)
    {
        // The image starts cleared, so a pixel keeps alpha 0 unless the key is drawn over it;
        // isEmpty relies on this. It is 40 by 120 pixels, and a key has to lie inside that to be
        // seen at all.
        juce::Image image (juce::Image::ARGB, 40, 120, true);
        juce::Graphics g (image);

        // No component is passed, so the drawing has only the state, the arguments and the
        // look-and-feel's own settings to go by.
        if (black)
            laf.paintBlackKey (&state, nullptr, note, g, key.getX(), key.getY(), key.getWidth(), key.getHeight(), isDown, false);
        else
            laf.paintWhiteKey (&state, nullptr, note, g, key.getX(), key.getY(), key.getWidth(), key.getHeight(), isDown, false);

        return image;
    }

    bool isEmpty (const juce::Image& image)
    {
        // One pixel with any alpha above 0 is enough, so even a faint outline or a smoothed edge
        // makes the image count as painted.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;

        return true;
    }
}

TEST (CustomKeyboardState, KeyColoursAndTheLowestKey)
{
    CustomKeyboardState state;
    keyboardStateTest::ChangeCounter counter;
    state.addChangeListener (&counter);

    // The construction's own change message.
    dispatchPendingMessages();
    counter.numChanges = 0;

    EXPECT_EQ (state.getLowestKey(), 40);

    // All 128 MIDI notes start without a colour, which the checks for single notes further down
    // build on.
    for (int note = 0; note < 128; ++note)
        ASSERT_FALSE (state.hasColourForKey (note)) << note;

    struct Case { int note; juce::uint32 colour; bool stored; };

    // 127 and 0 are the two ends of the valid range and 128 and -1 lie one step outside it. A note
    // outside is ignored: it stores nothing, yet still sends its message.
    const Case cases[] =
    {
        { 127, 0xFFFF0000, true },
        { 0,   0x00FF0000, true },      // transparent, but not all zero: a colour
        { 128, 0xFF00FF00, false },
        { -1,  0xFF00FF00, false },
    };

    for (const auto& c : cases)
    {
        // Counted afresh for each case, so a message from one case cannot pass for the next one's.
        counter.numChanges = 0;
        state.setColourForKey (c.note, juce::Colour (c.colour));

        // Change messages arrive through the message queue; without this the counter would still
        // be 0.
        dispatchPendingMessages();
        EXPECT_GT (counter.numChanges, 0) << c.note << ": every call sends a change message";

        EXPECT_EQ (state.hasColourForKey (c.note), c.stored) << c.note;

        // A colour is read back only for notes that can hold one.
        if (c.stored)
        {
            EXPECT_EQ (state.getColourForKey (c.note).getARGB(), c.colour) << c.note;
        }
    }

    // The neighbour of note 127 has stayed uncoloured, and none of the colour calls moved the
    // lowest key.
    EXPECT_FALSE (state.hasColourForKey (126));
    EXPECT_EQ (state.getLowestKey(), 40);

    counter.numChanges = 0;
    state.setLowestKey (24);
    dispatchPendingMessages();
    EXPECT_EQ (state.getLowestKey(), 24);
    EXPECT_EQ (counter.numChanges, 0) << "the lowest key sends nothing";

    // The counter is declared after the state and so is destroyed first; it has to leave the
    // state's list before that.
    state.removeChangeListener (&counter);
}

TEST (CustomKeyboardState, KeysShowTheirColoursAndDegenerateFlatKeysPaintNothing)
{
    using keyboardStateTest::paintKey;

    CustomKeyboardState state;
    CustomKeyboardState::LookAndFeelBase laf;

    // Default style: a coloured key is covered by its colour; an uncoloured one is grey.
    state.setColourForKey (60, juce::Colour (0xFF0000FF));

    // Both keys fill the whole image, so the two pictures differ only through the colour stored
    // for note 60.
    auto coloured = paintKey (laf, state, false, 60, { 0, 0, 40, 120 });
    auto plain = paintKey (laf, state, false, 62, { 0, 0, 40, 120 });

    // The point (20, 60) is the middle of the 40 by 120 key, away from edges and outlines.
    EXPECT_EQ (coloured.getPixelAt (20, 60).getARGB(), 0xFF0000FFu);
    // The exact shade of the plain key is left open: it only has to be opaque and not the blue of
    // the other key.
    EXPECT_NE (plain.getPixelAt (20, 60).getARGB(), 0xFF0000FFu);
    EXPECT_EQ (plain.getPixelAt (20, 60).getAlpha(), 0xFF);

    // The paint function decides the shape, not the note: note 60 is drawn here as a black key so
    // that its stored colour can be used again.
    auto black = paintKey (laf, state, true, 60, { 0, 0, 40, 120 });
    EXPECT_EQ (black.getPixelAt (20, 30).getARGB(), 0xFF0000FFu);

    // Flat style: a white key 3 pixels wide and a black key 1 pixel high have no body.
    laf.useFlatStyle = true;
    // A fully transparent outline leaves no pixels of its own, so whatever isEmpty finds in the
    // next images would come from a key's body.
    laf.flatOutlineAndHoverColour = 0;

    EXPECT_TRUE (keyboardStateTest::isEmpty (paintKey (laf, state, false, 62, { 10, 0, 3, 100 })));
    EXPECT_TRUE (keyboardStateTest::isEmpty (paintKey (laf, state, true, 61, { 10, 10, 20, 1 })));

    // The same note at the full 40 pixels does get a body, so the empty image above comes from the
    // size and not from the note.
    auto flatWhite = paintKey (laf, state, false, 62, { 0, 0, 40, 100 });
    EXPECT_EQ (flatWhite.getPixelAt (20, 50).getARGB(), laf.flatWhiteKeyColour);

    // The flat style shows no key colour, only the pressed overlay.
    laf.flatPressedKeyColour = 0xFF00FF00;
    // Note 60 still has its blue from above. The overlay is opaque green, so the pixel can be
    // compared exactly, and a key colour showing through would change it.
    auto pressed = paintKey (laf, state, false, 60, { 0, 0, 40, 100 }, true);
    EXPECT_EQ (pressed.getPixelAt (20, 50).getARGB(), 0xFF00FF00u);
}

TEST (CustomKeyboardState, TellsItsMessageListenersOfTheBlocksShortMessagesOtherThanNotes)
{
    struct Recorder : public CustomKeyboardState::MessageListener
    {
        void handleMessage (const juce::MidiMessage& m) KOBU_NONBLOCKING override
        {
            // The time stamp goes into the text, so one comparison of lists checks the kind of
            // message, its position and the order. The pitch wheel at sample 9 ends in " @9".
            descriptions.add (m.getDescription() + " @" + juce::String ((int) m.getTimeStamp()));
        }

        juce::StringArray descriptions;
    };

    CustomKeyboardState state;
    Recorder first, second;
    state.addMessageListener (&first);
    // Adding a listener again has no effect, so three calls give two listeners; otherwise the
    // first would record every message twice.
    state.addMessageListener (&first);
    state.addMessageListener (&second);
    EXPECT_EQ (state.getNumMessageListeners(), 2);

    const juce::uint8 sysex[] = { 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 };

    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::pitchWheel (2, 9000), 4);            // before the range
    block.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90), 8);
    block.addEvent (juce::MidiMessage::pitchWheel (2, 10000), 9);
    block.addEvent (juce::MidiMessage::controllerEvent (2, 74, 100), 10);
    block.addEvent (juce::MidiMessage (sysex, (int) sizeof (sysex)), 11);
    block.addEvent (juce::MidiMessage::channelPressureChange (2, 70), 12);
    block.addEvent (juce::MidiMessage::noteOff (2, 60), 13);
    block.addEvent (juce::MidiMessage::controllerEvent (2, 74, 1), 40);     // after it

    // Start 8 and length 32 cover samples 8 to 39. The event at 40 is the first one past the end,
    // and the one at 4 comes too early.
    state.processNextMidiBuffer (block, 8, 32, false);

    // Six events lie in the range, at 8 to 13. The notes at 8 and 13 and the long message at 11
    // drop out, which leaves three.
    const juce::StringArray expected {
        juce::MidiMessage::pitchWheel (2, 10000).getDescription() + " @9",
        juce::MidiMessage::controllerEvent (2, 74, 100).getDescription() + " @10",
        juce::MidiMessage::channelPressureChange (2, 70).getDescription() + " @12",
    };

    EXPECT_EQ (first.descriptions, expected) << "once each, in order, without the notes and the long message";
    EXPECT_EQ (second.descriptions, expected);

    // The notes still go through JUCE's state: the note-on and the note-off were seen.
    EXPECT_FALSE (state.isNoteOnForChannels (0xffff, 60));
    EXPECT_EQ (block.getNumEvents(), 8) << "the block is left as it was";

    // The same block again: the removed listener stays at its 3 messages while the other goes from
    // 3 to 6.
    state.removeMessageListener (&first);
    state.processNextMidiBuffer (block, 8, 32, false);
    EXPECT_EQ (first.descriptions.size(), 3);
    EXPECT_EQ (second.descriptions.size(), 6);

    state.removeMessageListener (&second);
    EXPECT_EQ (state.getNumMessageListeners(), 0);
}

} // namespace kobu::test
