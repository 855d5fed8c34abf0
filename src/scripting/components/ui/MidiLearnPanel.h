#pragma once

#include "core/presets/MidiControllerAutomationHandler.h"
#include "ui/panels/TableFloatingTileBase.h"
#include "update/SafeChangeBroadcaster.h"

namespace kobu
{

/** The panel "MidiLearnPanel": the MIDI controller mappings of the main controller that apply
    to every channel, one row per mapping, ordered by controller number and, for one
    controller, in the order the mappings were stored. A row shows the controller number and
    the parameter (an interface control's plug-in parameter name when it has one), inverts the
    mapping, narrows the mapped range, and the delete key removes every mapping of its
    parameter.

    Each operation reads a copy of its row's mapping through the handler; the panel follows
    the handler's change messages. Message thread only.
*/
class MidiLearnPanel : public TableFloatingTileBase,
                       public SafeChangeListener
{
public:
    explicit MidiLearnPanel (FloatingTile* parentTile);
    ~MidiLearnPanel() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override                     { return getPanelId(); }

    void removeRow (int row) override;
    bool setRange (int row, juce::NormalisableRange<double> range) override;
    juce::NormalisableRange<double> getRange (int row) const override;
    bool rowExists (int row) const override;
    bool isInverted (int row) const override;
    juce::NormalisableRange<double> getFullRange (int row) const override;
    ValueToTextConverter getValueToTextConverter (int row) const override;
    void setInverted (int row, bool inverted) override;
    juce::String getIndexName() const override                      { return "CC #"; }
    juce::String getCellText (int row, int columnId) const override;

    int getNumRows() override;

    void changeListenerCallback (SafeChangeBroadcaster*) override;

private:
    MidiControllerAutomationHandler::AutomationData getMapping (int row) const;

    MidiControllerAutomationHandler* handler = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MidiLearnPanel)
};

} // namespace kobu
