#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kobu
{

/** Draws a spectrogram made by Spectrum2D (one row per frame, one column per bin) upright
    into the area: the image is turned a quarter anticlockwise about its centre, so that its
    first frame lies at the left and its first bin at the bottom, and stretched so that its
    height spans the area's width and its width the area's height.

    The context's image resampling quality is set for the drawing; the state is restored
    afterwards. An invalid image draws nothing.
*/
void drawSpectrumImage (juce::Graphics& g, const juce::Image& spectrum, juce::Rectangle<int> area,
                        juce::Graphics::ResamplingQuality quality);

} // namespace kobu
