/*
 * Lets the user connect a modulation source by dragging from a bar on its node. Each interaction
 * first resolves the source through getSourceNodeFromParent(), and without one the bar neither
 * drags nor opens an editor. A left drag starts a JUCE drag and drop that carries the source's id
 * and switches on the graph's drag layer, which mouseUp() switches off again. A right press opens
 * the editor for the source's targets instead. Painting relies on the icon areas that resized()
 * works out.
 */
#include "nodegraph/ui/ModulationSourceBaseComponent.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/MacroPropertyEditor.h"
#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/NodeComponentFactory.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "ui/widgets/ZoomableViewport.h"

#include <cmath>

namespace vantra
{

ModulationSourceBaseComponent::ModulationSourceBaseComponent (kobu::PooledUIUpdater* updater)
    : kobu::PooledUIUpdater::SimpleTimer (updater, true)
{
    setColour (iconColourId, juce::Colours::white.withAlpha (0.6f));
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    setSize (defaultWidth, defaultHeight);
}

ModulationSourceBaseComponent::~ModulationSourceBaseComponent()
{
    sourceNode = nullptr;
    stop();
}

// The object pointer is ignored: the new component finds its node through its parents, so it has
// no source until it is placed inside a node component.
juce::Component* ModulationSourceBaseComponent::createExtraComponent (void*, kobu::PooledUIUpdater* updater)
{
    return new ModulationSourceBaseComponent (updater);
}

// Only a found source is kept. A failed lookup is repeated on the next call, so asking before the
// component has its parents does no lasting harm.
ModulationSourceNode* ModulationSourceBaseComponent::getSourceNodeFromParent() const
{
    if (auto* n = sourceNode.get())
        return dynamic_cast<ModulationSourceNode*> (n);

    auto* nc = NodeComponent::findEnclosing (getParentComponent());
    auto* node = nc != nullptr ? nc->getNode() : nullptr;

    // A container drags its locked source; any other node only when it is a source itself.
    if (dynamic_cast<NodeContainer*> (node) != nullptr)
        node = findLockedModulationSource (node);
    else if (dynamic_cast<ModulationSourceNode*> (node) == nullptr)
        node = nullptr;

    auto* source = dynamic_cast<ModulationSourceNode*> (node);
    sourceNode = source;
    return source;
}

// The match is on part of the path, so any longer path containing "locked_mod" counts too. The
// result is null for a node that is not a container.
NodeBase* ModulationSourceBaseComponent::findLockedModulationSource (NodeBase* containerNode)
{
    auto* container = dynamic_cast<NodeContainer*> (containerNode);

    if (container == nullptr)
        return nullptr;

    // The first child whose path names a locked dragger decides, even when it sends nothing.
    for (const auto& child : container->getNodeList())
        if (auto* c = child.get(); c != nullptr && pathToString (c->getPath()).contains ("locked_mod"))
            return dynamic_cast<ModulationSourceNode*> (c) != nullptr ? c : nullptr;

    return nullptr;
}

// A void result means there is no source; mouseDrag() tests for exactly that.
juce::var ModulationSourceBaseComponent::getDragDescription() const
{
    auto* source = getSourceNodeFromParent();

    if (source == nullptr)
        return {};

    auto* d = new juce::DynamicObject();
    d->setProperty ("ID", source->getId());
    d->setProperty ("Automated", true);
    return juce::var (d);
}

void ModulationSourceBaseComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;

    auto* source = getSourceNodeFromParent();

    if (source == nullptr)
        return;

    auto* viewport = findParentComponentOfClass<kobu::ZoomableViewport>();

    if (viewport == nullptr)
        return;

    // The unique_ptr owns the editor until release() hands it to the viewport. The bar's bounds
    // are converted to the viewport's coordinates, which the popup's area is given in.
    auto editor = std::make_unique<MacroPropertyEditor> (source, source->getValueTree(), "ModulationTargets");
    editor->setName ("Edit Modulation Targets");
    viewport->showModalComponent (editor.release(), viewport->getLocalArea (this, getLocalBounds()));
}

void ModulationSourceBaseComponent::mouseDrag (const juce::MouseEvent& e)
{
    // Without a source there is nothing to drag (a handle built on the bar names its own).
    const auto description = getDragDescription();

    if (! e.mods.isLeftButtonDown() || description.isVoid())
        return;

    // Without a graph that takes the drop there is no drag: no scrolling, no drag layer.
    auto* container = getDragContainer();

    if (container == nullptr)
        return;

    // JUCE calls this for every mouse move, so the drag is started once, while scrolling and the
    // layer's state are updated on each call.
    if (! container->isDragAndDropActive())
        container->startDragging (description, this, createDragImage(), false);

    kobu::ZoomableViewport::checkDragScroll (e, false);
    setGraphDragState (true);
}

