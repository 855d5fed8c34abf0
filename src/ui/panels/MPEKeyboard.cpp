/*
 * Turns mouse and touch input on a strip of keys into MPE notes, and shows these together with
 * notes arriving as MIDI. A press goes out as a note-on through the shared keyboard state, while
 * drags send pitch, slide and pressure through the controller's MIDI input queue. In the other
 * direction, the listener callbacks only queue messages, and handleAsyncUpdate() later applies
 * them on the message thread. The list of notes is therefore changed by mouse handlers and that
 * update alone, and paint() reads it there without a lock. Its live entries are those below
 * numNotes, in no lasting order.
 */
#include "ui/panels/MPEKeyboard.h"

#include "frontend/controller/MainController.h"
#include "frontend/controller/MidiInputQueue.h"

#include <algorithm>

namespace kobu
{

namespace mpeKeyboardHelpers
{
    constexpr int slideController = 74;
    // The middle of the 14-bit pitch wheel range 0 to 16383, meaning no bend.
    constexpr int centreGlide = 8192;
    constexpr int centreSlide = 64;

    /** A pressure strictly between 0 and 1 is a real one; a mouse reports 0. */
    bool hasPressure (float pressure) noexcept
    {
        return pressure > 0.0f && pressure < 1.0f;
    }
} // namespace mpeKeyboardHelpers

//==============================================================================
MPEKeyboard::MPEKeyboard (MainController* mc)
    : mainController (mc),
      keyboardState (&mc->getKeyboardState())
{
    // The initialiser list has already dereferenced mc, so it must not be null. The keyboard state
    // must also outlive this component, because the destructor unregisters from it and sends the
    // last note-offs through it.
    keyboardState->addListener (this);
    keyboardState->addMessageListener (this);
    setLookAndFeel (&defaultLookAndFeel);

    // Colours set on the component itself are found by findColour() before those of any look and
    // feel, so replacing the look and feel keeps them.
    setColour (bgColour, juce::Colour (0xFF000000));
    setColour (keyColour, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    setColour (noteFillColour, juce::Colour (0xFFFFFFFF));
    setColour (glideLineColour, juce::Colour (0xFF90FFB1));
}

MPEKeyboard::~MPEKeyboard()
{
    // The look and feel is a member and is destroyed with this object, so the component must let
    // go of it first.
    setLookAndFeel (nullptr);
    // Unregistering comes before the note-offs below, so that these don't come back through
    // handleNoteOff() and queue an update for an object that is going away.
    keyboardState->removeListener (this);
    keyboardState->removeMessageListener (this);

    // The panel replaces the keyboard whenever the MPE mode changes: notes that a press still
    // holds must not outlive it.
    for (int i = 0; i < numNotes; ++i)
    {
        const auto& n = notes[(size_t) i];

        // Entries with touchIndex -1 came in as MIDI and are left sounding: whoever played them
        // sends their note-off.
        if (n.touchIndex >= 0)
            releaseNote (n.channel, n.noteNumber, (float) n.liftValue / 127.0f);
    }

    for (int i = 0; i < numUntrackedPresses; ++i)
        releaseNote (untrackedPresses[(size_t) i].channel, untrackedPresses[(size_t) i].noteNumber, 1.0f);

    numNotes = 0;
    numUntrackedPresses = 0;
    cancelPendingUpdate();
    messageQueue.clear();
}

//==============================================================================
void MPEKeyboard::setChannelRange (juce::Range<int> newRange)
{
    // A channel outside 1 ... 16 is no MIDI channel (and JUCE's keyboard state would shift
    // by a negative amount for channel 0).
    const auto start = juce::jlimit (1, 16, newRange.getStart());
    const auto end = juce::jlimit (start, 16, newRange.getEnd());

    // The end counts as a usable channel here, unlike the usual reading of juce::Range. A request
    // of 0 to 20 becomes 1 to 16, and an end below the start gives a single channel.
    channelRange = { start, end };
    nextChannel = start;
}

// Offsets count from the lowest key, not from MIDI note 0, so the pattern agrees with the note
// names only while the lowest key is a C. The table spans two octaves, 0 to 23.
bool MPEKeyboard::isBlackKeyOffset (int offset) noexcept
{
    switch (offset)
    {
        case 0: case 2: case 4: case 5: case 7: case 9: case 11:
        case 12: case 14: case 16: case 17: case 19: case 21: case 23:
            return false;
        default:
            return true;
    }
}

// All keys have the same width, and a black one covers the upper half of the height. With keys 20
// wide in a height of 100, offset 3 gives x 60, width 20 and height 50. The empty rectangle for an
// offset out of range makes paint() skip the note.
juce::Rectangle<float> MPEKeyboard::getKeyArea (int offset) const
{
    if (! juce::isPositiveAndNotGreaterThan (offset, numKeys))
        return {};

    const auto w = getKeyWidth();
    const auto h = (float) getHeight() * (isBlackKeyOffset (offset) ? 0.5f : 1.0f);
    return { (float) offset * w, 0.0f, w, h };
}

//==============================================================================
void MPEKeyboard::addNote (const Note& n)
{
    notes[(size_t) numNotes] = n;
    numNotes = juce::jmin (numNotes + 1, maxNumNotes);
}

// Fills the gap with the last entry instead of shifting the rest: removing index 1 of 4 moves
// entry 3 to index 1. A loop that goes on after a removal must look at the same index again.
void MPEKeyboard::removeNote (int index)
{
    jassert (juce::isPositiveAndBelow (index, numNotes));

    --numNotes;
    notes[(size_t) index] = notes[(size_t) numNotes];
    notes[(size_t) numNotes] = {};
}

void MPEKeyboard::releaseNote (int channel, int noteNumber, float velocity)
{
    keyboardState->noteOff (channel, noteNumber, velocity);
}

// Includes notes that came in as MIDI, whose lift value of 0 gives release velocity 0. The lists
// can be walked while the note-offs go out, since handleNoteOff() only queues a message and
// removes nothing itself.
void MPEKeyboard::releaseEverything()
{
    for (int i = 0; i < numNotes; ++i)
        releaseNote (notes[(size_t) i].channel, notes[(size_t) i].noteNumber, (float) notes[(size_t) i].liftValue / 127.0f);

    for (int i = 0; i < numUntrackedPresses; ++i)
        releaseNote (untrackedPresses[(size_t) i].channel, untrackedPresses[(size_t) i].noteNumber, 1.0f);

    std::fill (notes.begin(), notes.end(), Note());
    numNotes = 0;
    numUntrackedPresses = 0;
}

// Carries the expression of a drag only; notes start and end through the keyboard state.
void MPEKeyboard::sendMessage (const juce::MidiMessage& m)
{
    // Stamped with the millisecond counter and dropped when no block takes it within 500 ms.
    mainController->getMidiInputQueue().addMessage (m);
}

//==============================================================================
void MPEKeyboard::mouseDown (const juce::MouseEvent& e)
{
    using namespace mpeKeyboardHelpers;

    const auto keyWidth = getKeyWidth();

    // Without a width there is no key to find, and the division below needs one.
    if (keyWidth <= 0.0f)
        return;

    const auto downPosition = e.getMouseDownPosition();
    // Only the horizontal position picks the key, so a press below a short black key still plays
    // it. With keys 20 wide, x 65.4 rounds to 65, and 65 / 20 = 3.25 gives offset 3.
    const auto offset = (int) ((float) juce::roundToInt (downPosition.x) / keyWidth);
    const auto area = getKeyArea (offset);
    const auto noteNumber = offset + lowKey;
    const auto touch = e.source.getIndex();
    const auto press = hasPressure (e.pressure) ? (int) (e.pressure * 127.0f) : 0;

    bool found = false;

    // An entry for the same note and channel is reused unless it belongs to another touch, which
    // avoids a second entry for one sounding note.
    for (int i = 0; i < numNotes && ! found; ++i)
    {
        const auto& n = notes[(size_t) i];
        found = n.noteNumber == noteNumber && n.channel == nextChannel
                  && (touch == -1 || n.touchIndex == -1 || n.touchIndex == touch);
    }

    bool sounds = true;

    if (! found)
    {
        if (numNotes < maxNumNotes)
        {
            Note n;
            n.touchIndex = touch;
            n.channel = nextChannel;
            n.noteNumber = noteNumber;
            n.slideValue = centreSlide;
            n.glideValue = centreGlide;
            n.strokeValue = 127;
            n.liftValue = 127;
            n.pressValue = press;
            // The line of the glide starts at the key's centre but at the height of the press,
            // whereas the values in mouseDrag() are measured from the true press position.
            n.startPoint = { (int) (area.getX() + area.getWidth() * 0.5f), juce::roundToInt (downPosition.y) };
            n.currentPoint = n.startPoint;
            addNote (n);
        }
        else if (numUntrackedPresses < maxNumUntrackedPresses)
        {
            // The list is full: the note still sounds and is remembered for its note-off.
            untrackedPresses[(size_t) numUntrackedPresses++] = { touch, nextChannel, noteNumber };
        }
        else
        {
            // Nothing left to remember it by: a note-on now would never be released.
            sounds = false;
        }
    }

    if (sounds)
        keyboardState->noteOn (nextChannel, noteNumber, 1.0f);

    // Pitch wheel, pressure and slide act on a whole MIDI channel, so successive presses take
    // successive channels to be bent apart. With the range 2 to 4 they get 2, 3, 4, then 2 again.
    // The channel advances even when the press made no sound.
    nextChannel = nextChannel >= channelRange.getEnd() ? channelRange.getStart() : nextChannel + 1;
    repaint();
}

void MPEKeyboard::mouseDrag (const juce::MouseEvent& e)
{
    using namespace mpeKeyboardHelpers;

    const auto keyWidth = getKeyWidth();
    const auto height = (float) getHeight();
    const auto touch = e.source.getIndex();
    const auto downPosition = e.getMouseDownPosition();

    for (int i = 0; i < numNotes; ++i)
    {
        auto& n = notes[(size_t) i];

        // MIDI notes carry -1 and so stay unaffected by a mouse or finger.
        if (n.touchIndex != touch)
            continue;

        n.currentPoint = e.getPosition();

        if (keyWidth > 0.0f)
        {
            // Distances are taken from the press, not from the previous drag event, so rounding
            // errors don't add up and returning to the start gives the centre values again.
            const auto dx = juce::roundToInt (e.position.x - downPosition.x);
            // A drag to the right across numKeys key widths adds 4096, giving 12288.
            // applyMessage() uses the inverse of this formula to place the point.
            const auto bend = (int) ((float) dx / keyWidth / (float) numKeys * 4096.0f);
            n.glideValue = juce::jlimit (0, 16383, bend + centreGlide);
        }

        if (height > 0.0f)
        {
            const auto dy = juce::roundToInt (e.position.y - downPosition.y);
            // Moving up raises the value, as y grows downwards. In a height of 200, a drag 100
            // upwards gives 31.75, rounded to 32, and a slide of 96.
            const auto slide = juce::roundToInt ((float) dy * -0.5f / height * 127.0f);
            n.slideValue = juce::jlimit (0, 127, slide + centreSlide);
        }

        // A device without real pressure sends no pressure messages, and the note keeps its
        // earlier value.
        if (hasPressure (e.pressure))
        {
            n.pressValue = juce::jlimit (0, 127, (int) (e.pressure * 127.0f));
            sendMessage (juce::MidiMessage::channelPressureChange (n.channel, n.pressValue));
        }

        sendMessage (juce::MidiMessage::pitchWheel (n.channel, n.glideValue));
        sendMessage (juce::MidiMessage::controllerEvent (n.channel, slideController, n.slideValue));
    }

    repaint();
}

void MPEKeyboard::mouseUp (const juce::MouseEvent& e)
{
    const auto touch = e.source.getIndex();

    for (int i = 0; i < numNotes; ++i)
    {
        // A copy, because removeNote() overwrites this slot before the channel and note number are
        // used for the note-off.
        const auto n = notes[(size_t) i];

        if (n.touchIndex == touch)
        {
            removeNote (i);
            releaseNote (n.channel, n.noteNumber, (float) n.liftValue / 127.0f);
            repaint();
            return;
        }
    }

    // No note of this touch (a MIDI note-off took it, or the list was full): release them all.
    releaseEverything();
    repaint();
}

//==============================================================================
void MPEKeyboard::pushMessage (const juce::MidiMessage& m) noexcept
{
    // A full queue drops the message: the display misses it, the sound does not.
    messageQueue.push (m);
    // Comes after the push, so that the update finds the message. Several triggers may merge into
    // one update, which is why handleAsyncUpdate() empties the whole queue.
    triggerAsyncUpdate();
}

void MPEKeyboard::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) KOBU_NONBLOCKING
{
    // Turns the 0 to 1 velocity into a MIDI byte: 0.25 gives 31.75, rounded to 32.
    const auto velocityByte = (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (velocity * 127.0f));
    pushMessage (juce::MidiMessage::noteOn (juce::jlimit (1, 16, midiChannel), midiNoteNumber & 0x7F, velocityByte));
}

void MPEKeyboard::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) KOBU_NONBLOCKING
{
    const auto velocityByte = (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (velocity * 127.0f));
    pushMessage (juce::MidiMessage::noteOff (juce::jlimit (1, 16, midiChannel), midiNoteNumber & 0x7F, velocityByte));
}

