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
#include "scripting/components/ui/InterfaceContentPanel.h"
#include "ui/tiles/FloatingTile.h"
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

    /** A panel found for a requester, and the processor it shows (null for none). */
    struct FoundPanel
    {
        bool found = false;
        Processor* processor = nullptr;
    };

    FoundPanel findPanelAtOrAbove (juce::Component* start)
    {
        if (auto* panel = findPanel (start))
            return { true, panel->getConnectedProcessor() };

        return {};
    }

    /** The panel that stands for the editor's root component: the module panel at or above the
        root or, for a root tile, the panel the tile shows. The product's root tile shows the
        interface panel, with no module panel above it: it stands for the interface script,
        whose values the watch table lists.
    */
    FoundPanel findPanelOfRoot (juce::Component* root)
    {
        if (const auto found = findPanelAtOrAbove (root); found.found)
            return found;

        if (auto* tile = dynamic_cast<FloatingTile*> (root))
        {
            auto* shown = tile->getCurrentPanelComponent();

            if (auto* panel = dynamic_cast<PanelWithProcessorConnection*> (shown))
                return { true, panel->getConnectedProcessor() };

            if (auto* interfacePanel = dynamic_cast<InterfaceContentPanel*> (shown))
                return { true, interfacePanel->getConnectedProcessor() };
        }

        return {};
    }
}

void DebugInformation::installPopupCreators()
{
    PopupCreators creators;

    // The graph belongs to the module panel that asks for it: it follows its value, and after
    // a recompile the row of the same expression, through the panel's script processor. A
    // requester outside any module panel falls back to the panel of the editor's root
    // component, which the main controller of the requester's nearest controlled component
    // keeps (see findPanelOfRoot()); without either there is no graph.
    creators.createGraphViewer = [] (juce::Component* requester, DebugInformationBase& row, const juce::String& name,
                                     std::function<juce::var()> readValue) -> juce::Component*
    {
        using namespace debugPopupHelpers;
        auto panel = findPanelAtOrAbove (requester);

        if (! panel.found)
        {
            ControlledObject* controlled = nullptr;

            for (auto* c = requester; c != nullptr && controlled == nullptr; c = c->getParentComponent())
                controlled = dynamic_cast<ControlledObject*> (c);

            if (auto* mc = controlled != nullptr ? controlled->getMainController() : nullptr)
                panel = findPanelOfRoot (mc->getEditorRootLink().getRootComponent());
        }

        if (! panel.found)
            return nullptr;

        auto* holder = dynamic_cast<ApiProviderBase::Holder*> (panel.processor);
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
