#pragma once

#include "modules/modulators/ui/mpe/ModulationMatrixBasePanel.h"

namespace kobu
{

/** The tile "ModulationMatrix": the matrix as a table of connections (MatrixContent) or, with
    "MatrixStyle" "SliderMatrix", as a grid of sliders (SliderMatrix), optionally limited to the
    target "TargetFilter". "SliderStyle" sets the style of the intensity sliders: "Knob" a
    rotary knob dragged either way, "Horizontal" and "Vertical" a bar filled along that axis.

    The JSON keys are "MatrixStyle", "SliderStyle" and "TargetFilter"; the listed property ids
    of the two styles ("MatrixType", "SliderType") are not read.
*/
class ModulationMatrixPanel : public ModulationMatrixBasePanel
{
public:
    enum SpecialPanelIds
    {
        SliderType = PanelWithProcessorConnection::numPanelPropertyIds,
        MatrixType,
        TargetFilter,
        numSpecialPanelIds
    };

    ModulationMatrixPanel (MainController* mc, FloatingTile* parentTile);
    ~ModulationMatrixPanel() override;

    static juce::Identifier getPanelId()                    { return "ModulationMatrix"; }
    juce::Identifier getTypeId() const override             { return getPanelId(); }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var& object) override;
    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override        { return numSpecialPanelIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    juce::Component* createMatrixComponent (const juce::String& targetId) override;

    /** The slider-style names and their JUCE styles: "Knob" 7 (RotaryHorizontalVerticalDrag),
        "Horizontal" 2 (LinearBar), "Vertical" 3 (LinearBarVertical); -1 and an empty name for
        anything else.
    */
    static int getSliderStyleForName (const juce::String& name);
    static juce::String getNameForSliderStyle (int style);

    juce::Identifier matrixType;
    juce::String targetFilter;

    JUCE_DECLARE_NON_COPYABLE (ModulationMatrixPanel)
};

} // namespace kobu
