#include "nodegraph/ui/dynamic_list_editor.h"

#include "nodegraph/NodeBase.h"

namespace vantra::parameter::ui
{

dynamic_list_editor::DragComponent::DragComponent (dynamic_list* l, int outputIndex)
    : ModulationSourceBaseComponent (nullptr),
      list (l),
      index (outputIndex)
{
}

dynamic_list_editor::DragComponent::~DragComponent() = default;

juce::String dynamic_list_editor::DragComponent::getText() const
{
    return textFunction ? textFunction (index) : juce::String (index + 1);
}

juce::var dynamic_list_editor::DragComponent::getDragDescription() const
{
    auto* source = getSourceNode();

    if (source == nullptr)
        return {};

    auto* d = new juce::DynamicObject();
    d->setProperty ("ID", source->getId());
    d->setProperty ("ParameterId", juce::String (index));
    d->setProperty ("SwitchTarget", true);
    return juce::var (d);
}

} // namespace vantra::parameter::ui
