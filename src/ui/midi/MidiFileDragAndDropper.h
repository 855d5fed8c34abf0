#pragma once

#include "ui/midi/MidiPlayerBaseType.h"

namespace kobu
{

/** The "Drag 'n Drop" overlay: a drop zone and a drag source for MIDI files.

    A MIDI file dropped from the desktop or a MIDI-file item of a pool table loads as a new
    current sequence of the player; a right click opens a chooser for one. Any other click,
    while the player has a sequence, writes the sequence's current track into a temporary
    ".mid" file and drags it out of the program (into a host track or the desktop); the file
    is deleted two seconds after the drag ends.
*/
class MidiFileDragAndDropper : public juce::Component,
                               public MidiPlayerBaseType,
                               public juce::FileDragAndDropTarget,
                               public juce::DragAndDropContainer,
                               public juce::DragAndDropTarget
{
public:
    /** The overlay's drawing, which a look-and-feel may replace. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawMidiDropper (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                                      MidiFileDragAndDropper& overlay);
    };

    explicit MidiFileDragAndDropper (MidiPlayer* player);
    ~MidiFileDragAndDropper() override;

    int getOverlayHeight() const override                   { return 40; }

    void sequenceLoaded (KobuMidiSequence::Ptr newSequence) override;
    void sequencesCleared() override;

    /** Whether a path names a MIDI file: its extension holds "mid" (".mid", ".midi"; not
        ".MID").
    */
    static bool isMidiFilePath (const juce::String& path);

    /** Loads a MIDI file (a path) into the player as its new current sequence. */
    bool loadFile (const juce::String& path);

    /** The file that a drag out takes along: the current track of a copy of the current
        sequence, written as a temporary MIDI file. A file that does not exist when there is
        no sequence.
    */
    juce::File createDragFile() const;

    juce::String getText() const;
    bool isHovering() const noexcept                        { return hover; }
    bool isExternalDragActive() const noexcept              { return externalDragActive; }
    KobuMidiSequence::Ptr getCurrentSequence() const        { return currentSequence; }

    //==============================================================================
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails& details) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    void setHover (bool shouldHover);

    bool hover = false;
    bool externalDragActive = false;
    KobuMidiSequence::Ptr currentSequence;
    std::unique_ptr<juce::FileChooser> chooser;
    LookAndFeelMethods defaultMethods;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiFileDragAndDropper)
    JUCE_DECLARE_NON_COPYABLE (MidiFileDragAndDropper)
};

} // namespace kobu
