#pragma once

#include "scripting/api/ComponentForDebugInformation.h"
#include "scripting/objects/fixobj/Stack.h"
#include "update/PooledUIUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::fixobj
{

/** A live table of a fixed-layout stack, shown in the script watch table's popup: one column
    per member, one row per element, the rows in use highlighted and every value that changed
    flashing briefly.

    Each tick of the pooled updater reads the rows in use from the stack's memory (under the
    read side of the lock that guards the script processor's debug information) and repaints:
    a value that changed flashes at full strength, one that stays the same fades by 0.05 per
    tick. Rows that are not in use keep the values they showed last. When the script was
    compiled again, a tick first finds the stack of the same watch-table expression in the new
    script; while there is none it changes nothing and paints nothing.

    Message thread only.
*/
class Stack::Viewer : public juce::Component,
                      public ComponentForDebugInformation,
                      public PooledUIUpdater::SimpleTimer
{
public:
    static constexpr int rowHeight = 24;
    static constexpr int columnWidth = 100;
    static constexpr int indexWidth = 32;
    static constexpr int maxVisibleRows = 16;
    static constexpr float fadePerTick = 0.05f;

    /** One element of the stack as the table shows it. */
    struct Row
    {
        juce::Array<int> types;
        bool inUse = false;
        int index = 0;
        juce::Array<juce::var> values;
        juce::Array<float> flash;
    };

    Viewer (Stack& stack, PooledUIUpdater* updater);
    ~Viewer() override;

    /** Re-reads the rows in use and repaints (when the stack still exists). */
    void timerCallback() override;

    void paint (juce::Graphics& g) override;

    /** The text of a value in a cell: floats as literals ("2.f", "0.25f"), others as integers. */
    static juce::String getCellText (const juce::var& value, int type);

    /** The font of the indexes and the values: "Menlo" at height 14 (the framework's embedded
        monospaced face stands in for it).
    */
    static juce::Font getCellFont();

    juce::StringArray columnNames;
    juce::OwnedArray<Row> rows;

private:
    JUCE_DECLARE_NON_COPYABLE (Viewer)
};

} // namespace kobu::fixobj
