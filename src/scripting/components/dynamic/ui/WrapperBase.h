#pragma once

#include "identifiers/SharedIdentifiers.h"
#include "scripting/components/dynamic/ui/Base.h"

#include <type_traits>

namespace kobu::dyncomp
{

/** A widget whose real component is one inner component of type T, named after the node's
    "id", filling the widget and styled in its place. A concrete widget registers the node
    properties it handles (listenToProperties()) and applies them in onPropertyChange().
*/
template <typename T>
class WrapperBase : public Base
{
public:
    WrapperBase (Data::Ptr d, const juce::ValueTree& node)
        : Base (std::move (d), node),
          component (node[ComponentIds::id].toString())
    {
        if constexpr (std::is_base_of_v<juce::SettableTooltipClient, T>)
            component.setTooltip (node[ComponentIds::tooltip].toString());

        addAndMakeVisible (component);
    }

    ~WrapperBase() override
    {
        propertyListener.cancel();
    }

    virtual void onPropertyChange (const juce::Identifier& id, const juce::var& newValue) = 0;

    void resized() override                 { component.setBounds (getLocalBounds()); }
    bool isWrapper() const override         { return true; }

    T& getInnerComponent() noexcept         { return component; }

protected:
    void listenToProperties (const juce::Array<juce::Identifier>& ids)
    {
        propertyListener.setCallback (dataTree, ids, valuetree::AsyncMode::Asynchronously,
                                      [this] (const juce::Identifier& id, const juce::var& v) { onPropertyChange (id, v); });
    }

    T component;
    valuetree::PropertyListener propertyListener;

    JUCE_DECLARE_NON_COPYABLE (WrapperBase)
};

} // namespace kobu::dyncomp
