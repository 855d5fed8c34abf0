/*
 * Stacks one view per source, then one per target, and sizes itself to hold them. The constructor
 * sets the margins and adds the views before it calls setSize(), because the preferred size is
 * computed from both and the resize lays the views out.
 */
#include "scripting/api/broadcaster/ui/BroadcasterItemMap.h"

namespace kobu::ScriptingObjects
{

BroadcasterItemMap::BroadcasterItemMap (MainController* mc, const ScriptBroadcaster& b)
{
    childLayout = verticalStack;
    stretchChildren = false;
    padding = gap;
    marginTop = marginBottom = marginLeft = marginRight = gap;

    for (int i = 0; i < b.getNumSources(); ++i)
        if (auto* s = b.getSource (i))
            addChildWithPreferredSize (new BroadcasterItemView (mc, *s));

    for (int i = 0; i < b.getNumTargets(); ++i)
        if (auto* t = b.getTarget (i))
            addChildWithPreferredSize (new BroadcasterItemView (mc, *t));

    setSize (getPreferredWidth(), getPreferredHeight());
}

int BroadcasterItemMap::getPreferredWidth() const
{
    int w = 0;

    for (auto* child : children)
        if (child != nullptr)
            w = juce::jmax (w, child->getPreferredWidth());

    return w + marginLeft + marginRight;
}

int BroadcasterItemMap::getPreferredHeight() const
{
    int h = marginTop + marginBottom;

    // The padding follows every child but the last: views 50 and 70 high give 4 + 4 + 50 + 4 + 70
    // = 132.
    for (int i = 0; i < children.size(); ++i)
        if (auto* child = children.getUnchecked (i))
            h += child->getPreferredHeight() + (i < children.size() - 1 ? padding : 0);

    return h;
}

} // namespace kobu::ScriptingObjects
