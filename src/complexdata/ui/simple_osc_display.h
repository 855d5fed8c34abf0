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
        whole height, or two, one above the other.
    */
    static void draw (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::AudioSampleBuffer& values,
                      int numSamples, const Colours& colours, juce::Component& display);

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
