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

    Display::draw (g, getLocalBounds(), shownValues, Display::getNumSamplesToShow (getDataAs<SimpleRingBuffer>(), shownValues),
                   getAnalyserColours(), *this);
}

} // namespace kobu
