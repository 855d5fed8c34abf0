#pragma once

#include "complexdata/ui/ComplexDataEditorComponent.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

/** Shows a display buffer's values as a line per channel, oldest on the left, from -1 at the
    bottom to 1 at the top.

    This is the display of a ring buffer whose property object brings no display of its own.
    At every event of the buffer (the buffer is its own first listener, so its ring is up to
    date) the display copies the ring on the message thread and repaints.
*/
class RingBufferDisplay : public ComplexDataEditorComponent
{
public:
    static constexpr int defaultWidth = 256;
    static constexpr int defaultHeight = 128;

    RingBufferDisplay();
    ~RingBufferDisplay() override;

    void paint (juce::Graphics& g) override;

    /** The copy of the ring the display draws (empty without a buffer). */
    const juce::AudioSampleBuffer& getShownValues() const noexcept { return shownValues; }

protected:
    void refreshContent() override;

private:
    juce::AudioSampleBuffer shownValues;

    JUCE_DECLARE_NON_COPYABLE (RingBufferDisplay)
};

} // namespace kobu
