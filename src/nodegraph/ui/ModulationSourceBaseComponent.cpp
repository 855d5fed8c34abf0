#include "nodegraph/ui/ModulationSourceBaseComponent.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/ui/NodeComponent.h"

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

void ModulationSourceBaseComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    if (container == nullptr || container->isDragAndDropActive())
        return;

    const auto description = getDragDescription();

    if (! description.isVoid())
        container->startDragging (description, this);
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

    if (iconArea.getWidth() > 20.0f)
    {
        g.setFont (kobu::StaticTypefaces::getDefaultFont (juce::jmin (14.0f, iconArea.getHeight())));
        g.drawText (getText(), iconArea.reduced (4.0f, 0.0f), juce::Justification::centredLeft, true);
    }
}

} // namespace vantra
