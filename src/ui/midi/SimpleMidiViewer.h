#pragma once

#include "ui/midi/MidiPlayerBaseType.h"

namespace kobu
{

/** The "Midi Viewer" overlay: the notes of the player's current track as a piano-roll strip
    (time from left to right, pitch from bottom to top) with a playhead.

    While the player plays, pressing stops it and shows the dragged position; releasing plays
    on from there. A press while stopped only moves the shown playhead. The note rectangles
    are rebuilt on every resize and sequence notification; a 50 ms timer moves the playhead.
*/
class SimpleMidiViewer : public juce::Component,
                         public MidiPlayerBaseType,
                         private juce::Timer
{
public:
    explicit SimpleMidiViewer (MidiPlayer* player);
    ~SimpleMidiViewer() override;

    int getOverlayHeight() const override                   { return 80; }

    void sequenceLoaded (KobuMidiSequence::Ptr) override    { rebuildNoteRectangles(); }
    void sequencesCleared() override                        { rebuildNoteRectangles(); }

    void rebuildNoteRectangles();

    const juce::RectangleList<float>& getNoteRectangles() const noexcept { return noteRectangles; }

    /** The playhead as a fraction of the width: the dragged place during a press, else the
        player's position within the loop.
    */
    double getPlayheadPosition() const;

    void paint (juce::Graphics& g) override;
    void resized() override                                 { rebuildNoteRectangles(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void timerCallback() override                           { repaint(); }
    double positionOf (const juce::MouseEvent& e) const;

    double dragPosition = -1.0;
    bool wasPlayingOnPress = false;
    juce::RectangleList<float> noteRectangles;

    JUCE_DECLARE_NON_COPYABLE (SimpleMidiViewer)
};

} // namespace kobu
