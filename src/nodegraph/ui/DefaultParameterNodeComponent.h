#pragma once

#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/PageTabComponent.h"
#include "nodegraph/ui/ParameterGrouping.h"

#include <memory>

namespace vantra
{

/** The box of an ordinary node: the header and the node's parameter knobs, under an extra
    component (a display or editor of the node's data) when the caller sets one.

    The knobs are shown on page tabs when the node's parameters name pages or sub-groups and
    "CurrentPageIndex" is not -1, else all in one grid; in the expanded state (-1) a "tabs"
    button in the bottom right corner switches back to the tabs. Both switches store the
    index with the node's undo manager and rebuild the graph.

    The grouping is built once, from the parameters the node has when the box is made; the
    knobs are made again when parameters are added or removed, for indices the node still
    has only.

    Message thread only.
*/
class DefaultParameterNodeComponent : public NodeComponent,
                                      public kobu::PathFactory
{
public:
    /** The page tabs of a node: they keep "CurrentPageIndex" in the node's tree. */
    class NodePageTabComponent : public kobu::PageTabComponent
    {
    public:
        NodePageTabComponent (juce::UndoManager* um, const juce::ValueTree& tree)
            : kobu::PageTabComponent (um), nodeTree (tree) {}

        juce::ValueTree getValueTree() const override   { return nodeTree; }
        void onExpandTabs() override;

    private:
        juce::ValueTree nodeTree;
    };

    DefaultParameterNodeComponent (NodeBase* node, kobu::PooledUIUpdater* updater = nullptr);
    ~DefaultParameterNodeComponent() override;

    /** Shows a component under the header (null removes the current one); a node editor
        (VantraExtraComponentBase) is handed the node, as a node's own component does.
    */
    void setExtraComponent (juce::Component* newExtraComponent);

    /** Makes the knobs again (page tabs or plain grid, see the class comment). */
    void rebuildSliders();

    /** Makes the knob of a parameter; null for an index the node does not have. */
    juce::Component* createSlider (int parameterIndex);

    int getNumSliders() const noexcept                      { return sliders.size(); }
    juce::Component* getSlider (int index) const            { return sliders[index]; }
    kobu::PageTabComponent* getPageTabs() const noexcept    { return pageTabs.get(); }
    juce::Button& getTabsButton() noexcept                  { return tabsButton; }
    juce::Component* getExtraComponentOfBox() const noexcept { return extraBoxComponent.get(); }

    void resized() override;
    juce::Path createPath (const juce::String& name) const override;

    static constexpr int margin = 10;

private:
    kobu::PooledUIUpdater* updater;
    std::unique_ptr<kobu::PageTabComponent> pageTabs;
    std::unique_ptr<ParameterGrouping> grouping;
    std::unique_ptr<juce::Component> extraBoxComponent;
    int extraHeight = 0;
    juce::OwnedArray<juce::Component> sliders;
    kobu::valuetree::ChildListener parameterListener;
    kobu::KobuShapeButton tabsButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DefaultParameterNodeComponent)
    JUCE_DECLARE_NON_COPYABLE (DefaultParameterNodeComponent)
};

} // namespace vantra
