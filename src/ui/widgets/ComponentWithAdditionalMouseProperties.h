#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** A widget that describes the part of it that a mouse event hit: it adds keys of its own to
    the event object that the script's mouse listeners receive (for example the row and file of
    a list it shows). The listeners of a script component ask the component that was clicked,
    or the nearest of its parents that is such a widget.
*/
class ComponentWithAdditionalMouseProperties
{
public:
    virtual ~ComponentWithAdditionalMouseProperties() = default;

    /** Adds the widget's keys to the event object (a dynamic object). */
    virtual void attachAdditionalMouseProperties (const juce::MouseEvent& e, juce::var& eventObject) = 0;

    /** The component itself when it is such a widget, else the nearest of its parents that
        is one; null when there is none.
    */
    static ComponentWithAdditionalMouseProperties* findFor (juce::Component* c)
    {
        for (; c != nullptr; c = c->getParentComponent())
            if (auto* w = dynamic_cast<ComponentWithAdditionalMouseProperties*> (c))
                return w;

        return nullptr;
    }
};

} // namespace kobu
