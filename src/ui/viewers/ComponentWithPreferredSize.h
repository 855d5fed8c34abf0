#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace kobu
{

/** A mix-in for components that know the size they want, and that stack such children.

    A class derives from juce::Component and from this; its children with preferred sizes are
    stacked vertically (childLayout 1) or horizontally (2) inside the margins, with the padding
    after every child that got an extent. Invisible children take no space. Every extent is
    capped by what is left, so children beyond the space get size 0. Call resizeChildren() from
    the owner's resized().
*/
class ComponentWithPreferredSize
{
public:
    /** Makes the bodies of debug items from values: creation functions tried in order. */
    struct BodyFactory
    {
        using CreateFunction = std::function<ComponentWithPreferredSize* (juce::Component* parent, const juce::var& value)>;

        void registerFunction (const CreateFunction& f)              { functions.push_back (f); }

        std::vector<CreateFunction> functions;
    };

    enum Layout { noLayout = 0, verticalStack = 1, horizontalStack = 2 };

    virtual ~ComponentWithPreferredSize();

    virtual int getPreferredHeight() const = 0;
    virtual int getPreferredWidth() const = 0;

    /** Lays the children out inside the owner's local bounds. */
    void resizeChildren (juce::Component* asComponent);

    /** Takes the child, gives it its preferred size (laying its own children out even when the
        size does not change) and shows it in this component.
    */
    void addChildWithPreferredSize (ComponentWithPreferredSize* child);

    int getNumChildrenWithPreferredSize() const noexcept             { return children.size(); }

    juce::OwnedArray<ComponentWithPreferredSize> children;
    int childLayout = noLayout;
    bool stretchChildren = true;
    int padding = 0;
    int marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0;
};

} // namespace kobu
