#pragma once

#include "scripting/components/dynamic/ui/WrapperBase.h"
#include "ui/widgets/MomentaryToggleButton.h"

namespace kobu::dyncomp
{

/** A toggle button ("Button"): its value is the toggle state. "isMomentary" makes it on only
    while pressed, "setValueOnClick" fires it on mouse-down, and buttons with the same
    "radioGroupId" under one root exclude each other: a click writes false for all the others.
*/
class Button : public WrapperBase<MomentaryToggleButton>
{
public:
    Button (Data::Ptr data, const juce::ValueTree& node);

    void updateValue (const juce::var& newValue) override;
    void onPropertyChange (const juce::Identifier& id, const juce::var& newValue) override;

private:
    void onButtonClick();

    JUCE_DECLARE_NON_COPYABLE (Button)
};

} // namespace kobu::dyncomp
