#include "scripting/components/ScriptedViewport.h"

#include "frontend/controller/MainController.h"
#include "scripting/components/ScriptLabel.h"
#include "scripting/components/UndoableTableSelection.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingApi
{

using ScriptedViewport = Content::ScriptedViewport;


ScriptedViewport::ScriptedViewport (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName)
{
    // A viewport scrolls: it has no value that a macro could drive.
    addDeactivatedProperty ("macroControl");

    for (auto* id : { "scrollBarThickness", "autoHide", "useList", "viewPositionX", "viewPositionY",
                      "items", "fontName", "fontSize", "fontStyle", "alignment" })
        addPropertyId (id);

    setDefaultValue ("x", px);
    setDefaultValue ("y", py);
    setDefaultValue ("width", 200);
    setDefaultValue ("height", 100);
    setDefaultValue ("defaultValue", 0);
    setDefaultValue ("scrollBarThickness", 16.0);
    setDefaultValue ("autoHide", true);
    setDefaultValue ("useList", false);
    setDefaultValue ("viewPositionX", 0.0);
    setDefaultValue ("viewPositionY", 0.0);
    setDefaultValue ("items", juce::String());
    setDefaultValue ("fontName", "Arial");
    setDefaultValue ("fontSize", 13.0);
    setDefaultValue ("fontStyle", "plain");
    setDefaultValue ("alignment", "centred");

    deactivateDefaultProperties();
    initPropertyFromTreeOrDefault (getIndexFor ("items"));

    registerMethod1 ("setTableMode", [] (ApiClass* o, const juce::var& metadata) -> juce::var
    {
        if (auto* v = dynamic_cast<ScriptedViewport*> (o)) v->setTableMode (metadata);
        return juce::var::undefined();
    });

    registerMethod1 ("setTableColumns", [] (ApiClass* o, const juce::var& columns) -> juce::var
    {
        if (auto* m = modelForScriptCall (o); m != nullptr && isSetUpTime (o, "Table Metadata must be set in the onInit callback"))
            m->setTableColumns (columns);

        return juce::var::undefined();
    });

    registerMethod1 ("setTableRowData", [] (ApiClass* o, const juce::var& rows) -> juce::var
    {
        if (auto* m = modelForScriptCall (o)) m->setTableRowData (rows);
        return juce::var::undefined();
    });

    registerMethod1 ("setTableCallback", [] (ApiClass* o, const juce::var& f) -> juce::var
    {
        if (auto* m = modelForScriptCall (o); m != nullptr && isSetUpTime (o, "Table callback must be set in the onInit callback"))
            m->setTableCallback (f);

        return juce::var::undefined();
    });

    registerMethod1 ("getOriginalRowIndex", [] (ApiClass* o, const juce::var& row) -> juce::var
    {
        auto* m = modelForScriptCall (o);
        return m != nullptr ? m->getOriginalRowIndex ((int) row) : 0;
    });

    registerMethod1 ("setTableSortFunction", [] (ApiClass* o, const juce::var& f) -> juce::var
    {
        if (auto* m = modelForScriptCall (o)) m->setTableSortFunction (f);
        return juce::var::undefined();
    });

    registerMethod1 ("setEventTypesForValueCallback", [] (ApiClass* o, const juce::var& names) -> juce::var
    {
        if (auto* m = modelForScriptCall (o))
            if (const auto refusal = m->setEventTypesForValueCallback (names); refusal.isNotEmpty())
                static_cast<ScriptedViewport*> (o)->reportSilently (refusal);

        return juce::var::undefined();
    });
}

ScriptedViewport::~ScriptedViewport()
{
    masterReference.clear();

    if (tableModel != nullptr)
        tableModel->valueCallback = nullptr;
}

void ScriptedViewport::deactivateDefaultProperties()
{
    ScriptComponent::deactivateDefaultProperties();
    addDeactivatedProperty ("max");
    addDeactivatedProperty ("min");
}

juce::StringArray ScriptedViewport::getOptionsForProperty (const juce::Identifier& id) const
{
    if (id == juce::Identifier ("fontName"))
    {
        auto names = ScriptLabel::getFontNameOptions (getMainControllerOfComponent());
        names.strings.removeIf ([] (const juce::String& name) { return name.startsWithChar ('.'); });
        return names;
    }

    if (id == juce::Identifier ("fontStyle"))
        return ScriptLabel::getSystemFontStyles();

    if (id == juce::Identifier ("alignment"))
        return ScriptLabel::getJustificationNames();

    return ScriptComponent::getOptionsForProperty (id);
}

ValueToTextConverter ScriptedViewport::getValueToTextConverter() const
{
    auto items = juce::StringArray::fromLines (getPropertyValue ("items").toString());
    items.strings.removeIf ([] (const juce::String& line) { return line.trim().isEmpty(); });

    ValueToTextConverter c;
    c.active = true;
    c.stepSize = 0.01;
    c.items = items;
    return c;
}

juce::Array<std::pair<juce::Identifier, juce::var>> ScriptedViewport::getLinkProperties() const
{
    auto list = ScriptComponent::getLinkProperties();
    list.add ({ juce::Identifier ("items"), juce::var::undefined() });
    list.add ({ juce::Identifier ("useList"), juce::var::undefined() });
    return list;
}

ScriptTableListModel* ScriptedViewport::modelForScriptCall (ApiClass* o)
{
    auto* v = dynamic_cast<ScriptedViewport*> (o);

    if (v == nullptr)
        return nullptr;

    if (v->tableModel == nullptr)
        v->reportSilently ("You need to call setTableMode first");

    return v->tableModel.get();
}

bool ScriptedViewport::isSetUpTime (ApiClass* o, const char* refusal)
{
    auto* v = static_cast<ScriptedViewport*> (o);

    if (v->isContentInOnInit())
        return true;

    v->reportSilently (refusal);
    return false;
}

void ScriptedViewport::setTableMode (const juce::var& metadata)
{
    if (! isContentInOnInit())
    {
        reportSilently ("Table Metadata must be set in the onInit callback");
        return;
    }

    tableModel = new ScriptTableListModel (getScriptProcessor(), metadata);
    tableModel->setCellTooltip (getPropertyValue ("tooltip").toString());

    if (tableModel->isMultiColumn())
    {
        juce::WeakReference<ScriptedViewport> safeThis (this);

        tableModel->valueCallback = [safeThis] (int column, int row)
        {
            if (auto* v = safeThis.get())
                v->setValue (juce::var (juce::Array<juce::var> { column, row }));
        };
    }
}

void ScriptedViewport::setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                                juce::NotificationType notify)
{
    if (id == juce::Identifier ("items"))
        listItems = juce::StringArray::fromLines (newValue.toString());
    else if (id == juce::Identifier ("viewPositionX"))
        positionBroadcaster.sendMessage (juce::sendNotificationAsync, (double) newValue, (double) getPropertyValue ("viewPositionY"));
    else if (id == juce::Identifier ("viewPositionY"))
        positionBroadcaster.sendMessage (juce::sendNotificationAsync, (double) getPropertyValue ("viewPositionX"), (double) newValue);

    ScriptComponent::setScriptObjectPropertyWithChangeMessage (id, newValue, notify);
}

