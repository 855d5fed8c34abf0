#include "multipage/factory/ui/EventLogger.h"

namespace kobu::multipage::factory
{

EventLogger::EventLogger (Dialog& d, int width, const juce::var& info)
    : PageBase (d, width, info),
      console (d.getState())
{
    addAndMakeVisible (console);
    setSize (width, 200);
}

} // namespace kobu::multipage::factory
