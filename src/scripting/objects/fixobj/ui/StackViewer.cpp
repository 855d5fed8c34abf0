/*
 * Shows a stack as a table that works from its own copy of the values. The constructor makes one
 * row per slot with parallel type, value and flash lists; each timer tick then finds the current
 * stack, copies the used rows under the debug read lock, updates the flash strengths and requests
 * a repaint. Painting uses only that copy, so it needs neither the lock nor a living stack.
 */
#include "scripting/objects/fixobj/ui/StackViewer.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/core/NumberFormatting.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::fixobj
{

void Stack::installViewerCreator()
{
    // The lambda captures nothing, which is what lets it convert to the plain function pointer
    // ViewerCreator.
    setViewerCreator ([] (Stack& stack, PooledUIUpdater* updater) -> juce::Component*
    {
        return new Viewer (stack, updater);
    });
}

Stack::Viewer::Viewer (Stack& stack, PooledUIUpdater* updater)
    : ComponentForDebugInformation (&stack, dynamic_cast<ApiProviderBase::Holder*> (stack.getScriptProcessor())),
      SimpleTimer (updater, true)
{
    setName ("FixObjectStack Viewer");

    for (auto* item : stack.items)
        columnNames.add (item->id.toString());

    for (int i = 0; i < stack.numElements; ++i)
    {
        auto* row = rows.add (new Row());
        row->index = i;

        for (auto* item : stack.items)
        {
            row->types.add (item->type);
            // Seeding with the defaults means that the first tick flashes the values that differ
            // from them.
            row->values.add (item->defaultValue);
            row->flash.add (0.0f);
        }
    }

    setSize (columnWidth * stack.items.size() + indexWidth, rowHeight * juce::jmin (stack.numElements, maxVisibleRows));
}

Stack::Viewer::~Viewer()
{
    rows.clear();
    columnNames.clear();
    stop();
}

void Stack::Viewer::timerCallback()
{
    // A recompiled script has a new stack under the same expression.
    search();

    // Held until the function returns, because the stack pointer and the element bytes are read
    // throughout the loop.
    const juce::ScopedReadLock sl (getDebugLock());

    auto* stack = dynamic_cast<Stack*> (getObject());

    if (stack == nullptr)
        return;

    // The rows were counted at construction, but the stack found now may have another number of
    // elements; the smaller count keeps both unchecked accesses in range.
    const auto numRows = juce::jmin (rows.size(), stack->elements.size());

    for (int i = 0; i < numRows; ++i)
    {
        auto* row = rows.getUnchecked (i);
        // Updated before the skip below, so a row that falls out of use is dimmed although its
        // values stay.
        row->inUse = i < stack->position;

        auto* element = stack->getElement (i);

        if (! row->inUse || element == nullptr || ! element->isValid())
            continue;

        const auto numItems = juce::jmin (row->values.size(), element->items.size());

        for (int j = 0; j < numItems; ++j)
        {
            auto* item = element->items.getObjectPointerUnchecked (j);

            // A member of several elements is not read: its cell holds a void value, and since
            // void equals void, later changes inside it cause no flash.
            const auto newValue = item->numElements == 1
                                      ? MemoryLayoutItem::readElement (element->data + item->offset, item->type)
                                      : juce::var();

            auto& flash = row->flash.getReference (j);

            // A change sets 1.0 and each unchanged tick takes off 0.05, so a flash lasts about 20
            // ticks.
            if (newValue == row->values.getReference (j))
                flash = juce::jmax (0.0f, flash - fadePerTick);
            else
                flash = 1.0f;

            // Stored only after the comparison, which needs the value from the previous tick.
            row->values.getReference (j) = newValue;
        }
    }

    repaint();
}

juce::String Stack::Viewer::getCellText (const juce::var& value, int type)
{
    return vantra::NumberFormatting::toStringWithDecimals (value, type == Float ? (int) vantra::NumberFormatting::FloatType : 0);
}

juce::Font Stack::Viewer::getCellFont()
{
    return juce::Font (StaticTypefaces::findByFamilyName ("Menlo", false)).withHeight (14.0f);
}

void Stack::Viewer::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();

    const auto headerFont = StaticTypefaces::getDefaultFont (14.0f);
    const auto cellFont = getCellFont();

    // The header: an empty corner above the indexes, then one cell per column.
    {
        auto header = area.removeFromTop (juce::jmin (rowHeight, area.getHeight()));
        header.removeFromLeft (juce::jmin (indexWidth, header.getWidth()));

        g.setFont (headerFont);

        for (int c = 0; c < columnNames.size(); ++c)
        {
            // The last column takes whatever width is left, so the table fills the component when
            // it is wider than its columns.
            auto cell = c == columnNames.size() - 1 ? header : header.removeFromLeft (columnWidth);

            // The cast selects the overload that takes 0 to 255; the other one takes a float from
            // 0 to 1.
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
            g.fillRect (cell.reduced (1));
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
            g.drawText (columnNames[c], cell, juce::Justification::centred, true);
        }
    }

    g.setFont (cellFont);

    for (int r = 0; r < rows.size() && ! area.isEmpty(); ++r)
    {
        auto* row = rows.getUnchecked (r);
        auto line = r == rows.size() - 1 ? area : area.removeFromTop (rowHeight);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
        g.drawText (juce::String (row->index), line.removeFromLeft (juce::jmin (indexWidth, line.getWidth())),
                    juce::Justification::centred, false);

        for (int c = 0; c < row->values.size(); ++c)
        {
            // Same widths as in the header, which keeps the values under their column names.
            auto cell = c == row->values.size() - 1 ? line : line.removeFromLeft (columnWidth);

            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (row->inUse ? 0x0D : 0x05)));
            g.fillRect (cell.reduced (1));

            // The tick skips unused rows, so their flash strength stands still; drawing it would
            // leave a highlight that does not fade.
            if (row->inUse)
            {
                // Full strength gives 255 * 0.4 = 102, half strength 51, and 0 is transparent. The
                // text is drawn afterwards and stays on top.
                const auto alpha = juce::roundToInt (255.0f * juce::jlimit (0.0f, 1.0f, 0.4f * row->flash[c]));
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) alpha));
                g.fillRect (cell);
            }

            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (row->inUse ? 0xCC : 0x1A)));
            g.drawText (getCellText (row->values[c], row->types[c]), cell, juce::Justification::centred, true);
        }
    }
}

} // namespace kobu::fixobj