void ScriptedViewport::setValue (juce::var newValue)
{
    if (auto* cell = newValue.getArray(); tableModel != nullptr && cell != nullptr && cell->size() == 2)
    {
        // The old cell comes from the value before this one is stored: the first two elements
        // of an array (a missing one reads 0), else no cell.
        const auto oldValue = getValue();
        auto* oldCell = oldValue.getArray();
        const auto oldColumn = oldCell != nullptr ? (int) (*oldCell)[0] : -1;
        const auto oldRow = oldCell != nullptr ? (int) (*oldCell)[1] : -1;

        // The action may outlive the viewport in the undo history: it asks for the model
        // through a weak reference, which answers null once the viewport is gone.
        auto findModel = [weakThis = juce::WeakReference<ScriptedViewport> (this)]() -> ScriptTableListModel*
        {
            auto* viewport = weakThis.get();
            return viewport != nullptr ? viewport->getTableModel() : nullptr;
        };

        auto selection = std::make_unique<UndoableTableSelection> (std::move (findModel), oldColumn, oldRow,
                                                                   (int) cell->getReference (0), (int) cell->getReference (1));
        auto* mc = getMainControllerOfComponent();

        if ((bool) getPropertyValue ("useUndoManager") && mc != nullptr)
            mc->getControlUndoManager()->perform (selection.release());
        else
            selection->perform();
    }

    ScriptComponent::setValue (newValue);
}

} // namespace kobu::ScriptingApi
