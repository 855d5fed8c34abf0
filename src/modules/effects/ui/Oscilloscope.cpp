#include "modules/effects/ui/Oscilloscope.h"

#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/ui/simple_osc_display.h"

namespace kobu
{

Oscilloscope::Oscilloscope (Processor* analyserModule)
    : AudioAnalyserComponent (analyserModule)
{
}

Oscilloscope::~Oscilloscope() = default;

void Oscilloscope::paint (juce::Graphics& g)
{
    using Display = vantra::analyse::ui::simple_osc_display;
    const auto colours = getAnalyserColours();

    // Without a ring the drawing draws nothing: the background alone fills the bounds, which a
    // panel with an opaque background makes opaque.
    if (shownValues.getNumChannels() == 0)
    {
        Display::LookAndFeelMethods::getFor (this).drawAnalyserBackground (g, *this, getLocalBounds().toFloat(), colours);
        return;
    }

    Display::draw (g, getLocalBounds(), shownValues, Display::getNumSamplesToShow (getDataAs<SimpleRingBuffer>(), shownValues),
                   colours, *this);
}

} // namespace kobu
