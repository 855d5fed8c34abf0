#pragma once

#include "core/presets/MacroControlBroadcaster.h"
#include "update/ReadWriteSpinLock.h"
#include "ui/panels/TableFloatingTileBase.h"

namespace kobu
{

/** The panel "FrontendMacroPanel": the connections of the eight macro controls of the main
    synth chain, one row per connected parameter, ordered by macro slot and, within a slot, by
    the order of connection. The rows show the macro's name and the parameter's, invert the
    connection, narrow the swept range and go with the delete key.

    The panel lists connections only while the interface has switched the front-end macros
    on; otherwise it stays empty and says "Macros are not enabled on the Front Interface".

    A row keeps a weak reference to its connection: one removed elsewhere reads as a missing
    row (empty texts, 0 to 1 ranges) until the broadcaster's notification refreshes the table.
    Message thread only.
*/
class FrontendMacroPanel : public TableFloatingTileBase,
                           public MacroControlBroadcaster::MacroConnectionListener
{
public:
    explicit FrontendMacroPanel (FloatingTile* parentTile);
    ~FrontendMacroPanel() override;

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
    juce::String getIndexName() const override                      { return "Source"; }
    juce::String getCellText (int row, int columnId) const override;

    /** Rebuilds the list of connections (none while the front-end macros are off). */
    int getNumRows() override;

    void paint (juce::Graphics& g) override;

    void macroConnectionChanged (int macroIndex, Processor* p, int parameterIndex, bool wasAdded) override;

    bool areMacrosEnabled() const;

private:
    using Entry = juce::WeakReference<MacroControlBroadcaster::MacroControlledParameterData>;

    /** The row's connection, or null when the row is missing; call with the read lock held. */
    MacroControlBroadcaster::MacroControlledParameterData* getEntry (int row) const;

    /** The macro slot that holds this very connection, null when none does. */
    MacroControlBroadcaster::MacroControlData* findSlotFor (const MacroControlBroadcaster::MacroControlledParameterData& entry) const;

    juce::WeakReference<MacroControlBroadcaster> macroChain;
    mutable ReadWriteSpinLock connectionLock;
    juce::Array<Entry> connectionList;

    JUCE_DECLARE_NON_COPYABLE (FrontendMacroPanel)
};

} // namespace kobu
