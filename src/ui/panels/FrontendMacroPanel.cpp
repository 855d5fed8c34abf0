/*
 * Lists the macro connections of the main controller's macro chain as table rows and passes the
 * table's edits on to them. getNumRows() takes a fresh snapshot of weak references into
 * connectionList, and the row methods look their entry up there through getEntry() while they hold
 * the read lock. The chain reports changes to macroConnectionChanged(), which has the table update
 * its content, so row numbers hold only until the next rebuild. The chain itself is held weakly
 * too and checked before each use.
 */
#include "ui/panels/FrontendMacroPanel.h"

#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"

namespace kobu
{

FrontendMacroPanel::FrontendMacroPanel (FloatingTile* parentTile)
    : TableFloatingTileBase (parentTile)
{
    connectionLock.setEnabled (true);

    if (auto* mc = getMainController())
        macroChain = mc->getMacroManager();

    if (auto* chain = macroChain.get())
        chain->addMacroConnectionListener (this);

    setName ("Macro Edit Table");
    initialiseTable();
}

FrontendMacroPanel::~FrontendMacroPanel()
{
    // The chain may be gone before the panel; the weak reference is then null and there is nothing
    // to unregister from. Otherwise the panel leaves the chain first, so that no change is
    // reported while the list is cleared.
    if (auto* chain = macroChain.get())
        chain->removeMacroConnectionListener (this);

    {
        ReadWriteSpinLock::ScopedWriteLock sl (connectionLock);
        connectionList.clear();
    }
}

juce::Identifier FrontendMacroPanel::getPanelId()
{
    static const juce::Identifier id ("FrontendMacroPanel");
    return id;
}

bool FrontendMacroPanel::areMacrosEnabled() const
{
    auto* mc = getMainController();
    return mc != nullptr && mc->areFrontendMacrosEnabled();
}

// Null covers two cases: an index outside the list, negative ones included, and a connection that
// was deleted since the last rebuild, whose weak reference has become null.
MacroControlBroadcaster::MacroControlledParameterData* FrontendMacroPanel::getEntry (int row) const
{
    if (! juce::isPositiveAndBelow (row, connectionList.size()))
        return nullptr;

    return connectionList.getReference (row).get();
}

MacroControlBroadcaster::MacroControlData* FrontendMacroPanel::findSlotFor (const MacroControlBroadcaster::MacroControlledParameterData& entry) const
{
    auto* chain = macroChain.get();

    if (chain == nullptr)
        return nullptr;

    for (int i = 0; i < juce::jmin (chain->getNumMacroControls(), MacroControlBroadcaster::numMacroControls); ++i)
    {
        auto* slot = chain->getMacroControlData (i);
        bool found = false;

        // The callback cannot end the iteration, so found keeps an earlier hit while the remaining
        // parameters of the slot are visited.
        if (slot != nullptr)
            slot->forEachParameter ([&] (const MacroControlBroadcaster::MacroControlledParameterData& d)
            {
                // The connection itself, not the first one of the same parameter: one
                // parameter may be driven by several macros.
                found = found || &d == &entry;
            });

        if (found)
            return slot;
    }

    return nullptr;
}

// The new list is collected without the lock and swapped in under the write lock, which keeps the
// locked time short. The old entries end up in newList and are released after the lock. With
// macros off or no chain, the swap empties the list and the result is 0.
int FrontendMacroPanel::getNumRows()
{
    juce::Array<Entry> newList;

    if (areMacrosEnabled())
    {
        if (auto* chain = macroChain.get())
        {
            for (int i = 0; i < juce::jmin (chain->getNumMacroControls(), MacroControlBroadcaster::numMacroControls); ++i)
                if (auto* slot = chain->getMacroControlData (i))
                    slot->forEachParameter ([&newList] (const MacroControlBroadcaster::MacroControlledParameterData& d)
                    {
                        // The iteration hands out const references, but a weak reference needs a
                        // non-const pointer; the connection is not modified here.
                        newList.add (Entry (const_cast<MacroControlBroadcaster::MacroControlledParameterData*> (&d)));
                    });
        }
    }

    {
        ReadWriteSpinLock::ScopedWriteLock sl (connectionLock);
        connectionList.swapWith (newList);
        numRows = connectionList.size();
    }

    return numRows;
}

void FrontendMacroPanel::removeRow (int row)
{
    ReadWriteSpinLock::ScopedReadLock sl (connectionLock);

    // The notification is asynchronous because a rebuild started from inside this call would ask
    // for the write lock in getNumRows() while the read lock is still held.
    if (auto* entry = getEntry (row))
        if (auto* slot = findSlotFor (*entry))
            slot->removeParameter (entry->getParameterName(), entry->getProcessor(), juce::sendNotificationAsync);
}

// Only start and end are taken over; the connection keeps its own interval and skew. With a macro
// range of 0 to 100, interval 1 and skew 0.5, passing 20 to 60 gives 20 to 60, still with interval
// 1 and skew 0.5. Returns false when the row has no connection.
bool FrontendMacroPanel::setRange (int row, juce::NormalisableRange<double> range)
{
    ReadWriteSpinLock::ScopedReadLock sl (connectionLock);

    if (auto* entry = getEntry (row))
    {
        auto r = entry->getMacroRange();
        r.start = range.start;
        r.end = range.end;
        entry->setMacroRange (r);
        return true;
    }

    return false;
}

juce::NormalisableRange<double> FrontendMacroPanel::getRange (int row) const
{
    ReadWriteSpinLock::ScopedReadLock sl (connectionLock);

    if (auto* entry = getEntry (row))
        return entry->getMacroRange();

    return { 0.0, 1.0 };
}

// Checks the index alone: a row whose connection has been deleted still counts until the next
// rebuild, although getEntry() returns null for it.
bool FrontendMacroPanel::rowExists (int row) const
{
    ReadWriteSpinLock::ScopedReadLock sl (connectionLock);
    return juce::isPositiveAndBelow (row, connectionList.size());
}

bool FrontendMacroPanel::isInverted (int row) const
{
    ReadWriteSpinLock::ScopedReadLock sl (connectionLock);

    if (auto* entry = getEntry (row))
        return entry->isInverted();

    return false;
}

juce::NormalisableRange<double> FrontendMacroPanel::getFullRange (int row) const
{
    ReadWriteSpinLock::ScopedReadLock sl (connectionLock);

    if (auto* entry = getEntry (row))
        return entry->getFullRange();

    return { 0.0, 1.0 };
}

ValueToTextConverter FrontendMacroPanel::getValueToTextConverter (int row) const
{
    ReadWriteSpinLock::ScopedReadLock sl (connectionLock);

    if (auto* entry = getEntry (row))
        return entry->getConverter();

    return {};
}

void FrontendMacroPanel::setInverted (int row, bool inverted)
{
    ReadWriteSpinLock::ScopedReadLock sl (connectionLock);

    if (auto* entry = getEntry (row))
        entry->setInverted (inverted);
}

juce::String FrontendMacroPanel::getCellText (int row, int columnId) const
{
    ReadWriteSpinLock::ScopedReadLock sl (connectionLock);

    auto* entry = getEntry (row);

    if (entry == nullptr)
        return {};

    if (columnId == IndexColumn)
    {
        if (auto* slot = findSlotFor (*entry))
            return slot->getMacroName();

        return {};
    }

    if (columnId == ParameterColumn)
        return entry->getParameterName();

    return {};
}

void FrontendMacroPanel::paint (juce::Graphics& g)
{
    TableFloatingTileBase::paint (g);

    if (! areMacrosEnabled())
    {
        g.setColour (juce::Colour (0xFF682222));
        g.setFont (StaticTypefaces::getDefaultFont (14.0f));
        g.drawText ("Macros are not enabled on the Front Interface", getContentArea(), juce::Justification::centred, true);
    }
}

// The arguments are ignored, since the list is rebuilt as a whole; the repaint also covers changes
// that leave the number of rows the same.
void FrontendMacroPanel::macroConnectionChanged (int, Processor*, int, bool)
{
    table.updateContent();
    repaint();
}

} // namespace kobu
