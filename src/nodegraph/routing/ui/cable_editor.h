#pragma once

#include "nodegraph/routing/base.h"
#include "nodegraph/routing/dynamic.h"
#include "nodegraph/ui/VantraExtraComponent.h"
#include "complexdata/ui/VuMeter.h"

namespace vantra::cable
{

/** The component of a send or a receive node in the graph (100 x 18): the kind's icon (at the
    right end for a send, the left end for a receive), a two-level meter of the cable while
    the node is connected, or else the hint "Drag to receive" (a send) or "Drag to send".

    Dragging one editor onto an editor of the other kind in the same drag-and-drop container
    connects the receive to the send; a drag near the edge of the enclosing zoomable view
    scrolls it. While the drag runs, every editor of the other kind is tinted, and the one under the mouse is outlined in light green, or in red when the send's
    and the last receive's specs differ. A right click or a double click on a connected
    receive disconnects it.

    Message thread only; it refers to the node's object weakly (an editor whose node is gone
    is of neither kind and does nothing).
*/
class dynamic::editor : public VantraExtraComponent<routing::base>,
                        public juce::DragAndDropTarget
{
public:
    editor (routing::base* node, kobu::PooledUIUpdater* updater);
    ~editor() override;

    /** The editor factory of "routing.send" and "routing.receive". */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    bool isSend() const                                     { return dynamic_cast<routing::send_base*> (getObject()) != nullptr; }
    routing::receive_base* getReceive() const               { return dynamic_cast<routing::receive_base*> (getObject()); }

    /** A connected receive, or a send whose "Connection" lists a receive. */
    bool isConnected() const;

    /** The cable of a send, or the cable a receive reads, when it is a graph cable. */
    dynamic* findCable() const;

    /** The text shown instead of the meter. */
    juce::String getHint() const                            { return juce::String ("Drag to ") + (isSend() ? "receive" : "send"); }

    kobu::VuMeter& getMeter() noexcept                      { return meter; }
    bool isTargetHighlighted() const noexcept               { return targetHighlight; }
    bool isDragOver() const noexcept                        { return dragOver; }
    const Error& getCheckResult() const noexcept            { return checkResult; }
    const juce::Path& getIcon() const noexcept              { return icon; }

    /** Every cable editor in the component's tree (the component first, depth first). */
    static juce::Array<editor*> findAll (juce::Component& root);

    void mouseEnter (const juce::MouseEvent&) override      { repaint(); }
    void mouseExit (const juce::MouseEvent&) override       { repaint(); }
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void timerCallback() override;

    /** Shows the meter exactly while the node is connected. */
    void updateMeterVisibility();

private:
    /** The outermost drag-and-drop container among the node components above the editor. */
    juce::DragAndDropContainer* findDragContainer() const;

    /** Disconnects a connected receive; false for anything else. */
    bool disconnectReceive();

    /** True when the source is another cable editor of the opposite kind. */
    bool isOppositeKind (const editor& other) const;

    bool dragOver = false;
    bool targetHighlight = false;
    juce::Path icon;
    kobu::VuMeter meter { kobu::VuMeter::StereoHorizontal };
    Error checkResult;

    JUCE_DECLARE_NON_COPYABLE (editor)
};

} // namespace vantra::cable
