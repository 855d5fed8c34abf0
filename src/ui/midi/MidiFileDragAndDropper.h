#pragma once

#include "frontend/controller/GlobalScriptCompileBroadcaster.h"
#include "ui/midi/MidiPlayerBaseType.h"

#include <memory>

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
    /** Drops the scripted look-and-feel after every compile of a script of the instance. */
    struct CompileWatcher : public GlobalScriptCompileListener
    {
        explicit CompileWatcher (MidiFileDragAndDropper& d) : owner (d) {}
        void scriptWasCompiled (Processor*) override;
        MidiFileDragAndDropper& owner;
    };

    void setHover (bool shouldHover);

    /** The drawing of the interface script's global look-and-feel, or null without one. */
    LookAndFeelMethods* getScriptedMethods();

    bool hover = false;
    bool externalDragActive = false;
    KobuMidiSequence::Ptr currentSequence;
    std::unique_ptr<juce::FileChooser> chooser;
    LookAndFeelMethods defaultMethods;

    // The scripted look-and-feel the area draws with while it has none of its own: made once
    // for the script object it was made for, and again when that changes or a script compiles.
    std::unique_ptr<juce::LookAndFeel> scriptedLaf;
    const juce::ReferenceCountedObject* scriptedLafObject = nullptr;
    bool scriptedLafMade = false;
    CompileWatcher compileWatcher { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiFileDragAndDropper)
    JUCE_DECLARE_NON_COPYABLE (MidiFileDragAndDropper)
};

} // namespace kobu
