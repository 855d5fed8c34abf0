#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/**
    A widget that tells a script's mouse handler more about what the mouse is over than the
    position: the row of a list, the button that was hit.

    A mouse callback that a script attaches to a component asks the component that the event
    concerns, or the nearest of its parents that implements this, to add its keys to the event
    object before the object is handed to the script (the preset browser adds "target",
    "rowIndex", "columnIndex", "file" and the like).
*/
class ComponentWithAdditionalMouseProperties
{
public:
    virtual ~ComponentWithAdditionalMouseProperties() = default;

    /** Adds this widget's keys to the event object, which holds a dynamic object. */
    virtual void attachAdditionalMouseProperties (const juce::MouseEvent& e, juce::var& eventObject) = 0;

    /** The implementor that an event on the component concerns: the component itself or the
        nearest of its parents that implements this class; null when there is none.
    */
    static ComponentWithAdditionalMouseProperties* findFor (juce::Component* c)
    {
        for (; c != nullptr; c = c->getParentComponent())
            if (auto* p = dynamic_cast<ComponentWithAdditionalMouseProperties*> (c))
                return p;

        return nullptr;
    }
};

} // namespace kobu
