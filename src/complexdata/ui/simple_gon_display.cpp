#include "complexdata/ui/simple_gon_display.h"

namespace vantra::analyse::ui
{

simple_gon_display::simple_gon_display()
{
    setSize (256, 256);
}

simple_gon_display::~simple_gon_display()
{
    detachFromRingBuffer();
    setLookAndFeel (nullptr);
}

void simple_gon_display::paint (juce::Graphics& g)
{
    // The node's display has a background of its own; the drawing adds the stereo field.
    getLookAndFeelMethods().drawAnalyserBackground (g, *this, getLocalBounds().toFloat());
    drawGoniometer (g);
}

} // namespace vantra::analyse::ui
