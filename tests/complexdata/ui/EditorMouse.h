/*
 * Turns gestures into direct calls of one component's mouse handlers. down() stores the press
 * position and buttons that later drags and releases reuse, so each gesture starts with it.
 */
#pragma once

// Mouse gestures sent straight to an editor's handlers, as the desktop sends them: a press,
// moves with the button held, a release, each with the position of the press.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::test
{

struct EditorMouse
{
    explicit EditorMouse (juce::Component& c) : target (c) {}

    juce::MouseEvent event (juce::Point<float> p, juce::ModifierKeys mods, bool dragged, int clicks = 1) const
    {
        const auto now = juce::Time::getCurrentTime();
        // Positions are in the target's own coordinates. Press time and event time are equal, so a
        // handler sees a press of zero length.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, downAt, now, clicks, dragged);
    }

    void down (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Set before event() runs, which passes it on as the press position.
        downAt = p;
        buttons = mods;
        target.mouseDown (event (p, mods, false));
    }

    void dragTo (juce::Point<float> p)       { last = p; target.mouseDrag (event (p, buttons, true)); }
    // Releases at the last position with the dragged flag set; click() sends its own release
    // without it.
    void up()                                { target.mouseUp (event (last, buttons, true)); }

    void click (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        down (p, mods);
        last = p;
        target.mouseUp (event (p, mods, false));
    }

    void drag (juce::Point<float> from, std::initializer_list<juce::Point<float>> steps,
               juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        down (from, mods);
        // With no steps, the release still lands on the press point; with steps to 20 and 30, it
        // lands on 30.
        last = from;

        for (auto p : steps)
            dragTo (p);

        up();
    }

    void doubleClick (juce::Point<float> p)
    {
        down (p);
        target.mouseDoubleClick (event (p, buttons, false, 2));
        last = p;
        up();
    }

    // Held by reference, so the component must outlive this object.
    juce::Component& target;
    juce::Point<float> downAt, last;
    juce::ModifierKeys buttons;
};

} // namespace kobu::test
