#include "scripting/components/ScriptTableListModel.h"

#include "frontend/controller/MainController.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "update/threading/LockHelpers.h"
#include "scripting/engine/BoundedMergeSort.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <algorithm>
#include <map>
#include <vector>

namespace kobu
{

namespace
{
    /** A sort under way on this thread: the model sorted and whether its rows were replaced
        meanwhile (by the comparator, which may set new rows). Sorts of other models nest.
    */
    struct TableSortPass
    {
        explicit TableSortPass (const ScriptTableListModel* m) noexcept : model (m), outer (passesOfThisThread)
        {
            passesOfThisThread = this;
        }

        ~TableSortPass()                            { passesOfThisThread = outer; }

        static TableSortPass* find (const ScriptTableListModel* m) noexcept
        {
            for (auto* p = passesOfThisThread; p != nullptr; p = p->outer)
                if (p->model == m)
                    return p;

            return nullptr;
        }

        const ScriptTableListModel* const model;
        TableSortPass* const outer;
        bool rowsReplaced = false;

        static inline thread_local TableSortPass* passesOfThisThread = nullptr;

        JUCE_DECLARE_NON_COPYABLE (TableSortPass)
    };

    const juce::StringArray& tableCellTypeNames()
    {
        static const juce::StringArray names { "Text", "Button", "Image", "Slider", "ComboBox", "Hidden" };
        return names;
    }

    const juce::StringArray& tableEventTypeNames()
    {
        static const juce::StringArray names { "Slider", "Button", "ComboBox", "Selection", "Click", "DoubleClick",
                                               "ReturnKey", "SpaceKey", "SetValue", "Undo", "DeleteRow" };
        return names;
    }

    bool isComparableTableValue (const juce::var& v) noexcept
    {
        return ! (v.isUndefined() || v.isVoid() || v.isObject() || v.isArray() || v.isMethod());
    }

