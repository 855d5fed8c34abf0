/*
 * Lays out a node's parameter knobs below its header and an optional extra component. The
 * constructor builds the grouping first, because rebuildSliders() reads it to choose between page
 * tabs and one grid, and then listens for parameter changes that run rebuildSliders() again. The
 * knobs come from createSlider() and stay owned by the sliders array, even while the tabs show
 * them. The choice is read from the node's CurrentPageIndex, and a switch posts a rebuild of the
 * whole graph, which replaces this box.
 */
#include "nodegraph/ui/DefaultParameterNodeComponent.h"
#include "nodegraph/ui/VantraExtraComponentBase.h"

#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/ParameterSlider.h"

namespace vantra
{

namespace defaultParameterBoxHelpers
{
    /** Rebuilds the graph around a component later, when both still exist. */
    void postGraphRebuild (juce::Component& c)
    {
        if (auto* graph = c.findParentComponentOfClass<DspNetworkGraph>())
        {
            // The rebuild destroys the box whose button is still handling its click, so it waits
            // for the message loop; the safe pointer covers a graph deleted before then.
            juce::Component::SafePointer<DspNetworkGraph> safeGraph (graph);
            juce::MessageManager::callAsync ([safeGraph]
            {
                if (auto* g = safeGraph.getComponent())
                    g->rebuildNodes();
            });
        }
    }
} // namespace defaultParameterBoxHelpers

void DefaultParameterNodeComponent::NodePageTabComponent::onExpandTabs()
{
    defaultParameterBoxHelpers::postGraphRebuild (*this);
}

DefaultParameterNodeComponent::DefaultParameterNodeComponent (NodeBase* n, kobu::PooledUIUpdater* u)
    : NodeComponent (n, u, false),
      updater (u),
      tabsButton ("tabs", nullptr, *this)
{
    if (n == nullptr)
        return;

    // Creating a missing list gives the listener a valid tree, so parameters added later to a node
    // without any are still noticed.
    auto parameters = n->getValueTree().getOrCreateChildWithName ("Parameters", n->getUndoManager());

    grouping = ParameterGrouping::build (parameters);

    tabsButton.setTooltip ("Group parameters into pages & tabs");
    tabsButton.onClick = [this]
    {
        if (auto* node = getNode())
            node->getValueTree().setProperty ("CurrentPageIndex", 0, node->getUndoManager());

        defaultParameterBoxHelpers::postGraphRebuild (*this);
    };

    addChildComponent (tabsButton);

    rebuildSliders();

    // Told once per added or removed parameter, after the change.
    parameterListener.setCallback (parameters, kobu::valuetree::Asynchronously,
                                   [this] (juce::ValueTree&, bool) { rebuildSliders(); });
}

DefaultParameterNodeComponent::~DefaultParameterNodeComponent()
{
    // The listener holds a raw this, so it is cancelled before anything it could rebuild is gone.
    // The knobs go before the tabs that may be their parents.
    parameterListener.cancel();
    sliders.clear();
    pageTabs = nullptr;
    masterReference.clear();
}

void DefaultParameterNodeComponent::setExtraComponent (juce::Component* newExtraComponent)
{
    // The box owns the component: resetting to the same pointer would delete it and keep it
    // dangling.
    if (newExtraComponent == extraBoxComponent.get())
        return;

    extraBoxComponent.reset (newExtraComponent);
    extraHeight = 0;

    if (extraBoxComponent != nullptr)
    {
        // The height it asks for is kept: a layout in a box too small for it must not shrink
        // it for good.
        extraHeight = extraBoxComponent->getHeight();
        addAndMakeVisible (*extraBoxComponent);

        // Editors that bind to their node's tree get it here, as in a node's own component.
        if (auto* editor = dynamic_cast<VantraExtraComponentBase*> (extraBoxComponent.get()))
            if (auto* n = getNode())
                editor->initialise (n);
    }

    resized();
}

juce::Component* DefaultParameterNodeComponent::createSlider (int parameterIndex)
{
    auto* n = getNode();

    // A grouping made before parameters were removed may name indices the node lacks now.
    if (n == nullptr || n->getParameter (parameterIndex) == nullptr)
        return nullptr;

    return sliders.add (new ParameterSlider (n, parameterIndex, updater));
}

void DefaultParameterNodeComponent::rebuildSliders()
{
    // Deleting a knob also takes it out of its parent, so the old tabs are left without dangling
    // children.
    for (int i = sliders.size(); --i >= 0;)
        sliders.remove (i);

    auto* n = getNode();

    if (n == nullptr)
        return;

    const auto index = (int) n->getValueTree().getProperty ("CurrentPageIndex", 0);

    // A grouped node with index 0, or with no index stored, gets tabs; -1 gives the grid, and so
    // does an ungrouped node at any index.
    if (grouping != nullptr && grouping->isGrouped && index != -1)
    {
        auto tabs = std::make_unique<NodePageTabComponent> (n->getUndoManager(), n->getValueTree());
        tabs->heightFunction = kobu::PageTabComponent::getGroupsHeight;
        tabs->layoutFunction = kobu::PageTabComponent::layoutGroups;

        pageTabs = std::move (tabs);
        addAndMakeVisible (*pageTabs);

        grouping->fillTabs (*pageTabs, [this] (int i) { return createSlider (i); });
    }
    else
    {
        pageTabs = nullptr;

        for (int i = 0; i < n->getNumParameters(); ++i)
            if (auto* s = createSlider (i))
                addAndMakeVisible (s);
    }

    resized();
}

void DefaultParameterNodeComponent::resized()
{
    getHeader().setBounds (0, 0, getWidth(), juce::jmin (getHeight(), headerHeight));

    auto area = getLocalBounds().reduced (margin);
    area.removeFromTop (headerHeight);

    if (extraBoxComponent != nullptr)
    {
        // With 60 pixels left and an extraHeight of 100, the component gets 60 and the knobs none;
        // a taller box later gives it the full 100 again.
        const auto h = juce::jmin (area.getHeight(), extraHeight);
        extraBoxComponent->setBounds (margin, area.getY(), area.getWidth(), h);
        area.removeFromTop (h);
        area.removeFromTop (margin);
    }

    auto* n = getNode();
    const auto expanded = n != nullptr && (int) n->getValueTree().getProperty ("CurrentPageIndex", 0) == -1;
    tabsButton.setVisible (expanded);

    if (expanded)
    {
        // Knobs added after the button would cover it; false leaves the keyboard focus alone.
        tabsButton.toFront (false);

        const auto innerWidth = juce::jmax (getWidth() - 2 * margin, 0);
        const auto innerHeight = juce::jmax (getHeight() - 2 * margin, 0);
        const auto w = juce::jmin (innerWidth, 24), h = juce::jmin (innerHeight, 24);

        // In a 200 by 150 box the square starts at (166, 116) with side 24, and the inset leaves
        // 16 by 16 at (170, 120). Boxes smaller than the margins give an empty button, not
        // negative sizes.
        tabsButton.setBounds (juce::Rectangle<int> (margin + innerWidth - w, margin + innerHeight - h, w, h).reduced (4));
    }

    if (pageTabs != nullptr)
    {
        pageTabs->setBounds (area);
    }
    else
    {
        juce::Array<juce::Component::SafePointer<juce::Component>> list;

        for (auto* s : sliders)
            list.add (s);

        kobu::PageTabComponent::layoutComponentGrid (area, list, list.size());
    }
}

juce::Path DefaultParameterNodeComponent::createPath (const juce::String& name) const
{
    // Listed on every call, even for an unknown name, which gets an empty path.
    iconIds.addIfNotAlreadyThere ("tabs");

    juce::Path p;

    if (name == "tabs")
    {
        // Three tabs over a page.
        p.addRoundedRectangle (0.0f, 3.0f, 10.0f, 7.0f, 1.0f);
        p.addRoundedRectangle (0.0f, 0.0f, 3.0f, 2.5f, 0.5f);
        p.addRoundedRectangle (3.5f, 0.0f, 3.0f, 2.5f, 0.5f);
        p.addRoundedRectangle (7.0f, 0.0f, 3.0f, 2.5f, 0.5f);
    }

    return p;
}

} // namespace vantra
