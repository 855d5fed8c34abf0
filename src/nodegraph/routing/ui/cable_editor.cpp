/*
 * Connects send and receive nodes by dragging one editor onto another, and shows the level of the
 * cable between them. mouseDown starts a drag with the editor as its source and highlights the
 * editors of the opposite kind; the drag callbacks of the editor under the mouse check the specs
 * and make the connection, and mouseUp on the source clears the highlights. A right click or a
 * double click on a connected receive disconnects it. Meanwhile the timer looks up the cable from
 * whichever end the editor has and feeds the meter, whose place is taken by a hint while there is
 * no connection.
 */
#include "nodegraph/routing/ui/cable_editor.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/routing/CableTargetIcons.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/NodeComponent.h"
#include "ui/widgets/ZoomableViewport.h"

namespace vantra::cable
{

namespace
{
    /** Repaints the graph that shows the editor (its cables), and nothing around it: a drag
        repaints at every step, and the window may hold far more than the graph.
    */
    void repaintGraph (juce::Component& c)
    {
        if (auto* graph = c.findParentComponentOfClass<DspNetworkGraph>())
            graph->repaint();
    }
} // namespace

dynamic::editor::editor (routing::base* node, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<routing::base> (node, updater)
{
    meter.linearStereoInput = true;
    meter.ledColour = juce::Colour (0xffaaaaaa);
    meter.backgroundColour = juce::Colour (0xff383838);
    meter.setPeak (0.0f, 0.0f);
    addAndMakeVisible (meter);
    // Clicks and drags on the meter must reach the editor below it, which handles the whole
    // gesture.
    meter.setInterceptsMouseClicks (false, false);

    setSize (100, 18);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    start();
    updateMeterVisibility();
}

dynamic::editor::~editor()
{
    // The timer callback writes to the meter, so it is stopped before the members are destroyed.
    stop();
}

// The void pointer carries no type, so it is first read as the mothernode it must point to. The
// dynamic cast then moves to the routing part, or gives null for a node without one.
juce::Component* dynamic::editor::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    // The node objects of sends and receives start with their mothernode part.
    return new editor (dynamic_cast<routing::base*> (static_cast<mothernode*> (object)), updater);
}

// A receive answers for itself, while a send counts as connected when its cable is a dynamic one
// with a connection text. An editor whose object is gone is not connected.
bool dynamic::editor::isConnected() const
{
    if (auto* r = getReceive())
        return r->isConnected();

    if (auto* s = dynamic_cast<routing::send_base*> (getObject()))
        if (auto* c = dynamic_cast<dynamic*> (&s->getCable()))
            return c->getConnectionText().isNotEmpty();

    return false;
}

// Null when the object is gone, when a receive has no cable, or when the cable is of another type
// than dynamic.
dynamic* dynamic::editor::findCable() const
{
    if (auto* s = dynamic_cast<routing::send_base*> (getObject()))
        return dynamic_cast<dynamic*> (&s->getCable());

    if (auto* r = getReceive())
        return dynamic_cast<dynamic*> (r->getConnectedCable());

    return nullptr;
}

void dynamic::editor::updateMeterVisibility()
{
    meter.setVisible (isConnected());
    repaint();
}

// Collects the editors below the root, and the root itself if it is one, parents before their
// children.
juce::Array<dynamic::editor*> dynamic::editor::findAll (juce::Component& root)
{
    juce::Array<editor*> list;

    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        if (auto* e = dynamic_cast<editor*> (&c))
            list.add (e);

        for (auto* child : c.getChildren())
            walk (*child);
    };

    walk (root);
    return list;
}

// Later matches overwrite earlier ones, so the outermost container above the enclosing nodes wins.
// That lets a drag reach editors in other, differently nested nodes. An editor outside a node
// component gets null, and then no drag starts.
juce::DragAndDropContainer* dynamic::editor::findDragContainer() const
{
    juce::DragAndDropContainer* container = nullptr;

    for (auto* nc = NodeComponent::findEnclosing (getParentComponent()); nc != nullptr;
         nc = NodeComponent::findEnclosing (nc->getParentComponent()))
    {
        for (auto* c = nc->getParentComponent(); c != nullptr; c = c->getParentComponent())
            if (auto* d = dynamic_cast<juce::DragAndDropContainer*> (c))
                container = d;
    }

    return container;
}

