#pragma once

#include "complexdata/ui/ComplexDataEditorComponent.h"

namespace kobu
{

/** Shows an audio file's buffer: the outline of each channel's waveform in a lane of its
    own, over the buffer's current range.

    The outline is read from the buffer on every paint, under a try of the buffer's data lock
    (a load in progress skips the paint, it never waits). Loading by drag and drop and the
    range handles come with the full display.
*/
class MultiChannelAudioBufferDisplay : public ComplexDataEditorComponent
{
public:
    static constexpr int defaultWidth = 512;
    static constexpr int defaultHeight = 128;

    MultiChannelAudioBufferDisplay();
    ~MultiChannelAudioBufferDisplay() override;

    void paint (juce::Graphics& g) override;

    /** The closed outline (peaks above, troughs below) of samples [start, start + length) of
        one channel, across the area; empty when there is nothing to draw.
    */
    static juce::Path createOutline (const float* samples, int length, juce::Rectangle<float> area);

private:
    JUCE_DECLARE_NON_COPYABLE (MultiChannelAudioBufferDisplay)
};

} // namespace kobu
