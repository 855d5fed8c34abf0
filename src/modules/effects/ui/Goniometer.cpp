#include "modules/effects/ui/Goniometer.h"

#include "complexdata/ui/simple_gon_display.h"

namespace kobu
{

Goniometer::Goniometer (Processor* analyserModule)
    : AudioAnalyserComponent (analyserModule)
{
}

Goniometer::~Goniometer() = default;

void Goniometer::paint (juce::Graphics& g)
{
    vantra::analyse::ui::simple_gon_display::draw (g, getLocalBounds(), shownValues, getAnalyserColours(), *this, generations);
}

} // namespace kobu
