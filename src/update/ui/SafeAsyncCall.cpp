/*
 * Repaints at once on the message thread and posts the repaint from other threads.
 */
#include "update/SafeAsyncCall.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

void SafeAsyncCall::repaint (juce::Component* c)
{
    if (c == nullptr)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        c->repaint();
        return;
    }

    juce::MessageManager::callAsync ([safe = juce::WeakReference<juce::Component> (c)]
    {
        // Null when the component was deleted before the posted call ran.
        if (auto* component = safe.get())
            component->repaint();
    });
}

} // namespace kobu