bool dynamic::editor::isOppositeKind (const editor& other) const
{
    // An editor without an object is treated like a receive: only a send is its opposite.
    if (getObject() == nullptr)
        return other.isSend();

    return other.isSend() == ! isSend();
}

// The link is undone through the cable, which has to be told which receive leaves. The result
// tells the caller whether anything changed and a repaint is due; for a send it is false.
bool dynamic::editor::disconnectReceive()
{
    auto* r = getReceive();

    if (r == nullptr || ! r->isConnected())
        return false;

    r->getConnectedCable()->disconnect (*r);
    return true;
}

//==============================================================================
void dynamic::editor::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (disconnectReceive())
            repaintGraph (*this);

        return;
    }

    auto* container = findDragContainer();
    auto* root = dynamic_cast<juce::Component*> (container);

    if (container == nullptr || root == nullptr)
        return;

    // Without a display (a headless session) the drag image keeps its unscaled size.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // The size is 28 at a display scale of 1 and 42 at 1.5. It is kept at 1 or more because an
    // image without pixels is not valid.
    const int size = juce::roundToInt (28.0 * (display != nullptr ? display->scale : 1.0));
    juce::Image blank (juce::Image::ARGB, juce::jmax (1, size), juce::jmax (1, size), true);
    // Without a valid image startDragging() would show a snapshot of the editor under the mouse;
    // the transparent one keeps the drag free of it.
    container->startDragging ({}, this, juce::ScaledImage (blank, 1.0), false);
    repaintGraph (*this);

    for (auto* other : findAll (*root))
    {
        if (other == this)
            continue;

        if (other->isOppositeKind (*this))
        {
            other->targetHighlight = true;
            other->repaint();
        }
    }
}

void dynamic::editor::mouseDrag (const juce::MouseEvent& e)
{
    // A drag towards the edge of the graph's view scrolls it to reach editors out of sight; the
    // graph is repainted so that it follows the drag.
    kobu::ZoomableViewport::checkDragScroll (e, false);
    repaintGraph (*this);
}

void dynamic::editor::mouseUp (const juce::MouseEvent& e)
{
    kobu::ZoomableViewport::checkDragScroll (e, true);

    // The component that got the mouse down also gets the mouse up, wherever the button is
    // released, so the source can clear the highlights it set even when nothing was dropped.
    if (auto* root = dynamic_cast<juce::Component*> (findDragContainer()))
    {
        for (auto* other : findAll (*root))
        {
            other->targetHighlight = false;
            other->repaint();
        }
    }

    repaintGraph (*this);
}

void dynamic::editor::mouseDoubleClick (const juce::MouseEvent&)
{
    if (disconnectReceive())
        repaintGraph (*this);

    updateMeterVisibility();
}

//==============================================================================
void dynamic::editor::paint (juce::Graphics& g)
{
    const auto colour = juce::Colour (0x80ffffff);
    g.setColour (colour);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), (float) (getHeight() / 2), 1.0f);

    if (! g.getClipBounds().isEmpty() && ! icon.isEmpty())
        g.fillPath (icon);

    if (! meter.isVisible())
    {
        g.setFont (kobu::StaticTypefaces::getDefaultFont (12.0f));
        g.drawText (getHint(), meter.getBounds(), juce::Justification::centred, true);
    }

    if (dragOver)
    {
        // Red stands for a spec error found when the drag entered, green for a pair that fits.
        g.setColour (checkResult.code != Error::OK ? juce::Colour (0xffff0000) : juce::Colour (0xff90ffb1));
        g.drawRect (getLocalBounds(), 1);
    }
}

// Drawn over the children, since the meter would otherwise cover both tints. The red one appears
// on a connected receive under the mouse, the same state in which disconnectReceive() has
// something to undo.
void dynamic::editor::paintOverChildren (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    const auto corner = (float) (getHeight() / 2);

    if (targetHighlight)
    {
        g.setColour (juce::Colour (0x1a90ffb1));
        g.fillRoundedRectangle (area, corner);
    }

    auto* r = getReceive();

    if (isMouseOver (true) && r != nullptr && r->isConnected())
    {
        g.setColour (juce::Colour (0xffff0000).withAlpha ((juce::uint8) 0x33));
        g.fillRoundedRectangle (area, corner);
    }
}

