#pragma once

#include <juce_core/juce_core.h>

#include "update/LambdaBroadcaster.h"
#include "update/ReadWriteSpinLock.h"
#include "tools/debug/DebugableObjectBase.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "update/PooledUIUpdater.h"

#include <atomic>
#include <functional>
#include <memory>

namespace kobu
{

class ProcessorWithScriptingContent;

//==============================================================================
/**
    The data and event side of a script table: its columns, its rows and every user action on
    it, sent to the script's table callback as an event object
    ({"Type", "rowIndex", "columnID", "value"}).

    Rows are script objects; a column shows, in each row, the row's property named by the
    column's "ID". The model keeps the rows as the script gave them (a deep copy, so that edits
    of cells never reach the script's own objects) and the displayed rows, which sorting
    reorders. Sorting is stable (a merge sort of the displayed rows), through the default
    comparison of values or a script comparator; a comparator that fails or answers nonsense
    still leaves every row exactly once in the table, and one that sets new rows while it is
    asked has them take the place of the rows it was sorting.

    The interface side drives it from its table widget: the operations named as the widget's
    callbacks (cellClicked(), backgroundClicked(), sortOrderChanged() ...) are called with the
    widget's row numbers and 1-based column ids.

    Columns with "PeriodicRepaint" are announced through the column repaint broadcaster on
    every tick of the model's pooled timer (which runs only while there are such columns), so
    that the tables repaint their live cells. In multi-column tables ("MultiColumnMode") a
    selection or a click that the table reports is held back until the message loop comes
    round: of a row change and a click in the same turn only the click reaches the script.

    Threads: rows are set on the script thread and read on the message thread under the
    row-data lock; events are queued to the script thread pool. The script comparator runs
    under the script lock, never on an audio thread (there the default comparison is used).

    For the script debugger the model is the object "TableModel", and its table callback a
    callback source named "cellCallback" of it.
*/
class ScriptTableListModel : public juce::ReferenceCountedObject,
                             public DebugableObjectBase,
                             private PooledUIUpdater::SimpleTimer,
                             private juce::AsyncUpdater
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptTableListModel>;

    /** The debug name of the model. */
    juce::Identifier getObjectName() const override         { return "TableModel"; }

    /** The table callback that the events go to (see setTableCallback()). */
    const WeakCallbackHolder& getTableCallback() const noexcept     { return tableCallback; }

    /** The kinds of table events (their names are the "Type" texts). */
    enum class EventType
    {
        Slider = 0,
        Button,
        ComboBox,
        Selection,
        Click,
        DoubleClick,
        ReturnKey,
        SpaceKey,
        SetValue,
        Undo,
        DeleteRow,
        numEventTypes       ///< also: no event pending
    };

    /** The kinds of columns, named by a column's "Type" ("Text" when empty or absent). */
    enum class CellType
    {
        Text = 0,
        Button,
        Image,
        Slider,
        ComboBox,
        Hidden,
        numCellTypes
    };

    /** Compares two cell values: below 0 puts a before b. */
    using Comparator = std::function<int (const juce::var& a, const juce::var& b)>;

    ScriptTableListModel (ProcessorWithScriptingContent* processor, const juce::var& tableMetadata);
    ~ScriptTableListModel() override;

    //==============================================================================
    /** The cell kind of a "Type" text: 0 "Text" ... 5 "Hidden", -1 for an unknown name. */
    static int getCellTypeIndex (const juce::String& typeName);

    /** The "Type" text of an event kind. */
    static juce::String getEventTypeName (EventType t);

    /** The width that a column gets from "Width", "MinWidth" (1 when absent) and "MaxWidth"
        (none when absent or negative): the width inside the limits, the minimum winning when
        the limits cross.
    */
    static int getColumnWidth (const juce::var& column);

    /** -1 when a < b, 1 when a > b, else 0: texts as texts, other values by their number;
        undefined values, objects and arrays compare as equal to everything.
    */
    static int compareByDefault (const juce::var& a, const juce::var& b);

    //==============================================================================
    /** The column descriptions (an array of objects); the cell kinds follow them, and the
        columns whose "PeriodicRepaint" is true are repainted on every timer tick.
    */
    void setTableColumns (const juce::var& columns);
    juce::var getColumnMetadata() const                     { return columnMetadata; }
    int getNumColumns() const;
    const juce::Array<int>& getCellTypes() const noexcept   { return cellTypes; }

    /** The column ids (1-based) of the columns with "PeriodicRepaint". */
    juce::Array<int> getPeriodicRepaintColumns() const;

    /** True while the periodic repaint timer runs. */
    bool isRepaintTimerRunning() const noexcept             { return SimpleTimer::isTimerRunning(); }

    /** Heard (message thread) with a column id of a "PeriodicRepaint" column at every tick. */
    LambdaBroadcaster<int>& getColumnRepaintBroadcaster() noexcept { return columnRepaintBroadcaster; }

    /** One tick: every "PeriodicRepaint" column id, in order, to the column repaint listeners. */
    void timerCallback() override;

    /** Copies the rows (deeply) and shows them, sorted again when a sort column is set; the
        row-data listeners hear -1.
    */
    void setTableRowData (const juce::var& rows);

    /** The displayed rows (a copy of the array; the row objects are shared). */
    juce::var getRowData() const;

    int getNumRows() const;

    /** The row object of a displayed row, or void. */
    juce::var getRowObject (int row) const;

    /** The value of the column's "ID" property in the displayed row (0-based column), or void. */
    juce::var getCellValue (int row, int columnIndex) const;

    /** Writes the value into the column's "ID" property of the displayed row (a cell edit of
        the widget; the script's own objects are never touched). False when the row is no
        object or the column names no property.
    */
    bool setCellValue (int row, int columnIndex, const juce::var& value);

