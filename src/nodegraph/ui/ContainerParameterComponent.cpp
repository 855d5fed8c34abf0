/*
 * Shows a container's parameters as a row of sliders, with the container's toolbar at the left
 * when it has one. The constructor reads the grouping from the "Parameters" tree, sets the strip's
 * height from it and then makes the sliders. With two or more pages the sliders go into page tabs,
 * which place them through layoutTab(); otherwise they sit directly in the strip and resized()
 * places them. Changes in the tree lead back to rebuildSliders(), which deletes and remakes the
 * sliders.
 */
#include "nodegraph/ui/ContainerParameterComponent.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/MacroParameterSlider.h"
#include "nodegraph/ui/MacroToolbar.h"
#include "nodegraph/ui/ParameterSlider.h"

namespace vantra
{

ContainerParameterComponent::ContainerPageTabComponent::ContainerPageTabComponent (juce::UndoManager* um,
                                                                                    ContainerParameterComponent& s,
                                                                                    juce::ValueTree tree)
    : kobu::PageTabComponent (um),
      strip (&s),
      nodeTree (tree)
{
}

// Places the sliders of a tab from left to right across its groups, without a gap between groups.
// The last ones are narrowed, down to zero width, when the tab is too small.
void ContainerParameterComponent::ContainerPageTabComponent::layoutTab (TabComponent& t, bool showTitles)
{
    auto area = t.getLocalBounds();

    // A tab lower than 20 pixels gives all its height to the title, so the area never becomes
    // negative.
    if (showTitles)
        area.removeFromTop (juce::jmin (area.getHeight(), 20));

    for (auto& g : t.groups)
        for (auto& c : g.components)
            if (auto* comp = c.getComponent())
                comp->setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), sliderWidth)));
}

void ContainerParameterComponent::ContainerPageTabComponent::onExpandTabs()
{
    // The graph is looked up now but rebuilt from the message loop, after this callback has
    // returned. The safe pointer is null when there is no parent graph or it is deleted in the
    // meantime, and then nothing happens.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<DspNetworkGraph> (findParentComponentOfClass<DspNetworkGraph>())]
    {
        if (safe != nullptr)
            safe->rebuildNodes();
    });
}

//==============================================================================
ContainerParameterComponent::ContainerParameterComponent (NodeBase& container)
    : node (&container)
{
    parametersTree = container.getValueTree().getChildWithName ("Parameters");
    // JUCE registers listeners on this ValueTree object rather than on the shared data, so the
    // tree must stay a member for as long as callbacks are wanted.
    parametersTree.addListener (this);

    if (auto* nc = dynamic_cast<NodeContainer*> (&container))
    {
        toolbar.reset (nc->createMacroToolbar());

        if (toolbar != nullptr)
        {
            addAndMakeVisible (*toolbar);

            if (auto* mt = dynamic_cast<MacroToolbar*> (toolbar.get()))
                mt->setEditingPrevented (nc->hasFixedParameters());
        }
    }

    // Must come before setSize(), which calls resized(), and that reads the grouping.
    grouping = ParameterGrouping::build (parametersTree);
    setSize (500, getStripHeight (*grouping, container.getValueTree()));
    rebuildSliders();
}

ContainerParameterComponent::~ContainerParameterComponent()
{
    // A pending rebuild is dropped first, then the listener goes, so nothing can start making
    // sliders while the members are taken down.
    cancelPendingUpdate();
    parametersTree.removeListener (this);
    pageTabs = nullptr;
    sliders.clear();
    toolbar = nullptr;
}

// A page index of -1 means a flat strip without tabs or titles. For example, three pages with
// sub-groups at index 0 give defaultHeight + tabBarHeight + subGroupTitleHeight, while the same
// grouping at -1 gives defaultHeight alone.
int ContainerParameterComponent::getStripHeight (const ParameterGrouping& g, const juce::ValueTree& nodeTree)
{
    const auto pageIndex = (int) nodeTree.getProperty ("CurrentPageIndex", 0);
    auto h = defaultHeight;

    if (g.isGrouped)
    {
        h = g.pages.size() >= 2 && pageIndex != -1 ? defaultHeight + tabBarHeight : defaultHeight;

        if (g.hasSubGroups && pageIndex != -1)
            h += subGroupTitleHeight;
    }

    return h;
}

int ContainerParameterComponent::getPageIndex() const
{
    auto* n = node.get();
    return n != nullptr ? (int) n->getValueTree().getProperty ("CurrentPageIndex", 0) : 0;
}

bool ContainerParameterComponent::hasTypeDefinedParameters() const
{
    auto* nc = dynamic_cast<NodeContainer*> (node.get());
    return nc != nullptr && nc->hasFixedParameters();
}

// The sliders array owns the result and the caller only borrows it. Null means that the node is
// gone or has no parameter at that index.
juce::Component* ContainerParameterComponent::createSlider (int parameterIndex)
{
    auto* n = node.get();

    if (n == nullptr || n->getParameter (parameterIndex) == nullptr)
        return nullptr;

    if (hasTypeDefinedParameters())
        return sliders.add (new ParameterSlider (n, parameterIndex));

    return sliders.add (new MacroParameterSlider (n, parameterIndex));
}

