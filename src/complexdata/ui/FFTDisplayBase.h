#pragma once

#include "complexdata/FFT.h"
#include "complexdata/ui/RingBufferComponentBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

/** The spectrum drawing of the ring displays: the magnitudes that the ring's spectrum property
    object (vantra::analyse::Helpers::FFT) makes of every copy of the ring, as a filled outline
    on a logarithmic axis from 20 Hz to 20 kHz, over a grid of vertical lines at 100 Hz, 1 kHz
    and 10 kHz.

    The display copies the ring at every refresh (the property object turns the copy into
    magnitudes) and repaints; its paint() calls drawSpectrum().
*/
class FFTDisplayBase : public RingBufferComponentBase
{
public:
    FFTDisplayBase();
    ~FFTDisplayBase() override;

    /** Copies the ring (the magnitudes) and repaints the display. */
    void refresh() override;

    /** The sample rate of the values: the ring's, 44100 without a ring (or before it knows one). */
    virtual double getSamplerate() const;

    /** The background over the component, the grid and, with a ring, the spectrum, through the
        display's LookAndFeelMethods.
    */
    void drawSpectrum (juce::Graphics& g);

    /** The grid of a display w wide and h high: vertical lines from the top to the bottom at
        x = (w - 5) x f + 2.5 for f = 0.23299, 0.56632 and 0.89966 (100 Hz, 1 kHz, 10 kHz), in
        a path whose bounds are the display's (0, 0, w, h).
    */
    static juce::Path createGrid (float w, float h);

    /** The x position of a frequency in an area of that x and width (20 Hz at 2.5, 20 kHz at
        x + w - 2.5).
    */
    static float getXForFrequency (double frequency, float x, float w);

    /** The y position of a magnitude in an area of that height, as the properties scale it. */
    static float getYForValue (const vantra::analyse::Helpers::FFT& properties, float value, float h);

    /** The filled outline of the magnitudes (one per bin, bin i at sampleRate * i / numValues),
        a point per bin while bins stand 2 pixels apart or more, then one every two pixels,
        thinned where points lie on the line through their neighbours.
    */
    static juce::Path buildPath (const vantra::analyse::Helpers::FFT& properties, const float* values, int numValues,
                                 double sampleRate, juce::Rectangle<float> area);

    /** The outline of the copy's magnitudes in the area, as drawSpectrum() draws it; empty when
        the ring's property object is no spectrum's or the copy is empty.
    */
    juce::Path createSpectrumPath (juce::Rectangle<float> area) const;

private:
    JUCE_DECLARE_NON_COPYABLE (FFTDisplayBase)
};

} // namespace kobu
