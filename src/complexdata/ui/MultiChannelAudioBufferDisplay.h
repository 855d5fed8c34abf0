#pragma once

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
    change). A display position (drawn once one was sent) is a sample offset from the range start, as the players send
    it. Files dropped on the display, or chosen after a left click when loadWithLeftClick is
    set, are loaded into the buffer by their full path; the file name is drawn in the corner
    when showFileName is set.
*/
class MultiChannelAudioBufferDisplay : public AudioDisplayComponent,
                                       public juce::FileDragAndDropTarget,
                                       private AudioDisplayComponent::Listener
{
public:
    static constexpr int defaultWidth = 512;
    static constexpr int defaultHeight = 128;

    MultiChannelAudioBufferDisplay();
    ~MultiChannelAudioBufferDisplay() override;

    void resized() override;
    void setComplexDataUIBase (ComplexDataUIBase* newData) override;
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    void updateRanges (SampleArea* areaToSkip) override;
    double getSampleRate() const override;

    /** The area of the buffer's current range. */
    SampleArea* getRangeArea() const noexcept               { return getSampleArea (0); }

    bool loadWithLeftClick = false;
    bool showFileName = true;

    /** The name drawn in the corner: the file part of the buffer's reference. */
    juce::String getFileNameText() const;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paintOverChildren (juce::Graphics& g) override;

    /** The closed outline (peaks above, troughs below) of samples [start, start + length) of
        one channel, across the area; empty when there is nothing to draw.
    */
    static juce::Path createOutline (const float* samples, int length, juce::Rectangle<float> area);

private:
    void refreshContent() override;
    void rangeChanged (AudioDisplayComponent* display, int areaIndex) override;
    void loadFile (const juce::File& f);

    std::atomic<bool> contentDirty { true }, positionSent { false };
    juce::Range<int> shownRange;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiChannelAudioBufferDisplay)
    JUCE_DECLARE_NON_COPYABLE (MultiChannelAudioBufferDisplay)
};

} // namespace kobu
