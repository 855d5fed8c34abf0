#pragma once

#include "scripting/components/dynamic/ui/WrapperBase.h"
#include "ui/widgets/SubmenuComboBox.h"

namespace kobu::dyncomp
{

/** A combo box ("ComboBox") of the lines of "items"; its value is the selected item id (1 for
    the first line, 0 for none).
*/
class ComboBox : public WrapperBase<SubmenuComboBox>
{
public:
    ComboBox (Data::Ptr data, const juce::ValueTree& node);

    void updateValue (const juce::var& newValue) override;
    void onPropertyChange (const juce::Identifier& id, const juce::var& newValue) override;

    JUCE_DECLARE_NON_COPYABLE (ComboBox)
};

} // namespace kobu::dyncomp
