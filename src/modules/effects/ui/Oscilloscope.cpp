#include "modules/effects/ui/Oscilloscope.h"

namespace kobu
{

Oscilloscope::Oscilloscope (Processor* analyserModule)
    : AudioAnalyserComponent (analyserModule)
{
}

Oscilloscope::~Oscilloscope()
{
    detachFromRingBuffer();
    setLookAndFeel (nullptr);
}

void Oscilloscope::paint (juce::Graphics& g)
{
    // Without a ring the drawing draws nothing: the background alone fills the bounds, which
    // a panel with an opaque background makes opaque.
    if (rb == nullptr)
    {
        getLookAndFeelMethods().drawAnalyserBackground (g, *this, getLocalBounds().toFloat());
        return;
    }

    drawWaveform (g);
}

} // namespace kobu
