#pragma once

#include "frontend/OverlayMessageBroadcaster.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"

namespace kobu::ScriptingObjects
{

/** The script object "ErrorHandler" ("Engine.createErrorHandler()"): lets an interface script
    show its own screen for the overlay states of the main controller (a broken installation,
    missing samples, an unusable buffer size, the product's own errors and information).

    It listens to the controller's overlay broadcaster from construction to destruction and
    keeps the set of active states with an optional text per state. Whenever the set changes
    it queues its callback ("setErrorCallback") with the lowest active state, the most
    important one, and its text: the custom text of that state when there is one, else the
    broadcaster's fixed text. The texts of states 8, 12 and 13 come with their messages; the
    text sent with any other state is not kept.

    "clearErrorLevel" (state) clears one state and reports the remaining lowest one (nothing
    when none is left); "clearAllErrors" clears all silently. "simulateErrorEvent" (state)
    sends the state through the broadcaster, which reaches every handler (and changes nothing
    once a critical error is shown). Every call of the Engine's method makes an independent
    handler; states sent before it existed are not replayed.

    Overlay messages arrive on the message thread, the methods run on the script thread; the
    states and texts are guarded by a lock of the handler's own.
*/
class ScriptErrorHandler : public ConstScriptingObject,
                           public OverlayMessageBroadcaster::Listener
{
public:
    explicit ScriptErrorHandler (ProcessorWithScriptingContent* processor);
    ~ScriptErrorHandler() override;

    juce::Identifier getObjectName() const override;

    //==============================================================================
    void setErrorCallback (const juce::var& f);
    void setCustomMessageToShow (int state, const juce::String& message);
    void clearErrorLevel (int state);
    void clearAllErrors();
    juce::String getErrorMessage() const;
    int getNumActiveErrors() const;

    /** The lowest active state, or -1. */
    int getCurrentErrorLevel() const;
    void simulateErrorEvent (int state);

    /** Queues the callback with the current level and its text, when it has a live function. */
    void sendErrorForHighestState();

    void overlayMessageSent (int state, const juce::String& message) override;

private:
    OverlayMessageBroadcaster* getBroadcaster() const;
    void storeCustomMessage (int state, const juce::String& message);

    // The states and texts: changed by overlay messages on the message thread and by the
    // methods on the script thread.
    juce::CriticalSection stateLock;
    juce::StringArray customMessages;
    juce::BigInteger activeStates;
    WeakCallbackHolder errorCallback;
    juce::var currentLevel;
    juce::var currentMessage;

    JUCE_DECLARE_NON_COPYABLE (ScriptErrorHandler)
};

} // namespace kobu::ScriptingObjects