void MPEKeyboard::handleMessage (const juce::MidiMessage& m) KOBU_NONBLOCKING
{
    // A longer message would be copied onto the heap; none of them is shown.
    if (m.getRawDataSize() <= 3)
        pushMessage (m);
}

void MPEKeyboard::handleAsyncUpdate()
{
    if (messageQueue.isEmpty())
        return;

    juce::MidiMessage m;

    while (messageQueue.pop (m))
        applyMessage (m);

    repaint();
}

void MPEKeyboard::applyMessage (const juce::MidiMessage& m)
{
    const auto channel = m.getChannel();

    // Both ends belong to the range. A system message has channel 0, below any start that
    // setChannelRange() can set, and is dropped here.
    if (! (channel >= channelRange.getStart() && channel <= channelRange.getEnd()))
        return;

    const auto keyWidth = getKeyWidth();

    if (m.isNoteOn())
    {
        // A press on this keyboard is already listed when its own note-on arrives from the
        // keyboard state. Keeping that entry preserves its touch index and start point.
        for (int i = 0; i < numNotes; ++i)
            if (notes[(size_t) i].noteNumber == m.getNoteNumber() && notes[(size_t) i].channel == channel)
                return;

        const auto offset = m.getNoteNumber() - lowKey;
        juce::Point<int> point;

        // A note beyond the shown keys is still listed, with its point at the origin, so that its
        // note-off finds it; paint() leaves it out.
        if (juce::isPositiveAndNotGreaterThan (offset, numKeys))
        {
            const auto area = getKeyArea (offset);
            point = { (int) (area.getX() + keyWidth * 0.5f), (int) (area.getHeight() * 0.5f) };
        }

        Note n;
        n.touchIndex = -1;
        n.channel = channel;
        n.noteNumber = m.getNoteNumber();
        n.slideValue = mpeKeyboardHelpers::centreSlide;
        n.glideValue = mpeKeyboardHelpers::centreGlide;
        n.strokeValue = m.getVelocity();
        n.liftValue = 0;
        n.pressValue = 0;
        n.startPoint = point;
        n.currentPoint = point;
        addNote (n);
        return;
    }

    // isNoteOff() also accepts a note-on with velocity 0, which MIDI treats as a release.
    if (m.isNoteOff())
    {
        for (int i = 0; i < numNotes;)
        {
            if (notes[(size_t) i].noteNumber == m.getNoteNumber() && notes[(size_t) i].channel == channel)
                removeNote (i);     // the last entry moved here: look at it next
            else
                ++i;
        }

        return;
    }

    // Expression belongs to the channel, so it changes every listed note on it, pressed or
    // received.
    for (int i = 0; i < numNotes; ++i)
    {
        auto& n = notes[(size_t) i];

        if (n.channel != channel)
            continue;

        if (m.isChannelPressure())
        {
            n.pressValue = m.getChannelPressureValue();
        }
        else if (m.isPitchWheel())
        {
            n.glideValue = m.getPitchWheelValue();
            // A wheel value of 12288 gives 4096 / 4096 = 1, which puts the point numKeys key
            // widths to the right of its start.
            n.currentPoint.x = (int) ((float) n.startPoint.x + keyWidth * ((float) (n.glideValue - 8192) / 4096.0f * (float) numKeys));
        }
        else if (m.isControllerOfType (mpeKeyboardHelpers::slideController))
        {
            n.slideValue = m.getControllerValue();
            // The shift is scaled by the start height: 64 leaves the point at its start, and 96
            // gives 32 * -0.03125 = -1, which moves it to the top edge.
            n.currentPoint.y = (int) ((float) (n.slideValue - 64) * -0.03125f * (float) n.startPoint.y + (float) n.startPoint.y);
        }
    }
}