juce::DragAndDropContainer* ModulationSourceBaseComponent::getDragContainer() const
{
    auto* graph = findParentComponentOfClass<DspNetworkGraph>();

    if (graph == nullptr)
        return nullptr;

    // The whole graph shown takes the drop anywhere: a source inside a container reaches the
    // knobs outside it.
    if (auto* shown = graph->getDisplayedRoot(); shown != nullptr && shown != graph->getNetwork().getRootNode())
        return graph;

    // This is also reached when no displayed root is set. The result is null if the root component
    // is no drag container, and mouseDrag() then gives up.
    return dynamic_cast<juce::DragAndDropContainer*> (graph->getRootComponent());
}

juce::ScaledImage ModulationSourceBaseComponent::createDragImage()
{
    auto scale = 1.0;

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        scale = display->scale;

    // The image is fully transparent, so nothing follows the mouse; without an image JUCE would
    // show a snapshot of the bar. At a display scale of 2 it is 56 pixels wide.
    const auto side = juce::jmax (1, juce::roundToInt (28.0 * scale));
    return juce::ScaledImage (juce::Image (juce::Image::ARGB, side, side, true), 1.0);
}

// Plain clicks end here too; switching off a layer that is already off only repaints it.
void ModulationSourceBaseComponent::mouseUp (const juce::MouseEvent& e)
{
    kobu::ZoomableViewport::checkDragScroll (e, true);
    setGraphDragState (false);
}

void ModulationSourceBaseComponent::setGraphDragState (bool dragging)
{
    if (auto* graph = findParentComponentOfClass<DspNetworkGraph>())
        graph->getModulationDragOverlay().setActive (dragging);
}

bool ModulationSourceBaseComponent::showsUnscaledIcon() const
{
    auto* source = getSourceNodeFromParent();
    return source != nullptr && ! source->isNormalisedModulation();
}

void ModulationSourceBaseComponent::resized()
{
    // The icons sit in squares at the two ends, inset by 4. For a bar of 100 by 20, s and r are
    // both 20, so the drag icon gets x = 4 and the unscaled icon x = 84, each 12 by 12. When the
    // bar is no wider than high, r is 0 or less and the unscaled icon gets no width.
    const auto w = getWidth(), h = getHeight();
    const auto s = juce::jmin (w, h);
    const auto r = juce::jmin (w - s, h);

    dragIconArea = juce::Rectangle<int> (4, 4, juce::jmax (s - 8, 0), juce::jmax (h - 8, 0)).toFloat();
    unscaledIconArea = juce::Rectangle<int> (w - r + 4, 4, juce::jmax (r - 8, 0), juce::jmax (h - 8, 0)).toFloat();

    // This is the distance from the bar's centre to the drag icon's centre: at 100 by 20 it is 6 +
    // 4 - 50 = -40.
    getProperties().set ("circleOffsetX", (double) juce::jmax (s - 8, 0) * 0.5 + 4.0 - (double) (w / 2));
    getProperties().set ("circleOffsetY", (double) h * -0.5 - 3.0);
}

juce::Path ModulationSourceBaseComponent::createUnscaledIcon (juce::Rectangle<float> area)
{
    juce::Path p;
    const float s = juce::jmin (area.getWidth(), area.getHeight());

    // An empty area has nothing to scale to, so the path stays empty and fills nothing.
    if (s <= 0.0f)
        return p;

    // The knobs' own icon for a range that is not normalised.
    p = ParameterSlider::ParameterIcons().createPath ("unscaled");
    p.applyTransform (p.getTransformToScaleToFit (area.withSizeKeepingCentre (s, s), true));
    return p;
}

juce::Path ModulationSourceBaseComponent::createDragIcon (juce::Rectangle<float> area)
{
    // The node header's "goto" icon.
    auto p = NodeComponentFactory().createPath ("goto");
    kobu::PathFactory::scalePath (p, area);
    return p;
}

void ModulationSourceBaseComponent::paint (juce::Graphics& g)
{
    auto colour = juce::Colour (0xff717171);

    // The mouse over the bar and a button held on it brighten it each on their own: a button
    // held while the mouse has left the bar brightens it once.
    if (isMouseOver (true))
        colour = colour.withMultipliedBrightness (1.4f);

    // With both conditions true the brightness is multiplied by 1.4 twice, which makes 1.96.
    if (isMouseButtonDown (true))
        colour = colour.withMultipliedBrightness (1.4f);

    const auto w = (float) getWidth(), h = (float) getHeight();
    // The inset of 1 keeps the outline's stroke inside the component, and half the pill's height
    // as corner radius gives it round ends.
    const juce::Rectangle<float> pill (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));

    g.setColour (colour);
    g.drawRoundedRectangle (pill, (h - 2.0f) * 0.5f, 1.0f);

    const auto font = kobu::StaticTypefaces::getDefaultFont (14.0f);
    g.setFont (font);
    g.fillPath (createDragIcon (dragIconArea));

    if (showsUnscaledIcon())
        g.fillPath (createUnscaledIcon (unscaledIconArea));

    const auto text = getText();

    // Text that does not fit is left out, not shortened: at a width of 100 it must measure less
    // than 78.4.
    if (std::ceil (font.getStringWidthFloat (text)) < 0.8f * (w - 2.0f))
        g.drawText (text, pill, juce::Justification::centred, true);
}

} // namespace vantra
