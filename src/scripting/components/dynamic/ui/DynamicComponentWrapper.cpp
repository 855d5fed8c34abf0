#include "scripting/components/dynamic/ui/DynamicComponentWrapper.h"

#include "scripting/components/dynamic/ui/Factory.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu::ScriptCreatedComponentWrappers
{

using ScriptDynamicContainer = ScriptingApi::Content::ScriptDynamicContainer;

DynamicComponentWrapper::WrapperComponent::~WrapperComponent()
{
    masterReference.clear();
    root = nullptr;
}

void DynamicComponentWrapper::WrapperComponent::resized()
{
    if (root != nullptr)
        root->setBounds (getLocalBounds());
}

void DynamicComponentWrapper::WrapperComponent::onDataChange (WrapperComponent& w, dyncomp::Data::Ptr newData)
{
    if (newData != nullptr)
    {
        auto newRoot = std::make_unique<dyncomp::Root> (newData, newData->dataTree, new dyncomp::Factory());
        simple_css::setCustomTypeProperty (newRoot.get(), simple_css::Selector (simple_css::ElementType::Body));
        simple_css::setInlineStyle (newRoot.get(), "background-color:transparent;");
        w.root = std::move (newRoot);
        w.addAndMakeVisible (*w.root);
    }
    else
    {
        w.root = nullptr;
    }

    w.resized();
}

DynamicComponentWrapper::DynamicComponentWrapper (Holder& holder, int index)
    : ScriptCreatedComponentWrapper (holder, index)
{
    auto component = std::make_unique<WrapperComponent>();
    auto* wc = component.get();

    if (auto* dc = dynamic_cast<ScriptDynamicContainer*> (getScriptComponent()))
    {
        dc->dataBroadcaster.pruneInvalidListeners();
        dc->dataBroadcaster.addListener (*wc, [] (WrapperComponent& w, dyncomp::Data::Ptr d) { WrapperComponent::onDataChange (w, d); }, false);
        WrapperComponent::onDataChange (*wc, std::get<0> (dc->dataBroadcaster.getLastValue()));
    }

    widget = std::move (component);
    applyAllProperties();
}

DynamicComponentWrapper::~DynamicComponentWrapper() = default;

DynamicComponentWrapper::WrapperComponent* DynamicComponentWrapper::getWrapperComponent() const
{
    return dynamic_cast<WrapperComponent*> (getComponent());
}

} // namespace kobu::ScriptCreatedComponentWrappers
