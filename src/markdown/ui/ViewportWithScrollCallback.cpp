/*
 * Passes each new visible area to the listeners and clears out destroyed ones on the way, so
 * addScrollListener() has only duplicates to check for.
 */
#include "markdown/ui/ViewportWithScrollCallback.h"

namespace kobu
{

void ViewportWithScrollCallback::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    lastVisibleArea = newVisibleArea;

    // The index moves on only past a live listener; removing a dead one pulls the next into its
    // place, and advancing then would skip it.
    for (int i = 0; i < listeners.size();)
    {
        if (auto* l = listeners.getReference (i).get())
        {
            l->viewportScrolled (lastVisibleArea);
            ++i;
        }
        else
        {
            listeners.remove (i);
        }
    }
}

void ViewportWithScrollCallback::addScrollListener (Listener* l)
{
    for (auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void ViewportWithScrollCallback::removeScrollListener (Listener* l)
{
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);
}

} // namespace kobu
