#pragma once

#include "ui/midi/MidiPlayerBaseType.h"
#include "ui/laf/BlackTextButtonLookAndFeel.h"

namespace kobu
{

/** The "Looper" overlay: a loop-length selector, "Add", "Clear" and "Undo" in a row 32 pixels
    high, and below it the notes of the player's current track with the notes of the current
    recording pass that fall inside them highlighted, and a playhead.

    "Add" appends an empty sequence "Loop 1", "Loop 2"... of the chosen length and makes it the
    current one; "Clear" empties the current track (undoable when the player has an undo
    manager) and forgets what recording collected; "Undo" undoes the player's last edit.
    Choosing a length changes the current sequence's fixed length.
*/
class MidiLooper : public juce::Component,
                   public MidiPlayerBaseType,
                   private juce::Timer,
                   private juce::ComboBox::Listener,
                   private juce::Button::Listener
{
public:
    explicit MidiLooper (MidiPlayer* player);
    ~MidiLooper() override;

    int getOverlayHeight() const override                   { return 92; }

    void sequenceLoaded (KobuMidiSequence::Ptr) override    { repaint(); }
    void sequencesCleared() override                        { repaint(); }

    /** The loop length the selector gives, in quarters. */
    double getSelectedLengthInQuarters() const              { return lengthSelector.getSelectedId() * 4.0; }

    /** The rectangles of the recorded notes that lie inside the notes of the current track,
        for the note area (below the control row).
    */
    juce::RectangleList<float> getCoveredRecordedNotes() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::ComboBox lengthSelector { "Loop Length" };
    juce::TextButton clearButton { "Clear" }, addButton { "Add" }, undoButton { "Undo" };

private:
    juce::Rectangle<float> getNoteArea() const;
    static juce::RectangleList<float> placed (const juce::RectangleList<float>& list, juce::Rectangle<float> area);

    void timerCallback() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* b) override;

    BlackTextButtonLookAndFeel buttonLookAndFeel;
    int loopCounter = 1;

    JUCE_DECLARE_NON_COPYABLE (MidiLooper)
};

} // namespace kobu
