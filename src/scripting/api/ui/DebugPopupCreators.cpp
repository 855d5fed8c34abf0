// The interface side of the watch table's popups: the graph of numeric values and the JSON
// view of objects and arrays, installed into the engine's debug entries by the editor.

#include "scripting/api/DebugInformation.h"
#include "scripting/api/ui/BufferViewer.h"
#include "ui/widgets/JSONEditor.h"

namespace kobu
{

void DebugInformation::installPopupCreators()
{
    PopupCreators creators;

    creators.createGraphViewer = [] (juce::Component*, const juce::String& name, std::function<juce::var()> readValue) -> juce::Component*
    {
        return new BufferViewer (name, std::move (readValue));
    };

    creators.createJsonViewer = [] (const juce::var& value, const juce::String& title) -> juce::Component*
    {
        auto* editor = new JSONEditor (value);
        editor->setTitle (title);
        editor->setName (title);
        return editor;
    };

    // Keep a double-click handler that something installed before.
    creators.handleDoubleClick = getPopupCreators().handleDoubleClick;

    setPopupCreators (std::move (creators));
}

} // namespace kobu
