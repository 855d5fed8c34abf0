#include "multipage/factory/ui/Branch.h"

#include "multipage/DescriptionValues.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu::multipage::factory
{

Branch::Branch (Dialog& d, int width, const juce::var& info)
    : Container (d, width, info)
{
    simple_css::setInlineStyle (this, "display:flex; flex-direction: column; flex-wrap: nowrap;height: auto;width:100%; gap: 10px;");
    setSize (width, 0);
}

void Branch::postInit()
{
    init();

    branchIndex = readInt (getValueFromGlobalState (0));

    rebuildChildren();
    addChildItems();

    if (juce::isPositiveAndBelow (branchIndex, children.size()))
    {
        for (int i = children.size(); --i >= 0;)
        {
            if (i == branchIndex)
                continue;

            removeFlexItem (*children[i]);
            children.remove (i);
        }

        if (auto* kept = children.getFirst())
            kept->postInit();
    }
    else
    {
        for (int i = children.size(); --i >= 0;)
        {
            removeFlexItem (*children[i]);
            children.remove (i);
        }
    }

    rebuildLayout();
}

juce::Result Branch::checkGlobalState (juce::var globalState)
{
    if (auto* kept = children.getFirst())
        return kept->check (globalState);

    return juce::Result::fail ("No branch selected");
}

} // namespace kobu::multipage::factory