//==============================================================================
void MPEKeyboard::paint (juce::Graphics& g)
{
    auto* laf = dynamic_cast<MPEKeyboardLookAndFeel*> (&getLookAndFeel());

    // A look and feel set from outside need not implement the keyboard's drawing methods; the
    // built-in one then draws instead.
    if (laf == nullptr)
        laf = &defaultLookAndFeel;

    // The keys come first, so that the notes lie on top of them.
    laf->drawKeyboard (*this, g);

    for (int i = 0; i < numNotes; ++i)
    {
        const auto& n = notes[(size_t) i];
        const auto area = getKeyArea (n.noteNumber - lowKey);

        if (area.getWidth() > 0.0f && area.getHeight() > 0.0f)
            laf->drawNote (*this, g, n, area);
    }
}

//==============================================================================
void MPEKeyboard::DefaultLookAndFeel::drawKeyboard (MPEKeyboard& keyboard, juce::Graphics& g)
{
    const auto w = keyboard.getKeyWidth();
    const auto H = (float) keyboard.getHeight();
    const auto bg = keyboard.findColour (bgColour);
    const auto keys = keyboard.findColour (keyColour);

    g.setGradientFill (juce::ColourGradient (bg.withMultipliedAlpha (1.1f), 0.0f, 0.0f,
                                             bg.withMultipliedAlpha (0.9f), 0.0f, H, false));
    g.fillAll();

    for (int i = 0; i < numKeys; ++i)
    {
        const auto x = (float) i * w;
        const auto note = keyboard.getRangeStart() + i;
        const auto black = isBlackKeyOffset (i);
        const auto h = black ? H * 0.5f : H;

        // Multiples of 12 are the Cs. With 3 as the octave of middle C, note 60 is labelled "C3".
        if (note % 12 == 0 && keyboard.isShowingOctaveNumbers())
        {
            g.setFont (juce::Font (w / 2.5f));
            g.setColour (keys);
            g.drawText (juce::MidiMessage::getMidiNoteName (note, true, true, 3),
                        juce::Rectangle<float> (x, 0.0f, w, juce::jmax (h - 10.0f, 0.0f)),
                        juce::Justification::centredBottom, true);
        }

        if (black)
        {
            g.setColour (keys);
            // A black key is only a vertical line. With w = 20 and H = 100 it runs from y = 4 to y
            // = 42.
            g.drawLine (x + w / 2.0f, 0.2f * w, x + w / 2.0f, h - 0.4f * w, 4.0f);
        }
        else
        {
            g.setColour (keys.withMultipliedAlpha (0.1f));
            g.fillRoundedRectangle (x + 4.0f, 3.0f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (H - 6.0f, 0.0f), 0.2f * w);
        }
    }
}

