/*
 * Forwards desktop requests to one process-wide handler held in an atomic pointer. The pointer is
 * loaded anew for each request, so installing or removing a handler takes effect from the next
 * call. Without one, each request has a neutral answer.
 */
#include "scripting/api/DesktopServices.h"

#include <juce_events/juce_events.h>

namespace kobu
{

std::atomic<DesktopServices::Handler*>& DesktopServices::getSlot() noexcept
{
    // Constructed at first use, so a handler can be installed even while other static objects are
    // still being initialised.
    static std::atomic<Handler*> handler { nullptr };
    return handler;
}

juce::String DesktopServices::DialogOptions::getTitle() const
{
    // Tested first, so folder mode wins when saveMode is set too.
    if (folderMode)
        return "Browse for directory";

    return saveMode ? "Save file" : "Open file";
}

juce::String DesktopServices::getClipboardText()
{
    if (auto* h = getHandler())
        return h->getClipboardText();

    return {};
}

void DesktopServices::setClipboardText (const juce::String& text)
{
    if (auto* h = getHandler())
        h->setClipboardText (text);
}

void DesktopServices::showFileDialog (const DialogOptions& options, DialogCallback onClose)
{
    if (auto* h = getHandler())
    {
        h->showFileDialog (options, std::move (onClose));
        return;
    }

    // Nobody can show it: the dialog counts as cancelled, told as a dialog would tell it.
    juce::MessageManager::callAsync ([f = std::move (onClose)]
    {
        // Calling an empty std::function would throw, so a caller may pass none.
        if (f)
            f ({});
    });
}

bool DesktopServices::isDarkModeActive()
{
    auto* h = getHandler();
    return h != nullptr && h->isDarkModeActive();
}

juce::Point<int> DesktopServices::getMainDisplaySize()
{
    if (auto* h = getHandler())
        return h->getMainDisplaySize();

    return {};
}

} // namespace kobu
