#pragma once

#include "complexdata/SimpleRingBuffer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The live curve of one modulation connection in a row of the table matrix: the last values
    that the connection's display ring received, drawn from left (oldest) to right.

    The ring is read under its data lock on the message thread, on a 30 ms timer while a ring
    is set. Colour id 0 is the background; the curve is white. A bipolar plotter centres 0;
    its value range is fixed by setValueRange().
*/
class MatrixPlotter : public juce::Component,
                      private juce::Timer
{
public:
    enum ColourIds
    {
        backgroundColourId = 0
    };

    MatrixPlotter();
    ~MatrixPlotter() override;

    /** Takes a ring to plot; anything that is not a ring is ignored (the old one stays). */
    void setComplexDataUIBase (ComplexDataUIBase* data);

    void setBipolar (bool shouldBeBipolar);
    void setValueRange (juce::Range<float> newRange);

    bool isBipolar() const noexcept                         { return bipolar; }
    juce::Range<float> getValueRange() const noexcept       { return valueRange; }
    SimpleRingBuffer* getRingBuffer() const noexcept        { return ring.get(); }

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override                           { repaint(); }

    SimpleRingBuffer::Ptr ring;
    bool bipolar = false;
    juce::Range<float> valueRange { 0.0f, 1.0f };

    JUCE_DECLARE_NON_COPYABLE (MatrixPlotter)
};

} // namespace kobu
