#pragma once

#include "complexdata/ui/RingBufferComponentBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

/** Shows a display buffer's values as a line per channel, oldest on the left, from -1 at the
    bottom to 1 at the top.

    This is the display of a ring buffer whose property object brings no display of its own.
    At every event of the buffer the display copies the ring on the message thread and
    repaints.
*/
class RingBufferDisplay : public juce::Component,
                          public RingBufferComponentBase
{
public:
    static constexpr int defaultWidth = 256;
    static constexpr int defaultHeight = 128;

    RingBufferDisplay();
    ~RingBufferDisplay() override;

    void paint (juce::Graphics& g) override;

    /** Copies the ring (empty without one) and repaints. */
    void refresh() override;

private:
    JUCE_DECLARE_NON_COPYABLE (RingBufferDisplay)
};

} // namespace kobu
