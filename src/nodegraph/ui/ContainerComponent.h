#pragma once

#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/NodeComponentFactory.h"
#include "nodegraph/ui/NodeDropTarget.h"
#include "ui/laf/KobuShapeButton.h"
#include "update/PooledUIUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace vantra
{

class DuplicateComponent;
class NodeContainer;

/** The box of a container node: the header, the parameter strip below it, a button that shows
    the container as the graph's root, and one box per shown child node.

    It has no drawing and no child layout of its own: SerialNodeComponent (vertical chains)
    and ParallelNodeComponent (parallel containers and horizontal chains) paint the body and
    the signal cables, place the children and say where an insert or drop position lies.

    Node boxes dragged onto it are moved into the container, or copied with Alt (the
    NodeDropTarget operations); a shift drag over it selects the nodes inside with a lasso.
    A click opens the node browser (KeyboardPopup) at the insert position under the mouse (or
    right after the selected node) in the graph's zoomable viewport, when it fits there (no
    more than 3 pixels wider or higher than the viewport), or calls the insert handler
    installed with setInsertHandler() instead.

    Structural changes of the tree (children added, removed or moved, "IsVertical" of a
    chain, which makes it the other kind of box) post a rebuild of the whole graph; "Folded"
    and "ShowParameters" make the children again, "Bypassed" repaints. The component
    repaints on every tick of the pooled updater, so that the cables animate.

    The comments of the children are drawn beside (or below) their boxes. While the network's
    "ShowComments" is not set they are collapsed to their comment buttons, which this box
    holds; a click on one shows that comment in full until the boxes are made again.

    The parameter strip is a ContainerParameterComponent (the container's knobs, toolbar and
    page tabs, as high as the box layout reserves), or what a strip creator installed with
    setParameterStripCreator() makes instead.

    Message thread only; tree changes from other threads are coalesced onto it.
*/
class ContainerComponent : public NodeComponent,
                           public NodeDropTarget,
                           public juce::DragAndDropContainer,
                           public juce::LassoSource<juce::WeakReference<NodeBase>>,
                           private kobu::PooledUIUpdater::SimpleTimer
{
public:
    /** Makes the parameter strip that sits under the header (the container's parameter
        sliders and toolbar). The component's height is the strip's height; the container
        sets its width and position.
    */
    using ParameterStripCreator = std::function<std::unique_ptr<juce::Component> (ContainerComponent&)>;

    /** Opens the node browser for a container at an index; the area is where the insert
        marker lies, in the coordinates of the graph's zoomable viewport (the container's own
        coordinates when it has none).
    */
    using InsertHandler = std::function<void (ContainerComponent&, int index, juce::Rectangle<int> area)>;

    ContainerComponent (NodeContainer* container, kobu::PooledUIUpdater* updater);
    ~ContainerComponent() override;

    /** The component that a child node shows in a container: a container box for unlocked
        serial and parallel containers, the parameter box with the node's editor for wrapper
        nodes and for other nodes with parameters whose path lists an editor, else the node's
        own component.
    */
    static std::unique_ptr<NodeComponent> createChildComponent (NodeBase* node, kobu::PooledUIUpdater* updater);

    /** The box that the graph shows for a container: SerialNodeComponent for a vertical
        chain, ParallelNodeComponent for other unlocked serial and parallel containers, null
        for any other node.
    */
    static std::unique_ptr<NodeComponent> createFor (NodeBase* node, kobu::PooledUIUpdater* updater);

    /** Replaces the maker of the parameter strips (an empty function: a blank strip of the
        height that the box layout reserves). Message thread.
    */
    static void setParameterStripCreator (ParameterStripCreator creator);

    /** Replaces what a click into a container opens (an empty function: nothing). */
    static void setInsertHandler (InsertHandler handler);

    NodeContainer* getContainer() const noexcept            { return container; }

    /** Makes the child boxes, the comment buttons and the clone display again from the tree,
        then lays out and repaints.
    */
    void refreshChildComponents();

    int getNumChildComponents() const noexcept              { return childComponents.size(); }
    /** The child box at an index (a placeholder while one is dragged away), or null. */
    NodeComponent* getChildComponent (int index) const;

    int getDropIndex() const noexcept                       { return dropIndex; }
    int getInsertPosition() const noexcept                  { return insertPosition; }
    juce::Component* getParameterStrip() const noexcept     { return parameterStrip.get(); }
    juce::Button& getRootButton() noexcept                  { return rootButton; }
    DuplicateComponent* getCloneDisplay() const noexcept    { return cloneDisplay.get(); }

    //==============================================================================
    /** The size of the markers that move along the cables. */
    virtual float getFlowDotSize() const = 0;

    /** The child index at which a node dropped at that point would go. */
    virtual int getDropIndexAt (juce::Point<int> position) const = 0;

    /** Where the marker of an insert or drop index is drawn. */
    virtual juce::Rectangle<float> getInsertMarkerArea (int index) const;

    //==============================================================================
    void setDropTarget (juce::Point<int> position) override;
    void removeDraggedNode (NodeComponent* draggedComponent) override;
    void insertDraggedNode (NodeComponent* draggedComponent, bool copyNode) override;
    void clearDropTarget() override;

    void findLassoItemsInArea (juce::Array<juce::WeakReference<NodeBase>>& items, const juce::Rectangle<int>& area) override;
    juce::SelectedItemSet<juce::WeakReference<NodeBase>>& getLassoSelection() override;

    /** Walks every showing container box below (and including) the component, depth first. */
    static void collectShowingContainers (juce::Component* c, juce::Array<ContainerComponent*>& list);

    /** A showing container box that a click opens the browser for, and the index it inserts at. */
    struct InsertTarget
    {
        ContainerComponent* component = nullptr;
        int index = -1;
    };

    /** The boxes that a click opens the browser for, depth first: the box of the container of
        the first selected node with the index right after it (a selected container with a
        parent: that container, at its insert position), unless a showing container has an
        insert position, which then wins: every box with an insert position, at its own.
    */
    juce::Array<InsertTarget> findInsertTargets();

    /** The last of findInsertTargets(), whose browser stays shown; null when there is none. */
    ContainerComponent* findInsertTarget (int& index);

    /** Runs the pending reaction to tree changes at once (else it runs on the message loop). */
    void flushPendingUpdate()                               { updater->flush(); }

    /** True while a lasso drag runs. */
    bool isLassoActive() const noexcept                     { return lasso.isVisible(); }

    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& k) override;

    /** The cable core colour: the node colour at 0.7 of its brightness, else 0xffaaaaaa. */
    juce::Colour getCableColour() const;

    /** The container type's own colour (the modulation and MIDI chains have one), else
        transparent black.
    */
    juce::Colour getChainColour() const                     { return getChainColour (container); }

    /** The same for any container (transparent black without one). */
    static juce::Colour getChainColour (const NodeContainer* c);

    /** The time in seconds of the last paint, for the moving markers. */
    float getFlowTime() const noexcept                      { return flowTime; }

    /** The number of channels the cables show: the channels the container processes (twice
        the signal's for a sidechain container), at least 1.
    */
    int getNumCableChannels() const;

    /** The comment area next to (or below) a child box: (comment width + 30, height + 20)
        for a shown comment, (30, 30) for a collapsed one, else nothing.
    */
    static juce::Point<int> getCommentArea (NodeBase& node);

protected:
    /** Paints the insert marker and the drop indicator (the corner and colour of the drop
        marker differ between the subclasses).
    */
    void paintMarkers (juce::Graphics& g, juce::uint32 dropMarkerColour);

    /** Paints the comments of the children beside (or below) their boxes. */
    void paintChildComments (juce::Graphics& g, bool below);

    /** The bounds of a child box at the point, without its comment area. */
    juce::Rectangle<int> getChildBoxAt (NodeComponent& child, juce::Point<int> topLeft) const;

    float flowTime = 0.0f;
    juce::OwnedArray<NodeComponent> childComponents;
    std::unique_ptr<DuplicateComponent> cloneDisplay;
    std::unique_ptr<juce::Component> parameterStrip;
    kobu::PooledUIUpdater* pooledUpdater = nullptr;

private:
    /** Follows the node's tree: what changed decides whether the box repaints, makes its
        children again or has the graph rebuilt.
    */
    class Updater : public juce::ValueTree::Listener,
                    private juce::AsyncUpdater
    {
    public:
        enum class PendingAction { None = 0, Repaint, Rebuild, RebuildGraph };

        Updater (ContainerComponent& owner, const juce::ValueTree& nodeTree);
        ~Updater() override;

        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override;
        void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override      { childrenChanged (parent); }
        void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override { childrenChanged (parent); }
        void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override        { childrenChanged (parent); }

        /** Runs what is pending at once (tests and the graph's own rebuild). */
        void flush()                                        { handleUpdateNowIfNeeded(); }

    private:
        void childrenChanged (const juce::ValueTree& parent);
        void raise (PendingAction a);
        void handleAsyncUpdate() override;

        ContainerComponent& owner;
        juce::ValueTree tree;
        std::atomic<int> pending { 0 };
    };

    void timerCallback() override                           { repaint(); }
    void openInsertPopup();

    NodeContainer* container;
    NodeComponentFactory iconFactory;
    int dropIndex = -1;
    int insertPosition = -1;
    kobu::KobuShapeButton rootButton;
    std::unique_ptr<Updater> updater;
    juce::LassoComponent<juce::WeakReference<NodeBase>> lasso;
    juce::SelectedItemSet<juce::WeakReference<NodeBase>> lassoSelection;

    JUCE_DECLARE_NON_COPYABLE (ContainerComponent)
};

} // namespace vantra
