/*
 * Sizes the spectrum display, paints its outline before the spectrum, and on destruction leaves
 * the ring before dropping the look-and-feel.
 */
#include "complexdata/ui/simple_fft_display.h"

namespace vantra::analyse::ui
{

simple_fft_display::simple_fft_display()
{
    setSize (512, 256);
}

simple_fft_display::~simple_fft_display()
{
    detachFromRingBuffer();
    setLookAndFeel (nullptr);
}

void simple_fft_display::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff717171));
    g.drawRect (getLocalBounds(), 1);

    drawSpectrum (g);
}

} // namespace vantra::analyse::ui
