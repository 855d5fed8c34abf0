#include "multipage/ui/DialogTabTraverser.h"

#include <algorithm>

namespace kobu::multipage
{

namespace dialogTabTraverserHelpers
{
    void collectAll (juce::Component& c, std::vector<juce::Component*>& result)
    {
        result.push_back (&c);

        for (auto* child : c.getChildren())
            collectAll (*child, result);
    }

    void collectFocusable (juce::Component& c, std::vector<juce::Component*>& result)
    {
        if (Dialog::TabTraverser::isFocusable (c))
            result.push_back (&c);

        for (auto* child : c.getChildren())
            collectFocusable (*child, result);
    }
}

bool Dialog::TabTraverser::isFocusable (const juce::Component& c)
{
    // JUCE's answer already leaves out a component whose own disabled flag is set; unlike
    // isEnabled() it does not ask the parents.
    return c.getWantsKeyboardFocus();
}

juce::Component* Dialog::TabTraverser::getNextComponent (juce::Component* current)
{
    // The whole walk, not only the focusable part: current itself need not take the focus.
    std::vector<juce::Component*> walk;
    dialogTabTraverserHelpers::collectAll (root, walk);

    const auto it = std::find (walk.begin(), walk.end(), current);

    if (it == walk.end())
        return nullptr;

    const auto next = std::find_if (it + 1, walk.end(), [] (juce::Component* c) { return isFocusable (*c); });
    return next != walk.end() ? *next : nullptr;
}

std::vector<juce::Component*> Dialog::TabTraverser::getAllComponents (juce::Component* parent)
{
    std::vector<juce::Component*> result;

    if (parent != nullptr)
        dialogTabTraverserHelpers::collectFocusable (*parent, result);

    return result;
}

} // namespace kobu::multipage
