/*
 * Finds out whether the desktop has a display and, when it has none, reports the window that could
 * not open to the instance's console or the log.
 */
#include "ui/widgets/ScreenCheck.h"

#include "frontend/controller/MainController.h"

namespace kobu
{

bool ScreenCheck::hasScreen()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

juce::String ScreenCheck::getNotShownMessage (const juce::String& what, const juce::String& detail)
{
    // Without a detail the text ends at "show it on"; a detail of "abc" adds " (abc)".
    auto text = what + " not shown: there is no screen to show it on";

    if (detail.isNotEmpty())
        text << " (" << detail << ")";

    return text;
}

bool ScreenCheck::canShowWindow (MainController* mc, const juce::String& what, const juce::String& detail)
{
    if (hasScreen())
        return true;

    const auto text = getNotShownMessage (what, detail);

    if (mc != nullptr)
        mc->getConsoleHandler().addConsoleMessage (text, CodeHandler::Error, nullptr);
    else
        juce::Logger::writeToLog (text);

    return false;
}

} // namespace kobu
