#include "nodegraph/ui/ModulationSourceBaseComponent.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/MacroPropertyEditor.h"
#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "ui/widgets/ZoomableViewport.h"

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

juce::Component* ModulationSourceBaseComponent::createExtraComponent (void*, kobu::PooledUIUpdater* updater)
{
    return new ModulationSourceBaseComponent (updater);
}

NodeBase* ModulationSourceBaseComponent::getSourceNode() const
{
    if (auto* n = sourceNode.get())
        return n;

    auto* nc = NodeComponent::findEnclosing (getParentComponent());
    auto* node = nc != nullptr ? nc->getNode() : nullptr;

    if (dynamic_cast<NodeContainer*> (node) != nullptr)
        node = findLockedModulationSource (node);

    sourceNode = node;
    return node;
}

NodeBase* ModulationSourceBaseComponent::findLockedModulationSource (NodeBase* containerNode)
{
    auto* container = dynamic_cast<NodeContainer*> (containerNode);

    if (container == nullptr)
        return nullptr;

    for (const auto& child : container->getNodeList())
    {
        auto* c = child.get();

        if (c != nullptr
            && c->getValueTree().getProperty ("FactoryPath").toString().contains ("locked_mod")
            && dynamic_cast<ModulationSourceNode*> (c) != nullptr)
            return c;
    }

    return nullptr;
}

juce::var ModulationSourceBaseComponent::getDragDescription() const
{
    auto* source = getSourceNode();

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

    auto* source = getSourceNode();

    if (source == nullptr)
        return;

    auto* viewport = findParentComponentOfClass<kobu::ZoomableViewport>();

    if (viewport == nullptr)
        return;

    auto editor = std::make_unique<MacroPropertyEditor> (source, source->getValueTree(), "ModulationTargets");
    editor->setName ("Edit Modulation Targets");
    viewport->showModalComponent (editor.release(), viewport->getLocalArea (this, getLocalBounds()));
}

void ModulationSourceBaseComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown() || getSourceNode() == nullptr)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    if (container != nullptr && ! container->isDragAndDropActive())
    {
        const auto description = getDragDescription();

        if (! description.isVoid())
        {
            container->startDragging (description, this, createDragImage(), false);
        }
    }

    kobu::ZoomableViewport::checkDragScroll (e, false);
    setGraphDragState (true);
}

juce::ScaledImage ModulationSourceBaseComponent::createDragImage()
{
    auto scale = 1.0;

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        scale = display->scale;

    const auto side = juce::jmax (1, juce::roundToInt (28.0 * scale));
    return juce::ScaledImage (juce::Image (juce::Image::ARGB, side, side, true), 1.0);
}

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
    auto* source = dynamic_cast<ModulationSourceNode*> (getSourceNode());
    return source != nullptr && ! source->isNormalisedModulation();
}

void ModulationSourceBaseComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto s = juce::jmin (w, h);
    const auto r = juce::jmin (w - s, h);

    dragIconArea = juce::Rectangle<int> (4, 4, juce::jmax (s - 8, 0), juce::jmax (h - 8, 0)).toFloat();
    unscaledIconArea = juce::Rectangle<int> (w - r + 4, 4, juce::jmax (r - 8, 0), juce::jmax (h - 8, 0)).toFloat();

    getProperties().set ("circleOffsetX", (double) juce::jmax (s - 8, 0) * 0.5 + 4.0 - (double) (w / 2));
    getProperties().set ("circleOffsetY", (double) h * -0.5 - 3.0);
}

juce::Path ModulationSourceBaseComponent::createUnscaledIcon (juce::Rectangle<float> area)
{
    juce::Path p;
    const float s = juce::jmin (area.getWidth(), area.getHeight());

    if (s <= 0.0f)
        return p;

    // The knobs' own icon for a range that is not normalised.
    p = ParameterSlider::ParameterIcons().createPath ("unscaled");
    p.applyTransform (p.getTransformToScaleToFit (area.withSizeKeepingCentre (s, s), true));
    return p;
}

juce::Path ModulationSourceBaseComponent::createDragIcon (juce::Rectangle<float> area)
{
    juce::Path p;
    const float s = juce::jmin (area.getWidth(), area.getHeight());

    if (s <= 0.0f)
        return p;

    const auto box = area.withSizeKeepingCentre (s, s);

    // A ring with an arrow leaving it to the upper right: "drag from here".
    p.addEllipse (box.reduced (s * 0.25f).translated (-s * 0.1f, s * 0.1f));

    const float x0 = box.getCentreX() + s * 0.05f, y0 = box.getCentreY() - s * 0.05f;
    const float x1 = box.getRight() - s * 0.1f,     y1 = box.getY() + s * 0.1f;

    juce::Path arrow;
    arrow.addArrow ({ x0, y0, x1, y1 }, s * 0.08f, s * 0.3f, s * 0.25f);
    p.addPath (arrow);
    p.setUsingNonZeroWinding (false);

    return p;
}

void ModulationSourceBaseComponent::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    const bool active = isMouseOverOrDragging (true);

    g.setColour (juce::Colours::grey.withAlpha (active ? 0.3f : 0.15f));
    g.fillRoundedRectangle (area, 3.0f);

    g.setColour (findColour (iconColourId).withMultipliedAlpha (0.3f));
    g.drawRoundedRectangle (area, 3.0f, 1.0f);

    auto iconArea = area.reduced (3.0f);
    const auto iconSize = juce::jmin (iconArea.getWidth(), iconArea.getHeight());

    g.setColour (findColour (iconColourId).withMultipliedAlpha (active ? 1.0f : 0.8f));
    g.fillPath (createDragIcon (iconArea.removeFromLeft (iconSize)));

    const bool unscaled = showsUnscaledIcon();

    if (unscaled)
        g.fillPath (createUnscaledIcon (unscaledIconArea));

    if (unscaled)
        iconArea.removeFromRight (unscaledIconArea.getWidth());

    if (iconArea.getWidth() > 20.0f)
    {
        g.setFont (kobu::StaticTypefaces::getDefaultFont (juce::jmin (14.0f, iconArea.getHeight())));
        g.drawText (getText(), iconArea.reduced (4.0f, 0.0f), juce::Justification::centredLeft, true);
    }
}

} // namespace vantra
