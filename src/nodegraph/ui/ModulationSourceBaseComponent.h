#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "update/PooledUIUpdater.h"

namespace vantra
{

class NodeBase;

/** The drag handle of a node's modulation output: a grey pill outline with the drag-source
    icon (the node header's "goto" icon) and, where it fits, the text "Drag to modulation
    target", all in 0xff717171, brighter while hovered and again while pressed. Dragging it
    starts a drag-and-drop of a modulation connection from its source node (the description
    getDragDescription() gives) in the graph's drag container (getDragContainer()); the graph
    hands the drop to the knob under the mouse.

    The source node is the node of the nearest enclosing NodeComponent when it is a modulation
    source, remembered once found (a node that sends no modulation gives none); for a
    container, its first child whose factory path contains "locked_mod", when that child is a
    modulation source.

    A right click opens the editor of the source's modulation targets ("Edit Modulation
    Targets") over the enclosing zoomable viewport. While the handle is dragged the viewport
    scrolls near its edges and the graph's modulation-drag layer is on. The handle publishes
    where a cable ends on it as the component properties "circleOffsetX" and "circleOffsetY"
    (from its centre: the middle of the icon column, 3 px above the top edge). A source that
    does not send normalised values gets the "unscaled" icon at the right end.

    Its pooled timer runs from construction on and does nothing here; displays built on the
    handle tick through it.
*/
class ModulationSourceBaseComponent : public juce::Component,
                                      public kobu::PooledUIUpdater::SimpleTimer
{
public:
    static constexpr int defaultWidth = 256;
    static constexpr int defaultHeight = 28;

    /** The node colour, set by the hosting editor for displays built on the handle (the
        handle itself is drawn in its own grey).
    */
    enum ColourIds { iconColourId = 1 };

    explicit ModulationSourceBaseComponent (kobu::PooledUIUpdater* updater);
    ~ModulationSourceBaseComponent() override;

    /** The editor factory of a node whose editor is the drag handle alone (the node object
        is not needed: the handle finds its node through the enclosing node component).
    */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void timerCallback() override {}

    /** The node whose output this handle drags, or null (see the class comment). */
    ModulationSourceNode* getSourceNodeFromParent() const;

    /** The first direct child of a container, in child order, whose factory path contains
        "locked_mod", when it is a modulation source; null when that child is none, for
        anything but a container, or when no child matches (a matching node inside a nested
        container does not count).
    */
    static NodeBase* findLockedModulationSource (NodeBase* container);

    /** What a drag of this handle carries: { "ID": source id, "Automated": true }; void
        without a source node.
    */
    virtual juce::var getDragDescription() const;

    /** The text drawn on the strip. */
    virtual juce::String getText() const                    { return "Drag to modulation target"; }

    /** The drag-source icon fitted into the area (centred, square). */
    static juce::Path createDragIcon (juce::Rectangle<float> area);

    /** The icon of a source whose values are not normalised (a U in a square), fitted into
        the area.
    */
    static juce::Path createUnscaledIcon (juce::Rectangle<float> area);

    /** The picture dragged by the graph's connection drags: an empty (transparent) square of
        28 pixels times the main display's scale; the target under the mouse shows the drop.
    */
    static juce::ScaledImage createDragImage();

    /** Where a drag of the handle runs: the graph view when it shows a container other than
        the network's root, else the box of the network's root node; null outside a graph.
    */
    juce::DragAndDropContainer* getDragContainer() const;

    /** True when there is a source and it sends values that are not normalised. */
    bool showsUnscaledIcon() const;

    /** Where the icons go since the last resized(). */
    juce::Rectangle<float> getDragIconArea() const noexcept     { return dragIconArea; }
    juce::Rectangle<float> getUnscaledIconArea() const noexcept { return unscaledIconArea; }

private:
    void setGraphDragState (bool dragging);

    juce::Rectangle<float> dragIconArea, unscaledIconArea;
    mutable juce::WeakReference<NodeBase> sourceNode;

    JUCE_DECLARE_NON_COPYABLE (ModulationSourceBaseComponent)
};

} // namespace vantra
