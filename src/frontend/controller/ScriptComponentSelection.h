#pragma once

#include <juce_core/juce_core.h>

#include "scripting/components/ScriptingApiContent.h"

namespace kobu
{

class ProcessorWithScriptingContent;

//==============================================================================
/**
    The interface components that the developer selected, for instance by a double click on
    a component's row in the script watch table, and the script processor they belong to.

    The editors of a processor's interface listen: when the selection is sent, the listeners
    of the processor whose components it holds are told; when it is cleared (a processor
    compiles or goes), every listener is. The selection keeps its components alive until it
    is cleared; it holds the processor and the listeners weakly.

    The main controller owns one (MainController::getScriptComponentSelection()). Message
    thread only.
*/
class ScriptComponentSelection final
{
public:
    using ScriptComponent = ScriptingApi::Content::ScriptComponent;
    using Selection = juce::ReferenceCountedArray<ScriptComponent>;

    /** An editor of one processor's interface components. */
    class Listener
    {
    public:
        virtual ~Listener();

        /** The processor whose components the listener edits. */
        virtual ProcessorWithScriptingContent* getSelectionProcessor() const = 0;

        /** The selection changed (it is empty after a clear). */
        virtual void selectionChanged (const Selection& selection) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    ScriptComponentSelection();
    ~ScriptComponentSelection();

    /** Makes the component the only selected one, its processor the current one, and sends
        the selection (null: clears it instead).
    */
    void select (ScriptComponent* component);

    /** Releases the selected components (the last first) and tells every live listener. */
    void clear();

    /** Tells the live listeners of the current processor; listeners that are gone are
        dropped on the way.
    */
    void sendSelectionUpdate();

    const Selection& getSelection() const noexcept                 { return selection; }

    /** The processor of the selected components; null when none is selected or it is gone. */
    ProcessorWithScriptingContent* getCurrentProcessor() const noexcept;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    Selection selection;
    juce::WeakReference<ProcessorWithScriptingContent> currentProcessor;
    juce::Array<juce::WeakReference<Listener>> listeners;

    JUCE_DECLARE_NON_COPYABLE (ScriptComponentSelection)
};

} // namespace kobu
