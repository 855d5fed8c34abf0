#pragma once

#include "multipage/ui/Dialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kobu::multipage
{

/** The keyboard focus order of a dialog (the Tab key): its tree walked depth first, each
    component before its children, the children in child order. A component takes part when it
    wants the keyboard focus and is not itself disabled. The order ends at the last component:
    Tab does not wrap around, and there is no way back.
*/
class Dialog::TabTraverser : public juce::ComponentTraverser
{
public:
    explicit TabTraverser (juce::Component& root) : root (root) {}

    juce::Component* getDefaultComponent (juce::Component*) override    { return &root; }
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component*) override   { return nullptr; }
    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override;

    /** True for a component that wants the keyboard focus and whose own enabled flag is set. */
    static bool isFocusable (const juce::Component& c);

private:
    juce::Component& root;

    JUCE_DECLARE_NON_COPYABLE (TabTraverser)
};

} // namespace kobu::multipage
