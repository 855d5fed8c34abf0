/*
 * Scales the JUCE desktop for the settings through one shared target, created on the first
 * getDesktop() call.
 */
#include "core/settings/ui/DesktopGlobalScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

void DesktopGlobalScale::setGlobalScaleFactor (float newScaleFactor)
{
    juce::Desktop::getInstance().setGlobalScaleFactor (newScaleFactor);
}

DesktopScaleTarget& DesktopScaleTarget::getDesktop()
{
    static DesktopGlobalScale desktop;
    return desktop;
}

} // namespace kobu
