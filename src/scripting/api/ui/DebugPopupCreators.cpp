// The interface side of the watch table's popups and double clicks: the graph of numeric
// values, the JSON view of objects and arrays, and the selection of an interface component,
// installed into the engine's debug entries by the editor.

#include "frontend/controller/ControlledObject.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/ScriptComponentSelection.h"
#include "scripting/api/DebugInformation.h"
#include "scripting/api/ui/BufferViewer.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "ui/tiles/PanelWithProcessorConnection.h"
#include "ui/widgets/JSONEditor.h"

namespace kobu
{

namespace debugPopupHelpers
{
    /** The module panel that is the component or one of its parents, or null. */
    PanelWithProcessorConnection* findPanel (juce::Component* start)
    {
        for (auto* c = start; c != nullptr; c = c->getParentComponent())
            if (auto* panel = dynamic_cast<PanelWithProcessorConnection*> (c))
                return panel;

        return nullptr;
    }
}

void DebugInformation::installPopupCreators()
{
    PopupCreators creators;

    // The graph belongs to the module panel that asks for it: it follows its value, and after
    // a recompile the row of the same expression, through the panel's script processor. A
    // requester outside any module panel falls back to the panel above the editor's root
    // component, which the main controller of the requester's nearest controlled component
    // keeps; without either there is no graph.
    creators.createGraphViewer = [] (juce::Component* requester, DebugInformationBase& row, const juce::String& name,
                                     std::function<juce::var()> readValue) -> juce::Component*
    {
        using debugPopupHelpers::findPanel;
        auto* panel = findPanel (requester);

        if (panel == nullptr)
        {
            ControlledObject* controlled = nullptr;

            for (auto* c = requester; c != nullptr && controlled == nullptr; c = c->getParentComponent())
                controlled = dynamic_cast<ControlledObject*> (c);

            if (auto* mc = controlled != nullptr ? controlled->getMainController() : nullptr)
                panel = findPanel (mc->getEditorRootLink().getRootComponent());
        }

        if (panel == nullptr)
            return nullptr;

        auto* holder = dynamic_cast<ApiProviderBase::Holder*> (panel->getConnectedProcessor());
        return new BufferViewer (name, std::move (readValue), &row, holder);
    };

    creators.createJsonViewer = [] (const juce::var& value, const juce::String& title) -> juce::Component*
    {
        auto* editor = new JSONEditor (value);
        editor->setTitle (title);
        editor->setName (title);
        return editor;
    };

    // A double click on the row of an interface component selects it for the editors of
    // its processor; inside a module's panel the row belongs to that panel and nothing
    // happens.
    creators.handleDoubleClick = [] (DebugInformation& entry, juce::Component* component)
    {
        if (debugPopupHelpers::findPanel (component) != nullptr)
            return;

        auto* sc = dynamic_cast<ScriptingApi::Content::ScriptComponent*> (entry.getObject());
        auto* processor = sc != nullptr ? sc->getScriptProcessor() : nullptr;
        auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);

        if (mc != nullptr)
            mc->getScriptComponentSelection().select (sc);
    };

    setPopupCreators (std::move (creators));
}

} // namespace kobu
