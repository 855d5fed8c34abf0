#pragma once

#include "complexdata/ui/analyser_display.h"

namespace kobu { class SimpleRingBuffer; }

namespace vantra::analyse::ui
{

/** The waveform display of the "oscilloscope" node (512 x 200): one channel over the whole
    height, or two, one above the other; +1 at the top of a channel's area, -1 at the bottom.
*/
class simple_osc_display : public analyser_display
{
public:
    simple_osc_display();
    ~simple_osc_display() override;

    void paint (juce::Graphics& g) override;

    /** Draws the first numSamples samples of the values into the area: one channel over the
        whole height, or two, one above the other, on the background and the grid. Without
        values (no ring, or a ring that could not be read) it draws nothing at all.
    */
    static void draw (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::AudioSampleBuffer& values,
                      int numSamples, const Colours& colours, juce::Component& display);

    /** The grid of the area: three horizontal lines from x = 2 to max (2, w - 2), at the
        centre of the upper half, at the centre of the lower half and between the halves (for
        a height of 100: at 25, 75 and 50).
    */
    static juce::Path createGrid (juce::Rectangle<float> area);

    /** The samples of a copy of the ring that a drawing shows: the cycle a synchronised ring
        delivers, else all of them.
    */
    static int getNumSamplesToShow (const kobu::SimpleRingBuffer* ring, const juce::AudioSampleBuffer& values);

    /** The waveform of one channel of n samples in the area: the maximum of every stride of
        2 * round (n / width) samples, and, for long strides (above 100), the filled envelope
        between the maxima and the minima. Empty for no samples.
    */
    static juce::Path buildWaveform (const float* samples, int numSamples, juce::Rectangle<float> area);

    /** The stride between two points of a waveform of n samples in an area that wide. */
    static int getStride (int numSamples, float width) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE (simple_osc_display)
};

} // namespace vantra::analyse::ui
