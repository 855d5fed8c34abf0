#include "scripting/components/ui/TableWrapper.h"

#include "frontend/controller/MainController.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptCreatedComponentWrappers
{

TableWrapper::TableWrapper (ScriptContentComponent& content, int index)
    : ScriptCreatedComponentWrapper (content, index)
{
    auto* st = getScriptTable();
    auto* module = getProcessor();
    auto* undoManager = module != nullptr && module->getMainController() != nullptr
                            ? module->getMainController()->getControlUndoManager() : nullptr;

    auto editor = std::make_unique<TableEditor> (undoManager, st != nullptr ? st->getTable() : nullptr);
    editor->showValueLabel = false;

    if (st != nullptr)
        editor->setName (st->getName().toString());

    widget = std::move (editor);

    // The settings given so far arrive at once.
    if (st != nullptr)
        st->getMouseHandlingBroadcaster().addListener (*this, [] (TableWrapper& w, const juce::var& settings)
        {
            w.applyMouseHandlingProperties (settings);
        }, true);

    applyAllProperties();
    reloadSnapValues();
}

TableWrapper::~TableWrapper()
{
    if (auto* st = getScriptTable())
        st->getMouseHandlingBroadcaster().removeListener (*this);

    masterReference.clear();
}

void TableWrapper::applyMouseHandlingProperties (const juce::var& settings)
{
    auto* editor = getTableEditor();

    if (editor == nullptr || ! settings.isObject())
        return;

    editor->settings.applyJSON (settings, editor->snapValues);
    editor->repaint();
}

void TableWrapper::reloadSnapValues()
{
    auto* st = getScriptTable();
    auto* editor = getTableEditor();

    if (st == nullptr || editor == nullptr)
        return;

    if (auto* values = st->getSnapValues().getArray())
    {
        editor->snapValues.clearQuick();

        for (const auto& v : *values)
            editor->snapValues.add ((float) (double) v);
    }
}

void TableWrapper::updateWidgetProperty (int index, const juce::var& newValue)
{
    ScriptCreatedComponentWrapper::updateWidgetProperty (index, newValue);

    auto* st = getScriptTable();
    auto* editor = getTableEditor();

    if (st == nullptr || editor == nullptr)
        return;

    const auto colour = [&newValue] { return juce::Colour ((juce::uint32) (juce::int64) newValue); };

    if (index == ScriptTable::processorId || st->getIdFor (index) == st->getIndexPropertyId())
        editor->setComplexDataUIBase (st->getTable());
    else if (index == ScriptTable::parameterId)
        reloadSnapValues();
    else if (index == ScriptTable::bgColour)
        editor->setColour (TableEditor::backgroundColourId, colour());
    else if (index == ScriptTable::itemColour)
        editor->setColour (TableEditor::fillColourId, colour());
    else if (index == ScriptTable::itemColour2)
        editor->setColour (TableEditor::lineColourId, colour());
    else if (st->getIdFor (index) == juce::Identifier ("customColours"))
        editor->customColours = (bool) newValue;

    editor->repaint();
}

} // namespace kobu::ScriptCreatedComponentWrappers
