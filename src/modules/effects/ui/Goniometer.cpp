#include "modules/effects/ui/Goniometer.h"

namespace kobu
{

Goniometer::Goniometer (Processor* analyserModule)
    : AudioAnalyserComponent (analyserModule)
{
}

Goniometer::~Goniometer()
{
    detachFromRingBuffer();
    setLookAndFeel (nullptr);
}

void Goniometer::paint (juce::Graphics& g)
{
    // The background first: a panel with an opaque background makes the display opaque, so it
    // fills its bounds also when there is nothing to draw on them.
    getLookAndFeelMethods().drawAnalyserBackground (g, *this, getLocalBounds().toFloat());
    drawGoniometer (g);
}

} // namespace kobu
