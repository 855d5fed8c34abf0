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

    // The items are there from the start: a value that arrives first finds them.
    onPropertyChange (C::items, node[C::items]);
    initStyledComponent();
}

void ComboBox::updateValue (const juce::var& newValue)
{
    component.setSelectedId ((int) newValue, juce::dontSendNotification);
}

juce::StringArray ComboBox::getItemLines (const juce::var& items)
{
    auto lines = juce::StringArray::fromLines (items.toString());

    // A blank line (nothing but spaces, tabs and line-break characters) is no item: ids count
    // the lines that name one. Other white space (an em space, a no-break space) names an item,
    // whatever the locale counts as white space.
    lines.strings.removeIf ([] (const juce::String& line) { return line.containsOnly (" \t\n\v\f\r"); });

    return lines;
}

void ComboBox::onPropertyChange (const juce::Identifier& id, const juce::var& newValue)
{
    if (id != C::items)
        return;

    const auto selected = component.getSelectedId();
    component.clear (juce::dontSendNotification);
    component.addItemList (getItemLines (newValue), 1);
    component.setSelectedId (selected, juce::dontSendNotification);

    // A value that named an item the box did not have yet shows once the item is there.
    if (selected == 0)
        updateValue (getCurrentValue());

    // "A::B" lines become sub-menus (with the custom pop-up).
    component.rebuildPopupMenu();
}

} // namespace kobu::dyncomp
