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
    // The background first: a panel with an opaque background makes the display opaque, so it
    // fills its bounds also when there is nothing to draw on them.
    using Display = vantra::analyse::ui::simple_gon_display;
    const auto colours = getAnalyserColours();
    Display::LookAndFeelMethods::getFor (this).drawAnalyserBackground (g, *this, getLocalBounds().toFloat(), colours);
    Display::draw (g, getLocalBounds(), shownValues, colours, *this, generations);
}

} // namespace kobu