void MPEKeyboard::DefaultLookAndFeel::drawNote (MPEKeyboard& keyboard, juce::Graphics& g, const Note& note,
                                                juce::Rectangle<float> keyArea)
{
    const auto w = keyboard.getKeyWidth();

    // The opacity runs from 0.1 without pressure to 1.0 at 127, so a note held by a plain mouse
    // stays visible.
    g.setColour (keyboard.findColour (noteFillColour).withAlpha ((float) note.pressValue / 127.0f * 0.9f + 0.1f));
    g.fillRoundedRectangle (keyArea.getX() + 4.0f, keyArea.getY() + 3.0f,
                            juce::jmax (keyArea.getWidth() - 8.0f, 0.0f), juce::jmax (keyArea.getHeight() - 6.0f, 0.0f), 0.2f * w);

    g.setColour (keyboard.findColour (glideLineColour));
    g.drawLine (juce::Line<float> (note.startPoint.toFloat(), note.currentPoint.toFloat()), 2.0f);

    // The dot marks the current point, and its opacity follows the stroke: a press on this
    // keyboard, stored with 127, is opaque, while a MIDI note of velocity 64 is about half
    // transparent.
    g.setColour (juce::Colour (0xFFFFFFFF).withAlpha ((float) note.strokeValue / 127.0f));
    g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (note.currentPoint.toFloat()));
}

} // namespace kobu
