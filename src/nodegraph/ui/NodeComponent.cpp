#include "nodegraph/ui/NodeComponent.h"

#include "nodegraph/analyse/ui/SpecNodeComponent.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/ui/LockedContainerExtraComponent.h"
#include "nodegraph/ui/VantraExtraComponentBase.h"

namespace vantra
{

NodeComponent::NodeComponent (NodeBase* n, kobu::PooledUIUpdater* updater, bool withExtraComponent)
    : node (n)
{
    if (withExtraComponent && n != nullptr)
    {
        if (LockedContainerExtraComponent::isLockedContainer (n))
            extraComponent = std::make_unique<LockedContainerExtraComponent> (n, updater);
        else if (auto* wrapper = dynamic_cast<WrapperNode*> (n))
            extraComponent.reset (wrapper->createExtraComponent (updater));
        else
        {
            // Nodes that are not wrappers get the editor listed for their path, made for the node.
            juce::SharedResourcePointer<ExtraComponentCreatorMap> editors;

            if (auto creator = editors->getCreator (n->getValueTree()))
                extraComponent.reset (creator (static_cast<NodeBase*> (n), updater));
        }
    }

    if (extraComponent != nullptr)
    {
        addAndMakeVisible (*extraComponent);

        if (auto* editor = dynamic_cast<VantraExtraComponentBase*> (extraComponent.get()))
            editor->initialise (n);

        setSize (extraComponent->getWidth(), extraComponent->getHeight());
    }

    if (n != nullptr)
    {
        if (withExtraComponent && dynamic_cast<WrapperNode*> (n) != nullptr)
            helps->getFor (*n).initCommentButton (*this);

        colourListener.setCallback (n->getValueTree(), { "NodeColour" }, kobu::valuetree::Synchronously,
                                    [this] (const juce::Identifier&, const juce::var& v) { nodeColourChanged (v); });
    }
}

NodeComponent::~NodeComponent()
{
    colourListener.cancel();
    extraComponent = nullptr;
}

std::unique_ptr<NodeComponent> NodeComponent::createFor (NodeBase* n, kobu::PooledUIUpdater* updater)
{
    if (auto c = analyse::SpecNodeComponent::createFor (n, updater))
        return c;

    return std::make_unique<NodeComponent> (n, updater);
}

NodeComponent* NodeComponent::findEnclosing (juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (auto* nc = dynamic_cast<NodeComponent*> (c))
            return nc;

    return nullptr;
}

juce::uint32 NodeComponent::parseColour (const juce::var& value)
{
    if (value.isVoid() || value.isUndefined())
        return 0;

    if (value.isString())
    {
        const auto text = value.toString().trim();

        if (text.startsWithIgnoreCase ("0x"))
            return (juce::uint32) text.substring (2).getHexValue64();

        return (juce::uint32) text.getLargeIntValue();
    }

    return (juce::uint32) (juce::int64) value;
}

void NodeComponent::nodeColourChanged (const juce::var& value)
{
    colour = parseColour (value);
    setColour (VantraExtraComponentBase::nodeColourId, juce::Colour (colour));
    repaint();
}

void NodeComponent::resized()
{
    if (extraComponent != nullptr)
        extraComponent->setBounds (getLocalBounds());
}

//==============================================================================
juce::ValueTree NodeComponent::getValueTree() const
{
    return node != nullptr ? node->getValueTree() : juce::ValueTree();
}

juce::UndoManager* NodeComponent::getUndoManager() const
{
    return node != nullptr ? node->getUndoManager() : nullptr;
}

PrepareSpecs NodeComponent::getCurrentSpecs() const
{
    return node != nullptr ? node->getCurrentSpecs() : PrepareSpecs();
}

double NodeComponent::getParameterValue (int index) const
{
    return node != nullptr ? node->getParameterValue (index) : 0.0;
}

ParameterRange NodeComponent::getParameterRange (int index) const
{
    return node != nullptr ? node->getParameterRange (index) : ParameterRange();
}

} // namespace vantra
