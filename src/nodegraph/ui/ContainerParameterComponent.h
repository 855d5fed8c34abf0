#pragma once

#include "nodegraph/ui/PageTabComponent.h"
#include "nodegraph/ui/ParameterGrouping.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vantra
{

class NodeBase;

/** The parameter strip under a container's header: the container's toolbar on the left
    (NodeContainer::createMacroToolbar()) and one knob per container parameter to its right,
    100 pixels each, 15 pixels below the strip's top.

    With the parameters grouped into at least two pages ("Page") and a page index stored
    ("CurrentPageIndex" not -1), the knobs sit on page tabs (ContainerPageTabComponent) and
    the strip is 126 high; with subgroups on one page titled frames surround the groups and
    the knobs start 20 pixels lower (126 high again); otherwise, and always with the page
    index -1, the strip is one row, 106 high. A container without parameters says "No
    parameters".

    The strip follows the container's "Parameters": an added, removed or moved parameter
    rebuilds the knobs once, asynchronously (not for a container whose parameters its type
    defines, and never for changes of a parameter's connections); a changed "ID", "Page" or
    "SubGroup" rebuilds them at once. The grouping and the height are those of construction:
    a regrouping shows after the graph's next rebuild.

    The container's box makes the strip, shows it while "ShowParameters" is true, and sets
    its width; getHeight() after construction is the height the box reserves for it.

    Message thread only.
*/
class ContainerParameterComponent : public juce::Component,
                                    public juce::ValueTree::Listener,
                                    public juce::AsyncUpdater
{
public:
    /** The page tabs of a paged strip: one row of knobs per tab, 40 pixels high. */
    class ContainerPageTabComponent : public kobu::PageTabComponent
    {
    public:
        ContainerPageTabComponent (juce::UndoManager* um, ContainerParameterComponent& strip, juce::ValueTree nodeTree);

        int getTabContentHeight (TabComponent&) override     { return 40; }
        void layoutTab (TabComponent& t, bool showTitles) override;
        juce::ValueTree getValueTree() const override         { return nodeTree; }
        void onExpandTabs() override;

    private:
        juce::Component::SafePointer<ContainerParameterComponent> strip;
        juce::ValueTree nodeTree;
    };

    static constexpr int defaultHeight = 106;
    static constexpr int tabBarHeight = 20;
    static constexpr int subGroupTitleHeight = 20;
    static constexpr int sliderWidth = 100;
    static constexpr int topMargin = 15;

    explicit ContainerParameterComponent (NodeBase& container);
    ~ContainerParameterComponent() override;

    /** The height of the strip of a container tree with that grouping (see the class comment). */
    static int getStripHeight (const ParameterGrouping& grouping, const juce::ValueTree& nodeTree);

    /** Makes the knobs, the groups and the page tabs again. */
    void rebuildSliders();

    /** Makes the knob of the parameter at the index and keeps it among the sliders: a plain
        ParameterSlider for a container whose type defines its parameters, else a
        MacroParameterSlider. Null for an index that names no parameter.
    */
    juce::Component* createSlider (int parameterIndex);

    const juce::OwnedArray<juce::Component>& getSliders() const noexcept { return sliders; }
    ContainerPageTabComponent* getPageTabs() const noexcept { return pageTabs.get(); }
    juce::Component* getToolbar() const noexcept            { return toolbar.get(); }
    const kobu::PageTabComponent::GroupList& getGroups() const noexcept { return groups; }
    NodeBase* getNode() const noexcept                      { return node.get(); }

    /** How often the knobs were made (for the tests of the rebuild rules). */
    int getNumRebuilds() const noexcept                     { return numRebuilds; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    void handleAsyncUpdate() override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override;
    void valueTreeParentChanged (juce::ValueTree&) override {}

private:
    void parametersTreeChanged (const juce::ValueTree& parent);
    int getPageIndex() const;
    bool hasTypeDefinedParameters() const;

    std::unique_ptr<ParameterGrouping> grouping;
    std::unique_ptr<ContainerPageTabComponent> pageTabs;
    kobu::PageTabComponent::GroupList groups;
    juce::WeakReference<NodeBase> node;
    juce::ValueTree parametersTree;
    std::unique_ptr<juce::Component> toolbar;
    juce::OwnedArray<juce::Component> sliders;
    int numRebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE (ContainerParameterComponent)
};

} // namespace vantra
