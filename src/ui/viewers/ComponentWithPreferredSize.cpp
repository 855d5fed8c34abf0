/*
 * Keeps an owned list of children that report a preferred size, and places them one after another
 * in a rectangle that shrinks as it is used up. Adding a child gives it a size but no position;
 * resizeChildren() does the placing. Both methods reach the juce::Component side through
 * dynamic_cast, because this mix-in does not derive from it.
 */
#include "ui/viewers/ComponentWithPreferredSize.h"

namespace kobu
{

ComponentWithPreferredSize::~ComponentWithPreferredSize()
{
    // Last first.
    while (! children.isEmpty())
        children.removeLast();
}

void ComponentWithPreferredSize::resizeChildren (juce::Component* asComponent)
{
    if (asComponent == nullptr || children.isEmpty())
        return;

    auto free = asComponent->getLocalBounds();
    // Each margin is capped by what the earlier ones left, so a small owner ends with an empty
    // rectangle and not a negative one.
    free.removeFromTop (juce::jmin (free.getHeight(), marginTop));
    free.removeFromBottom (juce::jmin (free.getHeight(), marginBottom));
    free.removeFromLeft (juce::jmin (free.getWidth(), marginLeft));
    free.removeFromRight (juce::jmin (free.getWidth(), marginRight));

    if (childLayout != verticalStack && childLayout != horizontalStack)
        return;

    for (auto* child : children)
    {
        auto* c = dynamic_cast<juce::Component*> (child);

        if (c == nullptr || ! c->isVisible())
            continue;

        if (childLayout == verticalStack)
        {
            // With 100 pixels free, padding 5 and preferred heights 40 and 80, the first child
            // gets 40 and the second the remaining 55.
            const auto h = juce::jmin (free.getHeight(), child->getPreferredHeight());
            const auto w = stretchChildren ? free.getWidth() : juce::jmin (free.getWidth(), child->getPreferredWidth());
            c->setBounds (free.getX(), free.getY(), juce::jmax (0, w), juce::jmax (0, h));
            free.removeFromTop (juce::jmax (0, h));

            if (h != 0)
                free.removeFromTop (juce::jmin (free.getHeight(), padding));
        }
        else
        {
            const auto w = juce::jmin (free.getWidth(), child->getPreferredWidth());
            const auto h = stretchChildren ? free.getHeight() : juce::jmin (free.getHeight(), child->getPreferredHeight());
            c->setBounds (free.getX(), free.getY(), juce::jmax (0, w), juce::jmax (0, h));
            free.removeFromLeft (juce::jmax (0, w));

            if (w != 0)
                free.removeFromLeft (juce::jmin (free.getWidth(), padding));
        }
    }
}

void ComponentWithPreferredSize::addChildWithPreferredSize (ComponentWithPreferredSize* child)
{
    if (child == nullptr)
        return;

    if (auto* c = dynamic_cast<juce::Component*> (child))
    {
        const auto w = child->getPreferredWidth(), h = child->getPreferredHeight();

        // setSize() calls resized() only on a change, so an equal size needs the direct call.
        if (c->getWidth() == w && c->getHeight() == h)
            c->resized();
        else
            c->setSize (w, h);
    }

    // OwnedArray deletes the child later, so the caller must not.
    children.add (child);

    if (auto* c = dynamic_cast<juce::Component*> (child))
        if (auto* self = dynamic_cast<juce::Component*> (this))
        {
            c->setVisible (true);
            self->addChildComponent (c);
        }
}

} // namespace kobu
