#pragma once

#include "nodegraph/ui/HelpManager.h"
#include "nodegraph/ui/NodeComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kobu { class PooledUIUpdater; }

namespace vantra
{

class DspNetwork;

/** The graph view of a network: the box of its root node, or of a container chosen as the
    current root, with a bar of breadcrumb buttons above a sub-container that lead back to
    the network's root.

    resizeNodes() runs after nodes were added, removed, folded or resized: every wrapper node
    measures its extra editor again, the displayed root gives its box, and the view takes the
    size that fits the box, the network root's comment and the breadcrumb bar.

    Message thread only.
*/
class DspNetworkGraph : public juce::Component
{
public:
    /** A button of the breadcrumb bar, one per container on the way to the current root. */
    class BreadcrumbButton : public juce::TextButton
    {
    public:
        explicit BreadcrumbButton (NodeBase& node);

        NodeBase* getNode() const noexcept                  { return node.get(); }

    private:
        juce::WeakReference<NodeBase> node;
    };

    /** The editing actions that fold the graph onto its selection and zoom it to fit
        (DspNetworkGraphActions.h).
    */
    struct Actions;

    DspNetworkGraph (DspNetwork& network, kobu::PooledUIUpdater* updater);
    ~DspNetworkGraph() override;

    DspNetwork& getNetwork() const noexcept                 { return network; }

    /** Shows a container instead of the network's root (null: the network's root again). */
    void setCurrentRoot (NodeBase* newRoot);

    /** Shows a container as the root (null or the network's root: the network's root again).

        With undo the switch is recorded in the graph's own undo manager (getRootUndoManager()),
        whose undo returns to the root shown before. With animate, the enclosing zoomable
        viewport freezes its picture, zooming it by 1.008 when the new root lies inside the old
        one and by 0.993 otherwise, and the boxes are rebuilt 350 ms later; without it they
        are rebuilt at once. Either way the viewport then fits the graph.
    */
    void setCurrentRootNode (NodeBase* newRoot, bool useUndo, bool animate);

    /** The undo manager of the root switches (separate from the network's). */
    juce::UndoManager& getRootUndoManager() noexcept       { return rootUndoManager; }

    /** The zoom step of the last animated switch (1.008 inwards, 0.993 outwards). */
    static constexpr float zoomStepInwards = 1.008f;
    static constexpr float zoomStepOutwards = 0.993f;
    static constexpr int rebuildDelayMilliseconds = 350;

    /** The node whose box the view shows: the current root while it exists, else the
        network's root node.
    */
    NodeBase* getDisplayedRoot() const;

    /** Measures the nodes again and resizes the view to fit them (see the class comment). */
    void resizeNodes();

    /** Makes the boxes again (after a box changed how it shows its parameters) and fits the
        view to them.
    */
    void rebuildNodes();

    /** True while resizeNodes() runs. */
    bool isResizing() const noexcept                        { return resizing; }

    int getNumBreadcrumbButtons() const noexcept            { return breadcrumbs.size(); }
    BreadcrumbButton* getBreadcrumbButton (int index) const { return breadcrumbs[index]; }

    /** The component of the displayed root. */
    NodeComponent* getRootComponent() const noexcept        { return rootComponent.get(); }

    void resized() override;

    /** Calls the function for the component when it is a NodeComponent and then for its
        children, depth first in child order; a true result ends the walk and is returned.
    */
    static bool forEachNodeComponent (juce::Component* c, const std::function<bool (NodeComponent&)>& f);

    static constexpr int breadcrumbHeight = 60;

private:
    void rebuild();

    void finishRootChange();

    DspNetwork& network;
    kobu::PooledUIUpdater* updater;
    juce::UndoManager rootUndoManager;
    juce::WeakReference<NodeBase> currentRoot;
    juce::OwnedArray<BreadcrumbButton> breadcrumbs;
    std::unique_ptr<NodeComponent> rootComponent;
    juce::Rectangle<int> rootBounds;
    juce::SharedResourcePointer<HelpManager::Registry> helps;
    bool resizing = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DspNetworkGraph)
    JUCE_DECLARE_NON_COPYABLE (DspNetworkGraph)
};

} // namespace vantra
