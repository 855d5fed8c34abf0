#include "scripting/components/dynamic/ui/Button.h"

#include "scripting/components/dynamic/ui/Root.h"

namespace kobu::dyncomp
{

namespace C = ComponentIds;

namespace
{
    void forEachDynamicButton (juce::Component* c, const std::function<void (Button&)>& f)
    {
        if (auto* b = dynamic_cast<Button*> (c))
            f (*b);

        for (auto* child : c->getChildren())
            forEachDynamicButton (child, f);
    }
} // namespace

Button::Button (Data::Ptr d, const juce::ValueTree& node)
    : WrapperBase (std::move (d), node)
{
    component.isMomentary = (bool) node[C::isMomentary];
    component.setClickingTogglesState (! (bool) node[C::isMomentary]);
    component.setTriggeredOnMouseDown ((bool) node[C::setValueOnClick]);
    component.onClick = [this] { onButtonClick(); };

    listenToProperties ({ C::text, C::radioGroupId });
    initStyledComponent();
}

void Button::updateValue (const juce::var& newValue)
{
    component.setToggleState ((bool) newValue, juce::dontSendNotification);
}

void Button::onPropertyChange (const juce::Identifier& id, const juce::var& newValue)
{
    if (id == C::text && component.getButtonText() != newValue.toString())
        component.setButtonText (newValue.toString());

    if (id == C::radioGroupId)
        component.setRadioGroupId ((int) newValue, juce::dontSendNotification);
}

void Button::onButtonClick()
{
    commitValue (component.getToggleState());

    const auto group = component.getRadioGroupId();

    if (group == 0)
        return;

    auto* root = findParentComponentOfClass<Root>();

    if (root == nullptr)
        return;

    forEachDynamicButton (root, [this, group] (Button& other)
    {
        if (&other == this || other.component.getRadioGroupId() != group)
            return;

        const juce::Identifier otherId (other.getNode()[C::id].toString());

        if (otherId.isValid())
            valueTree.setProperty (otherId, false, (bool) other.getNode()[C::useUndoManager] ? data->undoManager : nullptr);
    });
}

} // namespace kobu::dyncomp
