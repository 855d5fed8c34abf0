#pragma once

#include "complexdata/FFT.h"
#include "complexdata/ui/analyser_display.h"

namespace vantra::analyse::ui
{

/** The spectrum display of the "fft" node (512 x 256): the magnitudes that the ring's FFT
    property object computes, on a logarithmic axis from 20 Hz to 20 kHz with grid lines at
    100 Hz, 1 kHz and 10 kHz, as a filled outline.
*/
class simple_fft_display : public analyser_display
{
public:
    simple_fft_display();
    ~simple_fft_display() override;

    /** The shown ring's sample rate; 44100 without a ring (or before it knows one). */
    double getSamplerate() const;

    void paint (juce::Graphics& g) override;

    /** Draws (through the display's LookAndFeelMethods) the grid and, when the ring's property object is a spectrum's, the spectrum of
        the values (the magnitudes it made of the copy) at the sample rate into the area.
    */
    static void draw (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::AudioSampleBuffer& values,
                      const Helpers::FFT* properties, double sampleRate, const Colours& colours,
                      juce::Component& display);

    /** The grid of the area: vertical lines across its height at 100 Hz, 1 kHz and 10 kHz
        (x = (w - 5) x 0.23299, 0.56632 and 0.89966 + 2.5 from its left).
    */
    static juce::Path createGrid (juce::Rectangle<float> area);

    /** The x position of a frequency in an area of that x and width (20 Hz at 2.5, 20 kHz at
        x + w - 2.5).
    */
    static float getXForFrequency (double frequency, float x, float w);

    /** The y position of a magnitude in an area of that height, as the properties scale it. */
    static float getYForValue (const Helpers::FFT& properties, float value, float h);

    /** The filled outline of the magnitudes (one per bin, bin i at sampleRate * i / numValues),
        a point per bin while bins stand 2 pixels apart or more, then one every two pixels,
        thinned where points lie on the line through their neighbours.
    */
    static juce::Path buildPath (const Helpers::FFT& properties, const float* values, int numValues,
                                 double sampleRate, juce::Rectangle<float> area);

private:
    JUCE_DECLARE_NON_COPYABLE (simple_fft_display)
};

} // namespace vantra::analyse::ui
