#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** A viewport that tells its listeners about every change of its visible area.

    Listeners are held weakly and never have to unregister: one that was destroyed is dropped
    at the next change. The markdown renderer listens, to know the document position shown at
    the top of the view.
*/
class ViewportWithScrollCallback : public juce::Viewport
{
public:
    class Listener
    {
    public:
        virtual ~Listener()                                 { masterReference.clear(); }

        virtual void viewportScrolled (juce::Rectangle<int> visibleArea) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    ViewportWithScrollCallback() = default;

    /** Stores the area and tells every live listener, in the order they were added. */
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

    /** Adds a listener once; adding it again changes nothing. */
    void addScrollListener (Listener* l);

    /** Removes the listener (nothing when it is not there). */
    void removeScrollListener (Listener* l);

    juce::Rectangle<int> getLastVisibleArea() const noexcept { return lastVisibleArea; }

private:
    juce::Array<juce::WeakReference<Listener>> listeners;
    juce::Rectangle<int> lastVisibleArea;

    JUCE_DECLARE_NON_COPYABLE (ViewportWithScrollCallback)
};

} // namespace kobu
