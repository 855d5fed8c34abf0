#include "scripting/components/dynamic/ui/ComboBox.h"

namespace kobu::dyncomp
{

namespace C = ComponentIds;

ComboBox::ComboBox (Data::Ptr d, const juce::ValueTree& node)
    : WrapperBase (std::move (d), node)
{
    component.setUseCustomPopup ((bool) node[C::useCustomPopup]);
    component.onChange = [this] { commitValue (component.getSelectedId()); };

    listenToProperties ({ C::items });
    initStyledComponent();
}

void ComboBox::updateValue (const juce::var& newValue)
{
    component.setSelectedId ((int) newValue, juce::dontSendNotification);
}

void ComboBox::onPropertyChange (const juce::Identifier& id, const juce::var& newValue)
{
    if (id != C::items)
        return;

    const auto selected = component.getSelectedId();
    component.clear (juce::dontSendNotification);
    component.addItemList (juce::StringArray::fromLines (newValue.toString()), 1);
    component.setSelectedId (selected, juce::dontSendNotification);

    if (selected == 0)
        updateValue (getCurrentValue());
}

} // namespace kobu::dyncomp
