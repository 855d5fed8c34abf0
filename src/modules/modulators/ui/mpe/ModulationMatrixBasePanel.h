#pragma once

#include "ui/tiles/PanelWithProcessorConnection.h"

namespace kobu
{

/** The base of the two modulation-matrix tiles ("ModulationMatrix" and
    "ModulationMatrixController"): a panel bound to a global modulator container whose content
    is built by the tile when a container is connected.

    The selector offers the global modulator containers of the module tree. A connected
    container gives the content the target id "" (the whole matrix); any other connected
    module gives its own id.
*/
class ModulationMatrixBasePanel : public PanelWithProcessorConnection
{
public:
    ModulationMatrixBasePanel (MainController* mc, FloatingTile* parentTile);
    ~ModulationMatrixBasePanel() override;

    juce::Identifier getProcessorTypeId() const override    { return "MatrixProcessors"; }

    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;

    /** The content for the target id; filled by each tile. */
    virtual juce::Component* createMatrixComponent (const juce::String& targetId) = 0;

    /** Installs the creators of both tiles in the tile registry. Safe to call more than once. */
    static void installCreators();

    JUCE_DECLARE_NON_COPYABLE (ModulationMatrixBasePanel)
};

} // namespace kobu
