#pragma once

#include "complexdata/ui/ComplexDataEditorComponent.h"
#include "complexdata/ui/KobuAudioThumbnail.h"

namespace kobu
{

/** Shows an audio file's buffer: the outline of each channel's waveform in a lane of its
    own (at most two), over the buffer's current range, drawn by a KobuAudioThumbnail.

    At every content event the display copies the current range under a try of the buffer's
    data lock (a load in progress is skipped, never waited for; its own event follows) and
    hands the copy to the thumbnail as counted material: the thumbnail's computation reads
    that copy, never the buffer's memory that the next load replaces. Loading by drag and
    drop and the range handles come with the full display.
*/
class MultiChannelAudioBufferDisplay : public ComplexDataEditorComponent
{
public:
    static constexpr int defaultWidth = 512;
    static constexpr int defaultHeight = 128;

    MultiChannelAudioBufferDisplay();
    ~MultiChannelAudioBufferDisplay() override;

    void resized() override;
    void setComplexDataUIBase (ComplexDataUIBase* newData) override;
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    KobuAudioThumbnail& getThumbnail() noexcept            { return thumbnail; }

    /** The closed outline (peaks above, troughs below) of samples [start, start + length) of
        one channel, across the area; empty when there is nothing to draw.
    */
    static juce::Path createOutline (const float* samples, int length, juce::Rectangle<float> area);

private:
    void refreshContent() override;

    KobuAudioThumbnail thumbnail;
    std::atomic<bool> contentDirty { true };

    JUCE_DECLARE_NON_COPYABLE (MultiChannelAudioBufferDisplay)
};

} // namespace kobu
