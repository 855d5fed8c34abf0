#pragma once

#include "scripting/components/dynamic/ui/WrapperBase.h"
#include "ui/widgets/SubmenuComboBox.h"

namespace kobu::dyncomp
{

/** A combo box ("ComboBox") of the lines of "items"; its value is the selected item id (1 for
    the first line that is not blank, 0 for none). With "useCustomPopup" (read when the box is
    made) a line "A::B::x" puts x into the sub-menu B of the sub-menu A (SubmenuComboBox).
*/
class ComboBox : public WrapperBase<SubmenuComboBox>
{
public:
    ComboBox (Data::Ptr data, const juce::ValueTree& node);

    void updateValue (const juce::var& newValue) override;
    void onPropertyChange (const juce::Identifier& id, const juce::var& newValue) override;

    /** The lines of an "items" text that name an item: blank lines (only spaces, tabs and line
        breaks) are dropped.
    */
    static juce::StringArray getItemLines (const juce::var& items);

    JUCE_DECLARE_NON_COPYABLE (ComboBox)
};

} // namespace kobu::dyncomp
