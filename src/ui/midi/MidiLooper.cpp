/*
 * Draws the current sequence's notes with a playhead and turns three buttons and a length box into
 * edits of the player. Each paint reads the notes, recorded events and position afresh, so there
 * is no cached picture to invalidate. Repaints come from the sequence callbacks and, during
 * playback, from the timer. The looper's own state is little more than the selected length and the
 * counter that names new loops.
 */
#include "ui/midi/MidiLooper.h"

#include "frontend/controller/MainController.h"
#include "ui/laf/GlobalLookAndFeelProvider.h"

#include <cmath>

namespace kobu
{

MidiLooper::MidiLooper (MidiPlayer* p)
    : MidiPlayerBaseType (p)
{
    setColour (bgColourId, juce::Colour (0x4c000000));
    setColour (itemColour1Id, juce::Colours::white);
    setColour (itemColour2Id, juce::Colour (0xffff0000));
    setColour (textColourId, juce::Colours::white);

    // The selector draws with the instance's global look, which reads the colours below.
    addAndMakeVisible (lengthSelector);
    lengthSelector.setLookAndFeel (&GlobalLookAndFeelProvider::getFor (p != nullptr ? p->getMainController() : nullptr));
    lengthSelector.addListener (this);
    // The item ids are bar counts, which getSelectedLengthInQuarters multiplies by 4: id 2 gives 8
    // quarters. A new item must follow this.
    lengthSelector.addItem ("1 Bar", 1);
    lengthSelector.addItem ("2 Bars", 2);
    lengthSelector.addItem ("4 Bars", 4);
    // The listener is already attached, so a notification here would change the fixed length of
    // the player's current sequence just by opening the looper.
    lengthSelector.setSelectedId (1, juce::dontSendNotification);
    lengthSelector.setColour (bgColourId, juce::Colour (0x00000000));
    lengthSelector.setColour (itemColour1Id, juce::Colour (0x66333333));
    lengthSelector.setColour (itemColour2Id, juce::Colour (0xfb111111));
    lengthSelector.setColour (itemColour3Id, juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    lengthSelector.setColour (textColourId, juce::Colours::white);

    for (auto* b : { &clearButton, &addButton, &undoButton })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
        b->setLookAndFeel (&buttonLookAndFeel);
    }

    startTimer (30);
}

MidiLooper::~MidiLooper()
{
    lengthSelector.setLookAndFeel (nullptr);

    // buttonLookAndFeel is declared after the buttons and so is destroyed before them; they must
    // let go of it first.
    for (auto* b : { &clearButton, &addButton, &undoButton })
        b->setLookAndFeel (nullptr);
}

void MidiLooper::resized()
{
    // Each control takes what is left of the width, down to zero. At width 300 the selector gets
    // 128, Add and Clear get 70 each, and Undo starts at 268 with the remaining 32.
    const int top = juce::jmin (getHeight(), 32);
    int x = juce::jmin (getWidth(), 128);
    lengthSelector.setBounds (0, 0, x, top);

    for (auto* b : { &addButton, &clearButton, &undoButton })
    {
        const int w = juce::jmin (getWidth() - x, 70);
        b->setBounds (x, 0, w, top);
        x += w;
    }
}

juce::Rectangle<float> MidiLooper::getNoteArea() const
{
    // Must use the same 32 pixels as resized, or the notes would run under the controls. A
    // component lower than that gets an area of height 0.
    const int top = juce::jmin (getHeight(), 32);
    return { 0.0f, (float) top, (float) getWidth(), (float) (getHeight() - top) };
}

juce::RectangleList<float> MidiLooper::placed (const juce::RectangleList<float>& list, juce::Rectangle<float> area)
{
    juce::RectangleList<float> result;

    // Adding without merging keeps one rectangle per note; a plain add could split or join those
    // that overlap. Only y is shifted because the note area starts at x 0.
    for (const auto& r : list)
        result.addWithoutMerging (r.translated (0.0f, area.getY()));

    return result;
}

// Lays out both sequences in the same size, then subtracts the current notes from each recorded
// one and keeps it if nothing remains. With a current note at x 0 to 50 in the same row, a
// recorded one from 10 to 40 is kept, while one from 40 to 60 leaves 50 to 60 and is dropped.
// Several current notes may cover one recorded note together.
juce::RectangleList<float> MidiLooper::getCoveredRecordedNotes() const
{
    juce::RectangleList<float> covered;
    auto* p = getPlayer();
    auto seq = p != nullptr ? p->getCurrentSequence() : nullptr;

    if (seq == nullptr)
        return covered;

    const auto area = getNoteArea();
    const auto size = area.withZeroOrigin();
    const auto current = placed (seq->getNoteRectangles (size), area);

    // What this pass recorded, as a sequence of its own: it has no fixed length, so its
    // notes spread over their own extent.
    KobuMidiSequence::Ptr recorded = new KobuMidiSequence();
    recorded->appendEmptyTrack();

    // The recording side keeps its times in ticks, so tempo and rate play no part.
    auto events = p->getRecordedEvents();
    recorded->loadFromEventList (events, KobuMidiSequence::Ticks, 120.0, 44100.0);

    for (const auto& r : placed (recorded->getNoteRectangles (size), area))
    {
        if (current.getNumRectangles() == 0)
            break;

        juce::RectangleList<float> rest (r);

        for (const auto& c : current)
            rest.subtract (c);

        if (rest.isEmpty())
            covered.add (r);
    }

    return covered;
}

void MidiLooper::paint (juce::Graphics& g)
{
    g.fillAll (findColour (bgColourId));

    const auto area = getNoteArea();
    auto* p = getPlayer();

    if (p == nullptr)
        return;

    if (auto seq = p->getCurrentSequence())
    {
        g.setColour (findColour (itemColour1Id));

        for (const auto& r : placed (seq->getNoteRectangles (area.withZeroOrigin()), area))
            g.fillRect (r);

        // The covered notes lie inside the ones just drawn, so they have to be painted second to
        // be seen.
        g.setColour (findColour (itemColour2Id));

        for (const auto& r : getCoveredRecordedNotes())
            g.fillRect (r);
    }

    auto pos = p->getPlaybackSource().getPlaybackPosition();
    // NaN is drawn at the left edge. Otherwise whole passes are cut off: position 2.25 becomes
    // 0.25, which is x 100 at a width of 400.
    pos = std::isnan (pos) ? 0.0 : std::fmod (pos, 1.0);
    const auto x = (float) (getWidth() * pos);
    g.setColour (findColour (itemColour1Id));
    g.drawLine (x, area.getY(), x, (float) getHeight(), 2.0f);
}

void MidiLooper::timerCallback()
{
    if (auto* p = getPlayer(); p != nullptr && p->getPlayState() != MidiPlayer::Stop && p->getCurrentSequence() != nullptr)
        repaint();
}

void MidiLooper::comboBoxChanged (juce::ComboBox*)
{
    // The sequence may be playing: the length is changed under its write lock.
    if (auto* p = getPlayer())
        if (auto seq = p->getCurrentSequence())
            seq->setFixedLengthInQuarters (getSelectedLengthInQuarters());
}

void MidiLooper::buttonClicked (juce::Button* b)
{
    auto* p = getPlayer();

    if (p == nullptr)
        return;

    if (b == &clearButton)
    {
        // The recorded events are kept apart from the sequence's own, so both have to be emptied.
        p->clearRecordedEvents();
        p->applyEventListEdit ({}, KobuMidiSequence::numTimestampFormats, -1);
    }
    else if (b == &addButton)
    {
        KobuMidiSequence::Ptr seq = new KobuMidiSequence();
        // The counter grows with each press and does not look at existing sequences, so an undo
        // does not free a number, and a new looper starts again at 1.
        seq->id = juce::Identifier ("Loop " + juce::String (loopCounter++));
        seq->appendEmptyTrack();
        seq->setFixedLengthInQuarters (getSelectedLengthInQuarters());
        p->addSequence (seq, true);
    }
    else if (b == &undoButton)
    {
        if (auto* um = p->getUndoManager())
            um->undo();
    }
}

} // namespace kobu
