/*
 * Sorts the current sequence's controller events into one table per controller number and shows
 * chosen tables as editable lanes on top of a note viewer. A click opens a menu of the tables, and
 * choosing one opens or closes its lane. Lanes and tables are matched by the address of the edited
 * table, not by index, because lanes are stacked in the order they were opened. A table therefore
 * has to outlive the editor that points to it.
 */
#include "ui/midi/SimpleCCViewer.h"

#include "complexdata/ui/TableEditor.h"
#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"

namespace kobu
{

SimpleCCViewer::SimpleCCViewer (MidiPlayer* p)
    : MidiPlayerBaseType (p),
      noteViewer (p)
{
    addAndMakeVisible (noteViewer);
    rebuildControllerTables();
}

SimpleCCViewer::~SimpleCCViewer()
{
    // The editors point into the tables, so they go first.
    while (! laneEditors.empty())
        laneEditors.pop_back();

    while (! controllerTables.isEmpty())
        controllerTables.removeLast();

    masterReference.clear();
}

TableEditor* SimpleCCViewer::getLaneEditor (int index) const
{
    return juce::isPositiveAndBelow (index, (int) laneEditors.size()) ? laneEditors[(size_t) index].get() : nullptr;
}

void SimpleCCViewer::rebuildControllerTables()
{
    auto* p = getPlayer();
    auto seq = p != nullptr ? p->getCurrentSequence() : nullptr;

    if (seq == nullptr)
        return;

    const auto events = seq->getEventList (KobuMidiSequence::Ticks, 44100.0, 120.0);
    const auto numQuarters = seq->getLengthInQuarters();

    // Tables are emptied and kept rather than removed, so open lanes go on editing the same
    // objects. A controller that no longer occurs keeps its table, without events.
    for (auto* t : controllerTables)
    {
        t->table.reset();
        t->table.setTablePoint (1, 1.0f, 0.0f, 0.5f);
    }

    for (const auto& e : events)
    {
        if (! e.isController())
            continue;

        CCTable* table = nullptr;

        for (auto* t : controllerTables)
            if (t->controllerNumber == e.getControllerNumber())
                table = t;

        if (table == nullptr)
        {
            table = controllerTables.add (new CCTable());
            table->controllerNumber = e.getControllerNumber();
            table->table.setTablePoint (1, 1.0f, 0.0f, 0.5f);
        }

        // Guards the division below. In a sequence without length the tables are still created, so
        // their controllers appear in the menu.
        if (numQuarters > 0.0)
        {
            // Position as a fraction of the sequence: an event 4 quarters into a sequence of 16
            // lands at x 0.25. The cast to double comes first, which avoids an integer division.
            const auto x = (double) (e.getTimestamp() & 0x0FFFFFFF) / KobuMidiSequence::ticksPerQuarter / numQuarters;
            // Scales the value to 0 to 1: 127 becomes 1.0 and 64 about 0.504.
            table->table.addTablePoint ((float) x, (float) e.getControllerValue() / 127.0f);
        }
    }

    repaint();
}

int SimpleCCViewer::getLaneOfTable (const CCTable& t) const
{
    for (size_t i = 0; i < laneEditors.size(); ++i)
        if (laneEditors[i]->getEditedTable() == &t.table)
            return (int) i;

    return -1;
}

// Gives -1 for an index without a lane as well as for a lane whose table is not in the list.
int SimpleCCViewer::getControllerOfLane (int laneIndex) const
{
    if (auto* editor = getLaneEditor (laneIndex))
        for (auto* t : controllerTables)
            if (editor->getEditedTable() == &t->table)
                return t->controllerNumber;

    return -1;
}

void SimpleCCViewer::toggleLane (int tableIndex)
{
    // The index counts tables, not lanes. It stays valid while the menu is open, because a rebuild
    // only appends tables.
    auto* t = controllerTables[tableIndex].get();

    if (t == nullptr)
        return;

    if (const auto lane = getLaneOfTable (*t); lane != -1)
    {
        laneEditors.erase (laneEditors.begin() + lane);
    }
    else
    {
        auto* p = getPlayer();
        auto* mc = p != nullptr ? p->getMainController() : nullptr;
        auto editor = std::make_unique<TableEditor> (mc != nullptr ? mc->getControlUndoManager() : nullptr, &t->table);
        addAndMakeVisible (*editor);
        laneEditors.push_back (std::move (editor));
    }

    // Opening or closing a lane changes the height of all the others; resized also repaints the
    // labels.
    resized();
}

void SimpleCCViewer::mouseDown (const juce::MouseEvent&)
{
    // Without a player there are no controllers to choose from.
    if (getPlayer() == nullptr)
        return;

    juce::PopupMenu m;
    m.addSectionHeader ("Add MIDI CC lane");
    m.addSeparator();

    for (int i = 0; i < controllerTables.size(); ++i)
    {
        auto* t = controllerTables[i].get();
        // Ids start at 1 because a dismissed menu returns 0; the callback subtracts the 1 again.
        // The tick shows that the controller's lane is open.
        m.addItem (i + 1, "CC #" + juce::String (t->controllerNumber), true, getLaneOfTable (*t) != -1);
    }

    // Menus run asynchronously inside a host; the viewer may be gone when one is chosen.
    juce::WeakReference<SimpleCCViewer> safeThis (this);

    m.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safeThis] (int result)
    {
        if (auto* v = safeThis.get(); v != nullptr && result > 0)
            v->toggleLane (result - 1);
    });
}

void SimpleCCViewer::resized()
{
    const int w0 = juce::jmin (getWidth(), 30);
    // The note viewer keeps the full height even with lanes open; they are added later and so lie
    // in front of it.
    noteViewer.setBounds (w0, 0, getWidth() - w0, getHeight());

    if (! laneEditors.empty())
    {
        // Integer division can leave a few pixels free at the bottom: a height of 100 with 3 lanes
        // gives 33 each and 1 left over.
        const int rowHeight = getHeight() / (int) laneEditors.size();
        int y = 0, remaining = getHeight();

        for (auto& editor : laneEditors)
        {
            const int h = juce::jmin (remaining, rowHeight);
            editor->setBounds (w0, y, getWidth() - w0, h);
            y += h;
            remaining -= h;
        }
    }

    repaint();
}

void SimpleCCViewer::paint (juce::Graphics& g)
{
    // Must match the strip width in resized, since the labels are drawn in the space left free
    // there.
    const int w0 = juce::jmin (getWidth(), 30);
    g.setColour (juce::Colour (0x66000000));

    if (laneEditors.empty())
    {
        g.fillRect (2, 2, juce::jmax (w0 - 4, 0), juce::jmax (getHeight() - 4, 0));
        return;
    }

    int y = 0, remaining = getHeight();
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));

    for (size_t i = 0; i < laneEditors.size(); ++i)
    {
        // Reads the height the editor was really given, so each label lines up with its lane.
        const int h = juce::jmin (remaining, laneEditors[i]->getHeight());
        // The frame is inset by one pixel on each side, and the limits keep a tiny component from
        // producing a negative size.
        const juce::Rectangle<int> area (1, y + 1, juce::jmax (w0 - 2, 0), juce::jmax (h - 2, 0));
        g.drawRect (area, 1);
        g.drawText ("#" + juce::String (getControllerOfLane ((int) i)), area, juce::Justification::centred, true);
        y += h;
        remaining -= h;
    }
}

} // namespace kobu
