#pragma once

#include "ui/css/StyleSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::simple_css
{

/** Runs the CSS transitions of the components below one CSS root.

    The animator holds the render target being painted at the moment (a painter installs it
    for the duration of one paint), and the running transitions (items), which it owns. Its
    timer ticks every 15 ms for its whole life: each tick advances every item by the time since
    the previous tick, repaints the item's component (or only the item's area of it) and
    removes the items that have ended or whose component has gone. While a style sheet
    resolves a value, it asks the animator for a running item of that property on the current
    target and follows it.

    Message thread only.
*/
class Animator : public juce::Timer
{
public:
    /** What is painted or animated: a component, a part of it drawn inside it (-1 for the
        component itself) and the area to repaint (empty: the whole component). Two targets
        are the same when their components and indices are; the area is not compared.
    */
    struct RenderTarget
    {
        RenderTarget() = default;
        RenderTarget (juce::Component* c, int index = -1, juce::Rectangle<int> a = {})
            : component (c), subComponentIndex (index), area (a) {}

        bool operator== (const RenderTarget& other) const noexcept
        {
            return component.get() == other.component.get() && subComponentIndex == other.subComponentIndex;
        }

        bool operator!= (const RenderTarget& other) const noexcept { return ! (*this == other); }

        juce::WeakReference<juce::Component> component;
        int subComponentIndex = -1;
        juce::Rectangle<int> area;
    };

    /** One running transition of one property of a sheet on one target. */
    struct Item
    {
        RenderTarget target;
        StyleSheet::Ptr css;
        TransitionData transition;

        /** The property with the pseudo-class state it started from... */
        PropertyKey startKey;

        /** ...and the state it runs towards. */
        PropertyKey endKey;

        /** Empty, or the text to start from after a retarget ("start~end~progress", which the
            first evaluation collapses to a single value text).
        */
        juce::String intermediateValue;

        /** Linear progress, 0 at the start and 1 at the end. */
        double progress = 0.0;

        /** The delay still to wait, in units of the duration. */
        double delayRemaining = 0.0;
    };

    /** Starts the 15 ms timer. */
    Animator();

    /** Deletes the running items from the last to the first and stops the timer. */
    ~Animator() override;

    /** Advances the items by the time since the previous tick (see advance()). */
    void timerCallback() override;

    /** One tick at the given high-resolution millisecond time: each item, in order, is
        removed when its component has gone; otherwise it waits out its delay, or moves its
        progress forward by the elapsed time over its duration (a duration that is not above 0
        counts as one second), repaints, and is removed with one last whole repaint when its
        progress leaves 0...1.
    */
    void advance (double nowMs);

    static constexpr int timerIntervalMs = 15;

    RenderTarget currentTarget;

    /** The time of the previous tick; the construction counts as the first one, so that an
        item made before the first tick does not jump to its end.
    */
    double lastTimeMs = 0.0;

    juce::OwnedArray<Item> items;

private:
    JUCE_DECLARE_NON_COPYABLE (Animator)
};

} // namespace kobu::simple_css
