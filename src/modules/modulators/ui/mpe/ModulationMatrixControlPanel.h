#pragma once

#include "modules/modulators/ui/mpe/ModulationMatrixBasePanel.h"

namespace kobu
{

/** The tile "ModulationMatrixController": the matrix controller (add, remove and clear buttons
    and a drag handle per global modulator) for the connected container.

    In a tile marked as a script interface's (FloatingTile::hasInterfaceMark()) the controller takes
    the interface's style sheets; elsewhere the tile brings its own CSS root with the sheet of
    getDefaultStyleSheet(). With a global modulator container the controller gets its matrix
    data, the target id and the control undo manager, and its buttons are enabled.
*/
class ModulationMatrixControlPanel : public ModulationMatrixBasePanel
{
public:
    ModulationMatrixControlPanel (MainController* mc, FloatingTile* parentTile);
    ~ModulationMatrixControlPanel() override;

    static juce::Identifier getPanelId()                    { return "ModulationMatrixController"; }
    juce::Identifier getTypeId() const override             { return getPanelId(); }

    juce::Component* createMatrixComponent (const juce::String& targetId) override;

    /** The style sheet of the tile outside a script interface. */
    static juce::String getDefaultStyleSheet();

    JUCE_DECLARE_NON_COPYABLE (ModulationMatrixControlPanel)
};

} // namespace kobu
