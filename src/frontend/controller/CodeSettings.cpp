#include "frontend/controller/CodeSettings.h"

#include "core/presets/ModuleTreeWalk.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace kobu
{

void CodeSettings::setCodeFontSize (float newSize)
{
    codeFontSize.store (newSize);

    if (codeFontSizeBroadcaster.getNumListeners() > 0)
        codeFontSizeBroadcaster.sendMessage (juce::sendNotificationSync, newSize);
}

void CodeSettings::setCallStackEnabled (Processor* root, bool shouldBeEnabled)
{
    callStackEnabled.store (shouldBeEnabled);

    for (auto& p : ModuleTreeWalk::collect (root, &ProcessorHelpers::collectAllOfType<JavascriptProcessor>))
        if (auto* jp = dynamic_cast<JavascriptProcessor*> (p.get()))
            jp->setCallStackEnabled (shouldBeEnabled);
}

} // namespace kobu
