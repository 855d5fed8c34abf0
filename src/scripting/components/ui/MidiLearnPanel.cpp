/*
 * Lists the MIDI controller mappings of the main controller's automation handler in a table and
 * passes the edits made in a row back to that handler. The table asks for the row count and then
 * for each cell or control by row number. Nearly every such call goes through getMapping(), which
 * fetches the mapping afresh, so no mapping is cached here. Edits do not touch the table
 * themselves: the handler's change message makes it read its rows again.
 */
#include "scripting/components/ui/MidiLearnPanel.h"

#include "frontend/controller/MainController.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ScriptingApiContent.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu
{

MidiLearnPanel::MidiLearnPanel (FloatingTile* parentTile)
    : TableFloatingTileBase (parentTile)
{
    // Without a main controller the handler stays null. The methods below then report no rows and
    // default values, and edits do nothing.
    if (auto* mc = getMainController())
        handler = &mc->getMidiControllerAutomationHandler();

    if (handler != nullptr)
        handler->addChangeListener (this);

    setName ("MIDI Control List");
    // Comes after the handler is set, so that a row count asked for during the table's setup
    // already sees the mappings.
    initialiseTable();
}

MidiLearnPanel::~MidiLearnPanel()
{
    if (handler != nullptr)
        handler->removeChangeListener (this);
}

juce::Identifier MidiLearnPanel::getPanelId()
{
    static const juce::Identifier id ("MidiLearnPanel");
    return id;
}

MidiControllerAutomationHandler::AutomationData MidiLearnPanel::getMapping (int row) const
{
    // An inactive default mapping stands for "no such row". Callers test its active flag or its
    // processor instead of checking the row number themselves.
    if (handler == nullptr || ! handler->hasActiveMappings() || row < 0)
        return {};

    return handler->getMappingAtIndex (row);
}

int MidiLearnPanel::getNumRows()
{
    int count = 0;

    // Channel -1 is the key of mappings that apply to every channel. One controller can hold
    // several mappings, so sizes are summed: two on controller 1 and one on controller 7 give
    // three rows.
    if (handler != nullptr && handler->hasActiveMappings())
        for (int cc = 0; cc < MidiControllerAutomationHandler::numControllers; ++cc)
            count += (int) handler->getMappingsAt ({ -1, (int16_t) cc }).size();

    numRows = count;
    return numRows;
}

void MidiLearnPanel::removeRow (int row)
{
    if (handler == nullptr)
        return;

    const auto a = getMapping (row);
    handler->removeMappingsForParameter (a.processor.get(), a.processor.get() != nullptr ? a.attribute : -1,
                                         juce::sendNotification);
}

bool MidiLearnPanel::setRange (int row, juce::NormalisableRange<double> range)
{
    if (handler == nullptr || ! handler->hasActiveMappings())
        return false;

    return handler->setNewRangeForParameter (row, range);
}

juce::NormalisableRange<double> MidiLearnPanel::getRange (int row) const
{
    const auto a = getMapping (row);
    // A row without an active mapping reports 0 to 1, so a caller gets a usable, non-empty range.
    return a.active ? a.range : juce::NormalisableRange<double> (0.0, 1.0);
}

bool MidiLearnPanel::rowExists (int row) const
{
    return getMapping (row).active;
}

bool MidiLearnPanel::isInverted (int row) const
{
    const auto a = getMapping (row);
    return a.active && a.inverted;
}

juce::NormalisableRange<double> MidiLearnPanel::getFullRange (int row) const
{
    const auto a = getMapping (row);
    return a.active ? a.fullRange : juce::NormalisableRange<double> (0.0, 1.0);
}

ValueToTextConverter MidiLearnPanel::getValueToTextConverter (int row) const
{
    const auto a = getMapping (row);
    return a.active ? a.converter : ValueToTextConverter();
}

void MidiLearnPanel::setInverted (int row, bool inverted)
{
    // An invalid row is turned away here, before its number reaches the handler as a mapping
    // index.
    if (rowExists (row) && handler != nullptr && handler->hasActiveMappings())
        handler->setParameterInverted (row, inverted);
}

juce::String MidiLearnPanel::getCellText (int row, int columnId) const
{
    const auto a = getMapping (row);
    auto* p = a.processor.get();

    if (p == nullptr)
        return {};

    if (columnId == IndexColumn)
        return juce::String ((int) a.position.controller);

    if (columnId == ParameterColumn)
    {
        if (auto* scripted = dynamic_cast<ProcessorWithScriptingContent*> (p))
        {
            auto* content = scripted->getScriptingContent();

            // For a scripted processor the attribute is used as the index of an interface
            // component. With three components, 0 to 2 are looked up; 3 falls through to the
            // attribute's own id, as does a component with an empty plug-in parameter name.
            if (content != nullptr && a.attribute != -1 && a.attribute < content->getNumComponents())
                if (auto* sc = content->getComponent (a.attribute))
                    if (const auto name = sc->getPropertyValue ("pluginParameterName").toString(); name.isNotEmpty())
                        return name;
        }

        return p->getAttributeId (a.attribute).toString();
    }

    return {};
}

void MidiLearnPanel::changeListenerCallback (SafeChangeBroadcaster*)
{
    // Mappings may have been added or removed, so the row count is read again before the repaint.
    table.updateContent();
    repaint();
}

} // namespace kobu