void dynamic::editor::resized()
{
    const int w = getWidth(), h = getHeight();
    const int a = juce::jmin (w, 15);
    const int m = juce::jmin (w - a, 15);
    // At 100 x 18 both ends keep 15 pixels and the meter gets x = 16, a width of 68 and a height
    // of 16. The icon of a send then fits into a 14 x 14 box at x = 84, that of a receive into one
    // at x = 2.
    meter.setBounds (m + 1, 1, juce::jmax (w - a - m - 2, 0), juce::jmax (h - 2, 0));

    const bool send = isSend();
    const int s = juce::jmin (w, h);
    const int x0 = send ? w - s : 0;
    icon = routing::CableTargetIcons::cable();

    // A receive shows the icon mirrored. The pivot has no effect on the final place, because
    // scaleToFit() moves the path into its box afterwards.
    if (! send)
        icon.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f, 5.0f, 5.0f));

    icon.scaleToFit ((float) (x0 + 2), 2.0f, (float) juce::jmax (s - 4, 0), (float) juce::jmax (h - 4, 0), true);

    getProperties().set ("circleOffsetX", send ? 41.0 : -41.0);
    getProperties().set ("circleOffsetY", -11.5);
}

//==============================================================================
bool dynamic::editor::isInterestedInDragSource (const SourceDetails& details)
{
    auto* source = dynamic_cast<editor*> (details.sourceComponent.get());
    return source != nullptr && source != this && isOppositeKind (*source);
}

void dynamic::editor::itemDragEnter (const SourceDetails& details)
{
    dragOver = true;
    // Cleared first, so that the result of an earlier drag does not colour this one. The specs are
    // then read from the cable at the send's end, whichever of the two editors that is.
    checkResult = {};

    if (auto* source = dynamic_cast<editor*> (details.sourceComponent.get()))
    {
        if (isSend() && source->getReceive() != nullptr)
            checkResult = findCable() != nullptr ? findCable()->getSpecError() : Error();
        else if (getReceive() != nullptr && source->isSend())
            checkResult = source->findCable() != nullptr ? source->findCable()->getSpecError() : Error();
    }

    repaint();
}

void dynamic::editor::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

// Works in both directions: whichever editor was dragged, it is the send's cable that connects to
// the receive.
void dynamic::editor::itemDropped (const SourceDetails& details)
{
    auto* source = dynamic_cast<editor*> (details.sourceComponent.get());

    if (source != nullptr)
    {
        // A send's editor holds a send object; the checks keep a dropped editor that lost its
        // object (a node being removed) from being dereferenced.
        if (auto* r = source->getReceive(); r != nullptr && isSend())
        {
            if (auto* send = static_cast<routing::send_base*> (getObject()))
                send->getCable().connect (*r);
        }
        else if (auto* own = getReceive(); own != nullptr && source->isSend())
        {
            if (auto* send = static_cast<routing::send_base*> (source->getObject()))
                send->getCable().connect (*own);
        }
    }

    if (auto* root = dynamic_cast<juce::Component*> (findDragContainer()))
        root->repaint();

    dragOver = false;

    // The connection changes both ends, so both editors switch between hint and meter.
    if (source != nullptr)
        source->updateMeterVisibility();

    updateMeterVisibility();
}

void dynamic::editor::timerCallback()
{
    auto* cable = findCable();

    if (cable == nullptr)
    {
        meter.setPeak (0.0f, 0.0f);
        return;
    }

    // A receive shows the level scaled by its feedback, a send the cable's own: a peak of 0.8 with
    // a feedback of 0.5 shows as 0.4.
    const float gain = getReceive() != nullptr ? getReceive()->getFeedback() : 1.0f;
    const auto peaks = cable->getPeakValues();
    meter.setPeak (gain * peaks.first, gain * peaks.second);
}

} // namespace vantra::cable
