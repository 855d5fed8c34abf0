#pragma once

#include "complexdata/ui/RingBufferComponentBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

/** The waveform drawing of the ring displays: one channel over the whole height, or two, one
    above the other, +1 at the top of a channel's area and -1 at its bottom, filled down to the
    channel's centre line, over a grid of the two centre lines and the line between the halves.

    The display copies the ring at every refresh and repaints; its paint() calls drawWaveform().
*/
class OscilloscopeBase : public RingBufferComponentBase
{
public:
    OscilloscopeBase();
    ~OscilloscopeBase() override;

    /** Copies the ring and repaints the display. */
    void refresh() override;

    /** Without a ring, or while the ring's data lock is taken for a resize, nothing; else the
        background over the component, the grid and the waveform of the copy (none for a ring
        that no writer has sized yet), through the display's LookAndFeelMethods. The lock is
        only tried, never waited for.
    */
    void drawWaveform (juce::Graphics& g);

    /** The grid of the area: three horizontal lines from x = 2 to max (2, w - 2), at the
        centre of the upper half, at the centre of the lower half and between the halves (for
        a height of 100: at 25, 75 and 50).
    */
    static juce::Path createGrid (juce::Rectangle<float> area);

    /** The samples of a copy of the ring that a drawing shows: the cycle a synchronised ring
        delivers, else all of them.
    */
    static int getNumSamplesToShow (const SimpleRingBuffer* ring, const juce::AudioSampleBuffer& values);

    /** The waveform of one channel of n samples in the area: the maximum of every stride of
        2 * round (n / width) samples, and, for long strides (above 100) of samples that are the
        whole copy (wholeCopy), the filled envelope between the maxima and the minima. Empty for
        no samples.
    */
    static juce::Path buildWaveform (const float* samples, int numSamples, juce::Rectangle<float> area, bool wholeCopy = true);

    /** The stride between two points of a waveform of n samples in an area that wide. */
    static int getStride (int numSamples, float width) noexcept;

    /** The waveform of the first numSamples samples of the values in the bounds: one channel
        over the whole height, or two, one above the other (2 pixels inside each area). Fewer
        samples than the values hold (the cycle of a synchronised ring) are never drawn as an
        envelope.
    */
    static juce::Path createWaveformPath (const juce::AudioSampleBuffer& values, int numSamples, juce::Rectangle<float> bounds);

private:
    JUCE_DECLARE_NON_COPYABLE (OscilloscopeBase)
};

} // namespace kobu
