/*
 * Sizes the waveform display and, on destruction, leaves the ring before dropping the
 * look-and-feel.
 */
#include "complexdata/ui/simple_osc_display.h"

namespace vantra::analyse::ui
{

simple_osc_display::simple_osc_display()
{
    setSize (512, 200);
}

simple_osc_display::~simple_osc_display()
{
    detachFromRingBuffer();
    setLookAndFeel (nullptr);
}

} // namespace vantra::analyse::ui
