#pragma once

#include "complexdata/MultiChannelAudioBuffer.h"
#include "complexdata/ui/AudioDisplayComponent.h"

namespace kobu
{

/** Shows an audio file's buffer: the outline of each channel's waveform in a lane of its
    own (at most two) over the whole buffer, drawn by a KobuAudioThumbnail, with one sample
    area for the buffer's current range and a ruler at its display position.

    At every content event the display copies the buffer under a try of the buffer's data
    lock (a load in progress is skipped, never waited for; its own event follows) and hands
    the copy to the thumbnail as counted material: the thumbnail's computation reads that
    copy, never the buffer's memory that the next load replaces.

    Dragging an edge of the area sets the buffer's range (its listeners hear it as a content
    change). A display position (drawn once one was sent) is a sample offset from the range
    start, as the players send it.

    Loading: one audio file dropped on the display (from the desktop or as a drag description
    inside the interface), or chosen in the browser that a right click, a control click or,
    with loadWithLeftClick set, a left click opens; a double click empties the buffer. Each
    load is one undoable step when the buffer has an undo manager. An empty display says how
    to load a file, the file name is drawn in the corner when showFileName is set, and a loop
    inside the played range is marked at its two ends.
*/
class MultiChannelAudioBufferDisplay : public AudioDisplayComponent,
                                       public juce::FileDragAndDropTarget,
                                       public juce::DragAndDropTarget,
                                       public MultiChannelAudioBuffer::Listener,
                                       private AudioDisplayComponent::Listener
{
public:
    static constexpr int defaultWidth = 512;
    static constexpr int defaultHeight = 128;

    /** The display's own drawing: the thumbnail's default. */
    struct BufferLookAndFeel : public juce::LookAndFeel_V3,
                               public KobuAudioThumbnail::LookAndFeelMethods
    {
    };

    MultiChannelAudioBufferDisplay();
    ~MultiChannelAudioBufferDisplay() override;

    /** Shows the object when it is an audio buffer (setAudioFile()); any other object, or
        none, lets go of the shown buffer and leaves the display empty.
    */
    void setComplexDataUIBase (ComplexDataUIBase* newData) override;

    /** Shows the buffer (nothing when it is shown already); null leaves the display empty. */
    void setAudioFile (MultiChannelAudioBuffer* buffer);

    /** Draws the loop markers or takes them away; the next load of the buffer decides again. */
    void setShowLoop (bool shouldShowLoop);

    /** The thumbnail takes the look-and-feel too: the waveform, the range, the ruler and the
        texts are drawn with its methods (null: the display's own BufferLookAndFeel again).
    */
    void setEditorLookAndFeel (juce::LookAndFeel* newLookAndFeel, bool shouldOwn) override;

    /** New content: the waveform is read again (on the message thread). */
    void bufferWasLoaded() override;

    /** Edited content: the waveform is read again (on the message thread). */
    void bufferWasModified() override;

    /** The playback marker moves; the waveform stays. */
    void sampleIndexChanged (int index) override;

    void updateRanges (SampleArea* areaToSkip) override;
    double getSampleRate() const override;

    /** The area of the buffer's current range. */
    SampleArea* getRangeArea() const noexcept               { return getSampleArea (0); }

    bool loadWithLeftClick = false;
    bool showFileName = true;

    /** The text an empty display shows. */
    static constexpr const char* hintText = "Drop audio file or Right click to open browser";

    /** The name drawn in the corner: the last part of the buffer's reference (after the last
        "}" and the last path separator, either kind), empty for none and for "-1".
    */
    juce::String getFileNameText() const;

    /** True for an absolute path ("/" or "~") of an existing file that one of the audio
        formats reads (WAV, AIFF, FLAC, Ogg Vorbis and mavo).
    */
    static bool isAudioFile (const juce::String& path);

    /** The folder the file browser opens in: the folder of the loaded file when the
        provider's reading of its reference names an existing file ("{PROJECT_FOLDER}x.wav"
        names one in the project's audio files), else the provider's root folder, else (a
        provider without one) the user's home folder.
    */
    juce::File getBrowseDirectory() const;

    /** Loads a reference into the buffer with its undo manager in use: one undoable step of
        its own (UndoableBufferLoad) when the buffer has an undo manager, which keeps the
        buffer alive while it is in the history. Returns what the buffer answered: true for a
        step taken (also one whose load changes nothing or fails), otherwise the load's result;
        false without a buffer.
    */
    bool loadReference (const juce::String& reference);

    /** Whether the loop is marked: a loop that starts inside the played range and does not
        cover it all.
    */
    bool isShowingLoop() const noexcept                     { return showLoop; }

    /** The pixels of the loop's two markers (valid while the loop is shown). */
    juce::Range<float> getLoopMarkerRange() const noexcept   { return { loopStartX, loopEndX }; }

    /** An accepted drag is over the display (it draws an outline). */
    bool isDragOver() const noexcept                        { return isOver; }

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    /** Fills the display with its background colour (bgColourId), opaque or not. */
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    /** Whether a press opens the file browser (right button, control key, or the left button
        with loadWithLeftClick set).
    */
    bool opensBrowserFor (const juce::ModifierKeys& mods) const noexcept;

    /** The closed outline (peaks above, troughs below) of samples [start, start + length) of
        one channel, across the area; empty when there is nothing to draw.
    */
    static juce::Path createOutline (const float* samples, int length, juce::Rectangle<float> area);

private:
    void refreshContent() override;
    void rangeChanged (AudioDisplayComponent* display, int areaIndex) override;
    void updateLoop (juce::Range<int> loop);
    void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area);

    std::atomic<bool> contentDirty { true }, positionSent { false };
    juce::Range<int> shownRange, shownLoop;
    double shownSampleRate = 0.0;    ///< the buffer's rate, taken with its content under its lock
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Path loopIcon;
    float loopStartX = 0.0f, loopEndX = 0.0f;
    bool showLoop = false, isOver = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiChannelAudioBufferDisplay)
    JUCE_DECLARE_NON_COPYABLE (MultiChannelAudioBufferDisplay)
};

} // namespace kobu