    PooledUIUpdater* tableModelUpdaterOf (ProcessorWithScriptingContent* p)
    {
        auto* mc = ProcessorWithScriptingContent::getMainControllerOf (p);
        return mc != nullptr ? mc->getGlobalUIUpdater() : nullptr;
    }
} // namespace

ScriptTableListModel::ScriptTableListModel (ProcessorWithScriptingContent* p, const juce::var& metadata)
    : SimpleTimer (tableModelUpdaterOf (p), false),
      processor (p),
      tableMetadata (metadata),
      processSpaceKey ((bool) metadata.getProperty ("ProcessSpaceKey", false)),
      tableCallback (p, nullptr, juce::var(), 1),
      sortCallback (p, nullptr, juce::var(), 2)
{
    // New rows are announced at the pooled tick: no message is posted from the thread that sets them.
    rowDataBroadcaster.enableLockFreeUpdate (tableModelUpdaterOf (p));

    valueCallbackTypes.addArray ({ EventType::Click, EventType::DoubleClick, EventType::ReturnKey, EventType::SpaceKey });

    if (metadata.hasProperty ("SliderRangeIdSet"))
        sliderRangeIdSet = (int) vantra::RangeHelpers::getIdSetForName (metadata["SliderRangeIdSet"].toString());
}

ScriptTableListModel::~ScriptTableListModel()
{
    stop();
    cancelPendingUpdate();
    tableCallback.clear();
    sortCallback.clear();
}

//==============================================================================
int ScriptTableListModel::getCellTypeIndex (const juce::String& typeName)
{
    if (typeName.isEmpty())
        return (int) CellType::Text;

    return tableCellTypeNames().indexOf (typeName);
}

juce::String ScriptTableListModel::getEventTypeName (EventType t)
{
    return tableEventTypeNames()[(int) t];
}

int ScriptTableListModel::getColumnWidth (const juce::var& column)
{
    const auto width = (int) column.getProperty ("Width", 0);
    const auto minimum = juce::jmax (1, (int) column.getProperty ("MinWidth", 1));
    const auto maximum = (int) column.getProperty ("MaxWidth", -1);

    const auto limited = maximum >= 0 ? juce::jmin (width, maximum) : width;
    return juce::jmax (minimum, limited);
}

int ScriptTableListModel::compareByDefault (const juce::var& a, const juce::var& b)
{
    if (! isComparableTableValue (a) || ! isComparableTableValue (b))
        return 0;

    if (a.isString() && b.isString())
    {
        const auto c = a.toString().compare (b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }

    const auto x = (double) a, y = (double) b;
    return x < y ? -1 : (x > y ? 1 : 0);
}

//==============================================================================
void ScriptTableListModel::setTableColumns (const juce::var& columns)
{
    columnMetadata = columns;
    cellTypes.clearQuick();

    auto* list = columns.getArray();

    if (list == nullptr)
        return;

    juce::Array<int> repaintColumns;

    for (int i = 0; i < list->size(); ++i)
    {
        const auto& c = list->getReference (i);

        if ((bool) c.getProperty ("PeriodicRepaint", false))
            repaintColumns.add (i + 1);

        // A column that is no object adds no cell kind, so the later kinds shift.
        if (c.isObject())
            cellTypes.add (getCellTypeIndex (c.getProperty ("Type", "Text").toString()));
    }

    const auto shouldRepaint = ! repaintColumns.isEmpty();

    {
        // The timer of an earlier call may be reading the list on the message thread.
        const juce::SpinLock::ScopedLockType sl (repaintColumnLock);
        periodicRepaintColumns.swapWith (repaintColumns);
    }

    startOrStop (shouldRepaint);
}

juce::Array<int> ScriptTableListModel::getPeriodicRepaintColumns() const
{
    const juce::SpinLock::ScopedLockType sl (repaintColumnLock);
    return periodicRepaintColumns;
}

void ScriptTableListModel::timerCallback()
{
    for (const auto columnId : getPeriodicRepaintColumns())
        columnRepaintBroadcaster.sendMessage (juce::sendNotificationSync, columnId);
}

int ScriptTableListModel::getNumColumns() const
{
    auto* list = columnMetadata.getArray();
    return list != nullptr ? list->size() : 0;
}

juce::var ScriptTableListModel::getColumn (int columnIndex) const
{
    auto* list = columnMetadata.getArray();
    return list != nullptr && juce::isPositiveAndBelow (columnIndex, list->size()) ? list->getReference (columnIndex) : juce::var();
}

void ScriptTableListModel::setTableRowData (const juce::var& rows)
{
    {
        // A copy: the message thread paints the rows (and writes cell edits into them) while
        // the script thread may edit its own objects in place, so the two never share a row.
        // One object given twice stays one row object, so that both rows find its first place.
        juce::var copy = rows;

        if (auto* given = rows.getArray())
        {
            juce::Array<juce::var> copies;
            std::map<const juce::DynamicObject*, juce::var> copied;

            for (const auto& row : *given)
            {
                auto* o = row.getDynamicObject();

                if (o == nullptr)
                    copies.add (row.clone());
                else if (auto it = copied.find (o); it != copied.end())
                    copies.add (it->second);
                else
                    copies.add (copied[o] = row.clone());
            }

            copy = juce::var (std::move (copies));
        }
        else
        {
            copy = rows.clone();
        }

        const ReadWriteSpinLock::ScopedWriteLock sl (rowLock);
        originalRowData = copy;
        ++rowDataVersion;

        if (auto* original = originalRowData.getArray())
            rowData = juce::var (juce::Array<juce::var> (*original));
        else
            rowData = juce::var (juce::Array<juce::var>());     // anything else shows no rows
    }

    if (sortColumnId != 0)
        sortOrderChanged (sortColumnId, sortForwards);

    rowDataBroadcaster.sendMessage (juce::sendNotificationAsync, -1);
}

juce::var ScriptTableListModel::getRowData() const
{
    const ReadWriteSpinLock::ScopedReadLock sl (rowLock);

    if (auto* list = rowData.getArray())
        return juce::var (juce::Array<juce::var> (*list));

    return rowData;
}

int ScriptTableListModel::getNumRows() const
{
    const ReadWriteSpinLock::ScopedReadLock sl (rowLock);
    auto* list = rowData.getArray();
    return list != nullptr ? list->size() : 0;
}

juce::var ScriptTableListModel::getRowObject (int row) const
{
    const ReadWriteSpinLock::ScopedReadLock sl (rowLock);
    auto* list = rowData.getArray();
    return list != nullptr && juce::isPositiveAndBelow (row, list->size()) ? list->getReference (row) : juce::var();
}

juce::var ScriptTableListModel::getCellValue (int row, int columnIndex) const
{
    const auto column = getColumn (columnIndex);

    if (! column.isObject())
        return {};

    // A column without "ID" names no property: its cells are empty.
    const auto idText = column.getProperty ("ID", "").toString();

    if (idText.isEmpty())
        return {};

    const juce::Identifier id (idText);
    const auto rowObject = getRowObject (row);
    auto* o = rowObject.getDynamicObject();
    return o != nullptr && o->hasProperty (id) ? o->getProperty (id) : juce::var();
}

bool ScriptTableListModel::setCellValue (int row, int columnIndex, const juce::var& value)
{
    const auto idText = getColumn (columnIndex).getProperty ("ID", "").toString();

    if (idText.isEmpty())
        return false;

    // The row objects are shared with the rows as given: both are the model's own copies.
    const ReadWriteSpinLock::ScopedWriteLock sl (rowLock);
    auto* list = rowData.getArray();
    auto* o = list != nullptr && juce::isPositiveAndBelow (row, list->size()) ? list->getReference (row).getDynamicObject() : nullptr;

    if (o == nullptr)
        return false;

    o->setProperty (juce::Identifier (idText), value);
    return true;
}

int ScriptTableListModel::getOriginalRowIndex (int row) const
{
    const ReadWriteSpinLock::ScopedReadLock sl (rowLock);
    auto* shown = rowData.getArray();
    auto* original = originalRowData.getArray();

    if (shown == nullptr || original == nullptr || ! juce::isPositiveAndBelow (row, shown->size()))
        return -1;

    // The first equal value: the same object for a row object, the same value for any other row.
    const auto& target = shown->getReference (row);

    for (int i = 0; i < original->size(); ++i)
        if (original->getReference (i) == target)
            return i;

    return -1;
}

void ScriptTableListModel::setTableCallback (const juce::var& function)
{
    // Something that cannot be called keeps the callback set before.
    WeakCallbackHolder newCallback (processor, nullptr, function, 1);

    if (! newCallback.isValid())
        return;

    tableCallback = std::move (newCallback);
    tableCallback.holdFunctionStrongly();
    tableCallback.registerAsCallbackSource (this, "cellCallback");
}

void ScriptTableListModel::setTableSortFunction (const juce::var& function)
{
    WeakCallbackHolder newCallback (processor, nullptr, function, 2);
    useScriptComparator = newCallback.isValid();
    sortCallback = std::move (newCallback);
}

juce::String ScriptTableListModel::setEventTypesForValueCallback (const juce::var& names)
{
    valueCallbackTypes.clearQuick();

    auto* list = names.getArray();

    if (list == nullptr)
        return "event type list is not an array";

    // The click is named both "SingleClick" and, as its events call it, "Click".
    const std::pair<const char*, EventType> allowed[] = {
        { "ComboBox", EventType::ComboBox }, { "Selection", EventType::Selection }, { "SingleClick", EventType::Click },
        { "Click", EventType::Click }, { "DoubleClick", EventType::DoubleClick }, { "ReturnKey", EventType::ReturnKey },
        { "SpaceKey", EventType::SpaceKey },
    };

    // Slider, button, set-value, undo and delete-row events are never taken (the set-value
    // and undo events come from the value itself); their names are refused as such.
    static const juce::StringArray refused { "Slider", "SliderCallback", "Button", "ButtonCallback",
                                             "SetValue", "Undo", "DeleteRow" };

    for (const auto& name : *list)
    {
        const auto text = name.toString();
        const auto* match = std::find_if (std::begin (allowed), std::end (allowed), [&text] (const auto& a) { return text == a.first; });

        if (match == std::end (allowed))
            return (refused.contains (text) ? "illegal event type for value callback: " : "unknown event type: ") + text;

        valueCallbackTypes.add (match->second);
    }

    return {};
}

bool ScriptTableListModel::isMultiColumn() const
{
    return (bool) tableMetadata.getProperty ("MultiColumnMode", false);
}

//==============================================================================
void ScriptTableListModel::cellClicked (int row, int columnId)
{
    const auto value = getCellValue (row, columnId - 1);

    if (value.isVoid() || value.isUndefined())
        return;

    clickedCell = { columnId, row };
    sendCallback (row, columnId, getRowObject (row), EventType::Click);
}

void ScriptTableListModel::cellDoubleClicked (int row, int columnId)
{
    clickedCell = { columnId, row };
    sendCallback (row, columnId, getRowObject (row), EventType::DoubleClick);
}

void ScriptTableListModel::backgroundClicked()
{
    clickedCell = {};
    sendCallback (-1, -1, juce::var (juce::Array<juce::var>()), EventType::Selection);
}

void ScriptTableListModel::selectedRowsChanged (int lastRow)
{
    if (lastRow == clickedCell.y)
        return;

    clickedCell.y = lastRow;

    if (lastRow != -1)
        sendCallback (lastRow, clickedCell.x, getRowObject (lastRow), EventType::Selection);
}

void ScriptTableListModel::deleteKeyPressed (int lastRow)
{
    sendCallback (lastRow, 0, getRowObject (lastRow), EventType::DeleteRow);
}

void ScriptTableListModel::returnKeyPressed (int lastRow)
{
    sendCallback (lastRow, clickedCell.x, getRowObject (lastRow), EventType::ReturnKey);
}

bool ScriptTableListModel::moveClickedColumn (int direction)
{
    const int numColumns = getNumColumns();
    const int step = direction < 0 ? -1 : 1;

    for (int c = clickedCell.x + step; c >= 1 && c <= numColumns; c += step)
    {
        if ((bool) getColumn (c - 1).getProperty ("Focus", true))
        {
            clickedCell.x = c;
            break;
        }
    }

    // The row sends its selection again with the column, also when the column stayed.
    const int row = clickedCell.y;
    clickedCell.y = -1;
    selectedRowsChanged (row);
    return true;
}

bool ScriptTableListModel::spaceKeyPressed()
{
    if (! processSpaceKey)
        return false;

    sendCallback (clickedCell.y, clickedCell.x, getRowObject (clickedCell.y), EventType::SpaceKey);
    return true;
}

int ScriptTableListModel::getColumnAutoSizeWidth (int columnId) const
{
    return (int) getColumn (columnId - 1).getProperty ("MaxWidth", 10000);
}

void ScriptTableListModel::sendCallback (int row, int column, const juce::var& value, EventType type,
                                         juce::NotificationType notification)
{
    if (! tableCallback.isValid() || tableCallback.getEngine() == nullptr)
        return;

    // A row change and the click that made it arrive in one turn of the message loop: the
    // later one stands for both.
    if (isMultiColumn() && (type == EventType::Selection || type == EventType::Click)
        && notification == juce::sendNotificationAsync)
    {
        pendingEvent = { row, column, value, type };
        triggerAsyncUpdate();
        return;
    }

    auto eventValue = value;

    // A selection from the viewport's value sends nothing for the cell already selected.
    if (type == EventType::SetValue || type == EventType::Undo)
    {
        if (clickedCell == juce::Point<int> (column, row))
            return;

        clickedCell = { column, row };
        eventValue = getRowObject (row);
    }

    auto* event = new juce::DynamicObject();
    const juce::var eventObject (event);
    event->setProperty ("Type", getEventTypeName (type));
    event->setProperty ("rowIndex", row);

    const auto columnData = getColumn (column - 1);

    if (columnData.isObject())
        event->setProperty ("columnID", columnData.getProperty ("ID", ""));

    event->setProperty ("value", eventValue);
    tableCallback.callWithOneArgument (eventObject);

    if (valueCallback != nullptr && valueCallbackTypes.contains (type))
        valueCallback (column - 1, row);
}

void ScriptTableListModel::handleAsyncUpdate()
{
    if (! hasPendingEvent())
        return;

    const auto e = std::exchange (pendingEvent, PendingEvent());
    sendCallback (e.row, e.column, e.value, e.type, juce::sendNotificationSync);
}

//==============================================================================
int ScriptTableListModel::callScriptComparator (const juce::var& a, const juce::var& b)
{
    const juce::var args[2] = { a, b };
    juce::var result;

    // A failing call counts as "equal": the sort stays stable and complete.
    if (! sortCallback.callSync (args, 2, &result).wasOk())
        return 0;

    return (int) result;
}

void ScriptTableListModel::sortOrderChanged (int columnId, bool forwards)
{
    sortColumnId = columnId;
    sortForwards = forwards;

    // The comparator of a sort under way on this thread gave new rows: that sort takes them up
    // when its pass ends.
    if (auto* running = TableSortPass::find (this))
    {
        running->rowsReplaced = true;
        return;
    }

    const auto idText = getColumn (columnId - 1).getProperty ("ID", "").toString();

    if (idText.isEmpty())
        return;

    const juce::Identifier key (idText);
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);

    const auto valueOf = [&key] (const juce::var& row)
    {
        auto* o = row.getDynamicObject();
        return o != nullptr ? o->getProperty (key) : juce::var();
    };

    // The script comparator runs under the script lock, never on an audio thread.
    std::unique_ptr<LockHelpers::ScopedLock> scriptLock;
    auto useScript = useScriptComparator && sortCallback.isValid() && sortCallback.getEngine() != nullptr && mc != nullptr;

    if (useScript)
    {
        const auto thread = mc->getEngineLocks().classifyCurrentThread();

        if (thread == TargetThread::AudioThread || thread == TargetThread::AudioExportThread)
        {
            useScript = false;
        }
        else
        {
            scriptLock = std::make_unique<LockHelpers::ScopedLock> (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);
            useScript = ! scriptLock->isRefused();
        }
    }

    const Comparator compare = useScript ? Comparator ([this] (const juce::var& a, const juce::var& b) { return callScriptComparator (a, b); })
                                         : Comparator (&ScriptTableListModel::compareByDefault);

    // The rows are sorted in a list of their own, outside the lock, each with its value of the
    // column as it was when the pass began (a cell edited meanwhile waits for no sort): the
    // script comparator may set new rows, which replace the ones being sorted, and the sorted
    // order goes in only while the rows it was made of are still the ones shown. New rows
    // from the comparator are sorted in a pass of their own; a comparator that gives new rows
    // in every pass leaves the last ones in their given order.
    static constexpr int maxSortPasses = 4;

    struct KeyedRow
    {
        juce::var key, row;
    };

    for (int pass = 0; pass < maxSortPasses; ++pass)
    {
        std::vector<KeyedRow> rows;
        juce::uint32 version = 0;

        {
            const ReadWriteSpinLock::ScopedReadLock sl (rowLock);

            if (auto* shown = rowData.getArray(); shown != nullptr && shown->size() > 1)
            {
                rows.reserve ((size_t) shown->size());

                for (const auto& row : *shown)
                    rows.push_back ({ valueOf (row), row });
            }

            version = rowDataVersion;
        }

        if (rows.size() < 2)
            return;

        bool rowsReplaced = false;

        {
            TableSortPass thisPass (this);

            // Bounded by its runs: a script's comparison that is no ordering keeps every row once.
            boundedMergeSort (rows.data(), rows.data() + rows.size(), [&] (const KeyedRow& x, const KeyedRow& y)
            {
                return forwards ? compare (x.key, y.key) < 0
                                : compare (y.key, x.key) < 0;
            });

            rowsReplaced = thisPass.rowsReplaced;
        }

        {
            juce::Array<juce::var> sorted;
            sorted.ensureStorageAllocated ((int) rows.size());

            for (auto& r : rows)
                sorted.add (std::move (r.row));

            const ReadWriteSpinLock::ScopedWriteLock sl (rowLock);

            if (rowDataVersion == version)
            {
                rowData = juce::var (std::move (sorted));
                return;
            }
        }

        // Rows that another thread set meanwhile are sorted by that thread.
        if (! rowsReplaced)
            return;
    }
}

} // namespace kobu