void ContainerParameterComponent::rebuildSliders()
{
    ++numRebuilds;

    for (int i = sliders.size(); --i >= 0;)
        sliders.remove (i);

    // The groups refer to the sliders just deleted, so they are emptied along with them. They stay
    // empty when tabs are used.
    groups.clear();

    auto* n = node.get();

    if (n == nullptr)
        return;

    const auto pageIndex = getPageIndex();

    if (grouping->isGrouped && grouping->pages.size() >= 2 && pageIndex != -1)
    {
        pageTabs = std::make_unique<ContainerPageTabComponent> (n->getUndoManager(), *this, n->getValueTree());
        addAndMakeVisible (*pageTabs);
        grouping->fillTabs (*pageTabs, [this] (int i) { return createSlider (i); });
    }
    else
    {
        pageTabs = nullptr;

        for (int i = 0; i < n->getNumParameters(); ++i)
        {
            auto* s = createSlider (i);

            if (s == nullptr)
                continue;

            addAndMakeVisible (s);

            // Collects the sliders by sub-group name for paint(). Sub-groups A, A, B, A for
            // parameters 0 to 3 give group A with 0, 1 and 3 and group B with 2, while the sliders
            // themselves stay in parameter order. Parameters without a sub-group share the group
            // with the empty name.
            if (pageIndex != -1 && grouping->isGrouped)
            {
                juce::String groupName;

                for (const auto& page : grouping->pages)
                    for (const auto& sub : page.subGroups)
                        for (const auto& info : sub.parameters)
                            if (info.index == i)
                                groupName = sub.name;

                auto* group = [&]() -> kobu::PageTabComponent::Group*
                {
                    for (auto& g : groups)
                        if (g.title == groupName)
                            return &g;

                    kobu::PageTabComponent::Group g;
                    g.title = groupName;
                    groups.add (g);
                    // Points at the copy inside the array, not at the local group. A later add may
                    // move the array's storage, so the pointer is used at once and not kept.
                    return &groups.getReference (groups.size() - 1);
                }();

                group->components.add (s);
            }
        }
    }

    // The strip's size has not changed, so JUCE would not lay out the new children by itself.
    resized();
}

void ContainerParameterComponent::resized()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;

    const auto top = juce::jmin (getHeight(), topMargin);
    auto h = getHeight() - top;
    auto x = 0;

    if (toolbar != nullptr)
    {
        const auto w = juce::jmin (getWidth(), toolbar->getWidth());
        toolbar->setBounds (0, top, w, h);
        x = w;
    }

    if (pageTabs != nullptr)
    {
        pageTabs->setBounds (x, top, getWidth() - x, h);
        return;
    }

    auto y = top;

    // Keeps a row free for the sub-group titles above the sliders, under the same condition by
    // which getStripHeight() adds that row to a flat strip.
    if (getPageIndex() != -1 && grouping->isGrouped && grouping->hasSubGroups)
    {
        const auto titles = juce::jmin (h, subGroupTitleHeight);
        y += titles;
        h -= titles;
    }

    for (auto* s : sliders)
    {
        // With room for one and a half sliders, the first gets its full width, the second half of
        // it and the rest zero.
        const auto w = juce::jmax (0, juce::jmin (getWidth() - x, sliderWidth));
        s->setBounds (x, y, w, h);
        x += w;
    }
}

void ContainerParameterComponent::paint (juce::Graphics& g)
{
    for (auto& group : groups)
        group.draw (g, *this);

    const auto top = juce::jmin (getHeight(), 10);
    // The cast selects the 0 to 255 overload of withAlpha(), so 0x1a is 26 of 255, about 10
    // percent opacity.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x1a));
    g.fillRoundedRectangle (juce::Rectangle<int> (0, top, getWidth(), getHeight() - top).toFloat(), 10.0f);

    if (sliders.isEmpty() && pageTabs == nullptr)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
        g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
        g.drawText ("No parameters", getLocalBounds(), juce::Justification::centred, true);
    }
}

void ContainerParameterComponent::parametersTreeChanged (const juce::ValueTree& parent)
{
    // Changes to the children of "Connections" arrive here too, because a listener also hears
    // about nested trees, but they don't alter the set of sliders. Several changes in a row are
    // merged into one asynchronous rebuild.
    if (! hasTypeDefinedParameters() && ! parent.hasType ("Connections"))
        triggerAsyncUpdate();
}

void ContainerParameterComponent::handleAsyncUpdate()
{
    rebuildSliders();
}

void ContainerParameterComponent::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    parametersTreeChanged (parent);
}

void ContainerParameterComponent::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    parametersTreeChanged (parent);
}

void ContainerParameterComponent::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    parametersTreeChanged (parent);
}

void ContainerParameterComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id)
{
    // These rebuild at once, and also for type-defined parameters, unlike added, removed or moved
    // children.
    if (id == juce::Identifier ("ID") || id == juce::Identifier ("Page") || id == juce::Identifier ("SubGroup"))
        rebuildSliders();
}

} // namespace vantra