    /** The position of the displayed row's object among the rows as given, or -1. */
    int getOriginalRowIndex (int row) const;

    /** A callable script function (one argument: the event object) becomes the table
        callback; anything else changes nothing.
    */
    void setTableCallback (const juce::var& function);

    /** A callable script function (a, b) -> number sorts from now on; anything else brings the
        default comparison back.
    */
    void setTableSortFunction (const juce::var& function);

    /** The events that also call the value callback, named as the events name their type:
        "ComboBox", "Selection", "Click" (or "SingleClick"), "DoubleClick", "ReturnKey" and
        "SpaceKey". The first other name stops the list there, and so the answer says why:
        "illegal event type for value callback: " and the name of a slider, button, set-value,
        undo or delete-row event, "unknown event type: " and any other name, or "event type
        list is not an array" (the list stays empty). An empty answer when every name was
        taken.
    */
    juce::String setEventTypesForValueCallback (const juce::var& names);
    const juce::Array<EventType>& getEventTypesForValueCallback() const noexcept { return valueCallbackTypes; }

    /** Called with (column index, row) for the events of the list above. */
    std::function<void (int columnIndex, int row)> valueCallback;

    /** Heard (message thread) with -1 whenever new rows arrive. */
    LambdaBroadcaster<int>& getRowDataBroadcaster() noexcept { return rowDataBroadcaster; }

    bool isMultiColumn() const;
    juce::var getTableMetadata() const                      { return tableMetadata; }

    /** The tooltip of every cell (the viewport's "tooltip" when it made the model). */
    void setCellTooltip (const juce::String& text)          { cellTooltip = text; }
    const juce::String& getCellTooltip() const noexcept     { return cellTooltip; }

    /** The names of the range properties of slider cells, by the metadata's "SliderRangeIdSet"
        when the model was made: 0 "vantra" (also for an unknown name or none), 1
        "ScriptComponent", 2 "MidiAutomation", 3 "MidiAutomationFull" (RangeHelpers' sets).
        With set 0 a cell's value carries its range, with any other the row object does.
    */
    int getSliderRangeIdSet() const noexcept                { return sliderRangeIdSet; }

    //==============================================================================
    /** The widget's callbacks (1-based column ids, displayed rows). */
    void cellClicked (int row, int columnId);
    void cellDoubleClicked (int row, int columnId);
    void backgroundClicked();
    void selectedRowsChanged (int lastRow);
    void deleteKeyPressed (int lastRow);
    void returnKeyPressed (int lastRow);

    /** The left (-1) or right (+1) arrow: the clicked cell moves to the next column that takes
        the focus (its "Focus" is not false), staying when there is none, and the clicked row
        sends a Selection event with that column again. Always used.
    */
    bool moveClickedColumn (int direction);

    /** The space key: a SpaceKey event for the clicked cell when the table mode was set with
        "ProcessSpaceKey" (a later change of that object counts for nothing);
        false (not used) otherwise.
    */
    bool spaceKeyPressed();

    /** Sorts the displayed rows by the column (see the class description). */
    void sortOrderChanged (int columnId, bool forwards);

    /** The sort state (any thread: the widget draws it while new rows are sorted). */
    int getSortColumnId() const noexcept                    { return sortColumnId.load(); }
    bool isSortedForwards() const noexcept                  { return sortForwards.load(); }

    /** The automatic width of a column: its "MaxWidth", 10000 when absent. */
    int getColumnAutoSizeWidth (int columnId) const;

    /** The one path of every event (column: 1-based id). In a multi-column table an
        asynchronous selection or click waits for the message loop, replacing one that waits
        already; everything else is sent at once.
    */
    void sendCallback (int row, int column, const juce::var& value, EventType type,
                       juce::NotificationType notification = juce::sendNotificationAsync);

    /** True while a held-back event waits. */
    bool hasPendingEvent() const noexcept                   { return pendingEvent.type != EventType::numEventTypes; }

    /** Sends the held-back event now (what the message loop does). */
    void handleAsyncUpdate() override;

    /** The last clicked or selected cell (1-based column id, row). */
    juce::Point<int> getClickedCell() const noexcept        { return clickedCell; }
    void setClickedCell (juce::Point<int> cell) noexcept    { clickedCell = cell; }

private:
    struct PendingEvent
    {
        int row = -1, column = -1;
        juce::var value;
        EventType type = EventType::numEventTypes;
    };

    juce::var getColumn (int columnIndex) const;
    int callScriptComparator (const juce::var& a, const juce::var& b);

    ProcessorWithScriptingContent* const processor;
    const juce::var tableMetadata;
    const bool processSpaceKey;     // "ProcessSpaceKey" as the table mode gave it
    int sliderRangeIdSet = 0;
    juce::var columnMetadata;
    juce::Array<int> cellTypes;
    juce::Array<int> periodicRepaintColumns;
    mutable juce::SpinLock repaintColumnLock;
    PendingEvent pendingEvent;

    mutable ReadWriteSpinLock rowLock;
    juce::var rowData, originalRowData;
    juce::uint32 rowDataVersion = 0;        // counts the rows set (under the row lock)

    WeakCallbackHolder tableCallback, sortCallback;
    bool useScriptComparator = false;
    juce::Array<EventType> valueCallbackTypes;
    juce::String cellTooltip;
    LambdaBroadcaster<int> rowDataBroadcaster;
    LambdaBroadcaster<int> columnRepaintBroadcaster;

    std::atomic<int> sortColumnId { 0 };
    std::atomic<bool> sortForwards { true };
    juce::Point<int> clickedCell;

    JUCE_DECLARE_NON_COPYABLE (ScriptTableListModel)
};

} // namespace kobu
