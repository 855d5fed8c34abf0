/*
 * Stores each setting before broadcasting it synchronously, so a listener that reads the getter
 * during the call already sees the new value.
 */
#include "frontend/controller/CodeSettings.h"


namespace kobu
{

void CodeSettings::setCodeFontSize (float newSize)
{
    codeFontSize.store (newSize);

    if (codeFontSizeBroadcaster.getNumListeners() > 0)
        codeFontSizeBroadcaster.sendMessage (juce::sendNotificationSync, newSize);
}

void CodeSettings::setCallStackEnabled (bool shouldBeEnabled)
{
    callStackEnabled.store (shouldBeEnabled);
    callStackBroadcaster.sendMessage (juce::sendNotificationSync, shouldBeEnabled);
}

} // namespace kobu
