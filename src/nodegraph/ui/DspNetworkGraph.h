#pragma once

#include "complexdata/ui/TextClipboard.h"
#include "nodegraph/ui/HelpManager.h"
#include "nodegraph/ui/ModulationDragOverlay.h"
#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/NodeDropTarget.h"
#include "update/LambdaBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kobu { class PooledUIUpdater; }

namespace vantra
{

class DspNetwork;
class ParameterSlider;

/** The graph view of a network: the box of its root node, or of a container chosen as the
    current root, with a bar of breadcrumb buttons above a sub-container that lead back to
    the network's root.

    resizeNodes() runs after nodes were added, removed, folded or resized: every wrapper node
    measures its extra editor again, the displayed root gives its box (with the room of its
    comment, where the view draws it), and the view takes the size that fits the box, the
    network root's comment box and the breadcrumb bar.

    A node box dragged out of a container is carried by the view (startNodeDrag(), dragNode(),
    endNodeDrag()): the container under the mouse shows where it would go, and on release the
    node moves there (or a copy with new ids goes there when Alt was held).

    Over the boxes the view draws the cables from every modulation source and container
    parameter shown to the knobs of their targets. A source marks where its cable starts with
    the component properties "circleOffsetX" (from its horizontal centre) and
    "circleOffsetY" (from its bottom edge); without them the cable starts at the middle of its
    bottom edge.

    A connection dragged from a modulation source, a container parameter or a multi-output
    handle (an object with an "ID") is taken by the view, which hands its enter, exit and drop
    to the knob under the mouse: the knobs themselves decline the drag. While it shows a
    container other than the network's root, the view is also where such drags run.

    Message thread only.
*/
class DspNetworkGraph : public juce::Component,
                        public juce::DragAndDropContainer,
                        public juce::DragAndDropTarget,
                        private juce::AsyncUpdater
{
public:
    /** A cable drawn over the boxes, in the view's coordinates. */
    struct Cable
    {
        juce::Point<float> start, end;
        juce::Colour colour;
        juce::Component* source = nullptr;
        juce::Component* target = nullptr;
    };

    /** A button of the breadcrumb bar, one per container on the way to the current root: the
        node's icon (by the id of its factory path) and name in a frame of the node's colour
        (the script module's for the network's root, the container type's own colour for a
        modulation or MIDI chain, 0xff999999 without one), and a "next" arrow on all but the
        current root. It is as wide as the name plus 84 and 32 high.
    */
    class BreadcrumbButton : public juce::TextButton
    {
    public:
        BreadcrumbButton (NodeBase& node, bool isCurrentRoot);

        NodeBase* getNode() const noexcept                  { return node.get(); }

        /** The frame colour (see the class comment). */
        juce::Colour getBaseColour() const;

        void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
        void resized() override;

        /** A drag from the crumb scrolls the enclosing viewport near its edges. */
        void mouseDrag (const juce::MouseEvent& e) override;

        /** Ends the drag's scrolling and posts the switch to the crumb's node as the root
            (undoable, animated), wherever the mouse is released.
        */
        void mouseUp (const juce::MouseEvent& e) override;

        const juce::Path& getNodeIcon() const noexcept      { return nodeIcon; }
        bool isShownRoot() const noexcept                   { return isCurrentRoot; }

    private:
        juce::WeakReference<NodeBase> node;
        bool isCurrentRoot;
        juce::Path nodeIcon, nextIcon;
    };

    /** The editing actions that fold the graph onto its selection and zoom it to fit
        (DspNetworkGraphActions.h).
    */
    struct Actions;

    /** The keyboard and toolbar commands: fold, zoom, deselect, duplicate, copy, cut,
        paste, delete, bypass, undo and redo, and the node browser (DspNetworkGraphCommands.h).
    */
    struct Commands;

    DspNetworkGraph (DspNetwork& network, kobu::PooledUIUpdater* updater);
    ~DspNetworkGraph() override;

    DspNetwork& getNetwork() const noexcept                 { return network; }

    /** The pooled updater that the boxes tick on (may be null). */
    kobu::PooledUIUpdater* getUpdater() const noexcept      { return updater; }

    /** Shows a container instead of the network's root (null: the network's root again). */
    void setCurrentRoot (NodeBase* newRoot);

    /** Shows a container as the root (null or the network's root: the network's root again).

        With undo the switch is recorded in the graph's own undo manager (getRootUndoManager()),
        whose undo returns to the root shown before. With animate, the enclosing zoomable
        viewport freezes its picture, zooming it by 1.008 when the new root lies inside the old
        one and by 0.993 otherwise, and the boxes are rebuilt 350 ms later; without it they
        are rebuilt at once. Either way the viewport then fits the graph, and the graph takes
        the keyboard focus. The switch is announced by rootBroadcaster at once, and the
        network is told whether it is shown from a node other than its root
        (DspNetwork::isShowingSubRoot()).
    */
    void setCurrentRootNode (NodeBase* newRoot, bool useUndo, bool animate);

    /** The undo manager of the root switches (separate from the network's). */
    juce::UndoManager& getRootUndoManager() noexcept       { return rootUndoManager; }

    /** Announces, on the message thread, the node that a switch shows as the root (the
        network's root node when it goes back there).
    */
    kobu::LambdaBroadcaster<NodeBase*> rootBroadcaster;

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

    /** Appends the node components below the parent, in child order, that show: a hidden
        component, a box or any other, is left out together with everything inside it.
    */
    static void collectShowingNodeComponents (juce::Array<NodeComponent*>& list, juce::Component* parent);

    static constexpr int breadcrumbHeight = 60;

    /** The marking mode: while it is on, a click on an enabled knob toggles the mark of its
        parameter instead of moving it, and each knob of a marked parameter shows a ring
        around it. The command "toggle marking mode" (M) switches it.
    */
    void setMarkingMode (bool shouldBeOn);
    bool isInMarkingMode() const noexcept                   { return markingMode; }

    /** The layer that shows a running modulation drag (switched by the drag bars). */
    ModulationDragOverlay& getModulationDragOverlay() noexcept { return modulationDragOverlay; }

    /** Rebuilds the boxes on the message loop, once for any number of requests. */
    void triggerAsyncRebuild()                              { triggerAsyncUpdate(); }

    /** Runs a pending rebuild now. */
    void flushPendingRebuild()                              { handleUpdateNowIfNeeded(); }

    //==============================================================================
    /** Takes a box out of its container (which shows a placeholder) and carries it with the
        mouse. False when the box's parent is no drop target.
    */
    bool startNodeDrag (NodeComponent& box, const juce::MouseEvent& e);

    /** The same with the point of the box where it was grabbed and the copy flag. */
    bool startNodeDrag (NodeComponent& box, juce::Point<int> grabPosition, bool copyNode);

    /** Moves the carried box and shows the drop position in the container under the mouse. */
    void dragNode (const juce::MouseEvent& e);

    /** Moves the carried box to the position in the graph and shows the drop position there
        (the point in the view's coordinates; the copy flag is what Alt says).
    */
    void dragNodeTo (juce::Point<int> positionInGraph, bool copyNode);

    /** Drops the carried node into the current target (a copy when Alt was held at the last
        drag step), rebuilds the boxes and deletes the carried box later.
    */
    void endNodeDrag();

    /** The box carried by a drag, or null. */
    NodeComponent* getDraggedComponent() const noexcept     { return draggedComponent.get(); }

    /** True while the carried box is to be dropped as a copy (Alt at the last drag step). */
    bool isCopyDrag() const noexcept                        { return draggedComponent != nullptr && copyDrag; }

    /** The container that shows the drop position, or null. */
    NodeDropTarget* getCurrentDropTarget() const noexcept   { return currentDropTarget.get(); }

    /** The deepest visible component at a point of the view, leaving out a carried box. */
    juce::Component* findComponentAt (juce::Point<int> positionInGraph) const;

    /** True when the component and its parents up to a graph view are visible. */
    static bool isShownInGraph (const juce::Component& c);

    /** The graph that carries this box, or null. */
    static DspNetworkGraph* findDraggingGraph (NodeComponent& box);

    //==============================================================================
    /** The cables from the shown sources to the shown target knobs. */
    juce::Array<Cable> getCables() const;

    /** Where a cable starts on a source component, in its own coordinates. */
    static juce::Point<float> getCableAnchor (const juce::Component& source);

    /** Draws the shown root's comment beside (or below) its box, or places its comment button. */
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    //==============================================================================
    /** True for a connection drag: an object that names its source node with "ID". */
    bool isInterestedInDragSource (const SourceDetails& details) override;

    /** The knob under the mouse gets the drag's enter (and the knob left its exit). */
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;

    /** The knob under the mouse connects its parameter to the dragged source. */
    void itemDropped (const SourceDetails& details) override;

    /** The parameter knob at a point of the view (the deepest box's), or null. */
    ParameterSlider* findKnobAt (juce::Point<int> positionInGraph) const;

    //==============================================================================
    /** Runs the keyboard command of the key (see Commands); keys the boxes leave come here. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** The clipboard that copy and paste use (the desktop's unless one was set). */
    kobu::TextClipboard& getClipboard() const;

    /** Copy and paste use this clipboard from now on (null: the desktop's again). It must
        outlive the graph or be taken back.
    */
    void setClipboard (kobu::TextClipboard* newClipboard) noexcept { clipboard = newClipboard; }

private:
    void handleAsyncUpdate() override                       { rebuildNodes(); }
    void rebuild();

    void finishRootChange();

    /** Gives back the comment button of the root shown last, when this view holds it. */
    void releaseCommentButton();

    DspNetwork& network;
    kobu::PooledUIUpdater* updater;
    juce::UndoManager rootUndoManager;
    juce::WeakReference<NodeBase> currentRoot;
    juce::WeakReference<NodeBase> commentButtonNode;
    juce::OwnedArray<BreadcrumbButton> breadcrumbs;
    std::unique_ptr<NodeComponent> rootComponent;
    juce::Rectangle<int> rootBounds;
    juce::SharedResourcePointer<HelpManager::Registry> helps;
    bool markingMode = false;
    bool resizing = false;
    ModulationDragOverlay modulationDragOverlay;

    std::unique_ptr<NodeComponent> draggedComponent;
    juce::WeakReference<NodeDropTarget> currentDropTarget;
    juce::Point<int> dragOffset;
    bool copyDrag = false;

    kobu::TextClipboard* clipboard = nullptr;

    /** Moves the drag's hover to the knob at its position (exit on the old, enter on the new). */
    ParameterSlider* updateKnobUnderDrag (const SourceDetails& details);
    juce::Component::SafePointer<ParameterSlider> knobUnderDrag;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DspNetworkGraph)
    JUCE_DECLARE_NON_COPYABLE (DspNetworkGraph)
};

} // namespace vantra
