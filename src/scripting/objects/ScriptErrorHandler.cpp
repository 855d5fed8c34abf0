/*
 * Turns the overlay messages of the main controller into calls of one script function. A message
 * sets a bit in the set of active states, may store a text, and ends in
 * sendErrorForHighestState(), which takes the lowest set bit with its text and calls the function
 * with both. clearErrorLevel() takes a bit out and then goes the same way for what is left. One
 * lock guards the bits and the texts, and it is released before the function is called, because
 * the script may come straight back into these methods.
 */
#include "scripting/objects/ScriptErrorHandler.h"

#include "frontend/controller/MainController.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

namespace
{
    using V = const juce::var&;

    // The cast has no check: it relies on the lambdas below being called with the handler that
    // registered them.
    ScriptErrorHandler& errorHandlerOf (ApiClass* o) noexcept     { return static_cast<ScriptErrorHandler&> (*o); }

    juce::var errorHandlerDone()                                    { return juce::var::undefined(); }

    /** The number of states the handler keeps a text for (0 ... 13). */
    constexpr int errorHandlerNumStates = 14;
} // namespace

ScriptErrorHandler::ScriptErrorHandler (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 7),
      errorCallback (processor, nullptr, juce::var(), 2)
{
    // One empty text per state, so that a state is its own index in the list. An empty text means
    // that the broadcaster's fixed one is used.
    for (int i = 0; i < errorHandlerNumStates; ++i)
        customMessages.add ({});

    addConstant ("AppDataDirectoryNotFound", (int) OverlayMessageBroadcaster::AppDataDirectoryNotFound);
    addConstant ("CriticalCustomErrorMessage", (int) OverlayMessageBroadcaster::CriticalCustomErrorMessage);
    addConstant ("SamplesNotInstalled", (int) OverlayMessageBroadcaster::SamplesNotInstalled);
    addConstant ("SamplesNotFound", (int) OverlayMessageBroadcaster::SamplesNotFound);
    addConstant ("IllegalBufferSize", (int) OverlayMessageBroadcaster::IllegalBufferSize);
    addConstant ("CustomErrorMessage", (int) OverlayMessageBroadcaster::CustomErrorMessage);
    addConstant ("CustomInformation", (int) OverlayMessageBroadcaster::CustomInformation);

    if (auto* b = getBroadcaster())
        b->addOverlayListener (this);

    registerMethod1 ("setErrorCallback", [] (ApiClass* o, V f) { errorHandlerOf (o).setErrorCallback (f); return errorHandlerDone(); });
    registerMethod2 ("setCustomMessageToShow", [] (ApiClass* o, V state, V text)
    {
        errorHandlerOf (o).setCustomMessageToShow ((int) state, text.toString());
        return errorHandlerDone();
    });
    registerMethod1 ("clearErrorLevel", [] (ApiClass* o, V state) { errorHandlerOf (o).clearErrorLevel ((int) state); return errorHandlerDone(); });
    registerMethod0 ("clearAllErrors", [] (ApiClass* o) { errorHandlerOf (o).clearAllErrors(); return errorHandlerDone(); });
    registerMethod0 ("getErrorMessage", [] (ApiClass* o) { return juce::var (errorHandlerOf (o).getErrorMessage()); });
    registerMethod0 ("getNumActiveErrors", [] (ApiClass* o) { return juce::var (errorHandlerOf (o).getNumActiveErrors()); });
    registerMethod0 ("getCurrentErrorLevel", [] (ApiClass* o) { return juce::var (errorHandlerOf (o).getCurrentErrorLevel()); });
    registerMethod1 ("simulateErrorEvent", [] (ApiClass* o, V state) { errorHandlerOf (o).simulateErrorEvent ((int) state); return errorHandlerDone(); });
}

ScriptErrorHandler::~ScriptErrorHandler()
{
    // The broadcaster would otherwise go on calling a destroyed listener.
    if (auto* b = getBroadcaster())
        b->removeOverlayListener (this);
}

juce::Identifier ScriptErrorHandler::getObjectName() const
{
    static const juce::Identifier id ("ErrorHandler");
    return id;
}

OverlayMessageBroadcaster* ScriptErrorHandler::getBroadcaster() const
{
    auto* p = getScriptProcessor();
    // Null without a processor, or when its controller is no overlay broadcaster; each caller
    // tests for that.
    return p != nullptr ? dynamic_cast<OverlayMessageBroadcaster*> (p->getMainControllerOfContent()) : nullptr;
}

//==============================================================================
void ScriptErrorHandler::setErrorCallback (const juce::var& f)
{
    WeakCallbackHolder candidate (getScriptProcessor(), this, f, 2);

    // Anything but a function leaves the callback as it is.
    if (! candidate.isValid())
        return;

    // The old holder is replaced as a whole, so the settings below are made again for each new
    // function.
    errorCallback = std::move (candidate);
    errorCallback.holdFunctionStrongly();
    errorCallback.registerAsCallbackSource (this, "onErrorCallback");
    errorCallback.bindThisObject (this);
    errorCallback.setHighPriority (true);
}

void ScriptErrorHandler::storeCustomMessage (int state, const juce::String& message)
{
    const juce::ScopedLock sl (stateLock);

    if (state < 0)
        return;

    if (state < customMessages.size())
        customMessages.set (state, message);
    else
        customMessages.add (message);
}

void ScriptErrorHandler::setCustomMessageToShow (int state, const juce::String& message)
{
    storeCustomMessage (state, message);
}

void ScriptErrorHandler::clearErrorLevel (int state)
{
    bool anyLeft = false;

    {
        const juce::ScopedLock sl (stateLock);

        // getHighestBit() is -1 for an empty set, so no state passes then. With 3 and 12 active,
        // clearing 3 reports 12; clearing 5, which is not set, reports 3 once more.
        if (state >= 0 && state <= activeStates.getHighestBit())
            activeStates.clearBit (state);

        anyLeft = ! activeStates.isZero();
    }

    if (anyLeft)
        sendErrorForHighestState();
}

void ScriptErrorHandler::clearAllErrors()
{
    const juce::ScopedLock sl (stateLock);
    activeStates.clear();
}

juce::String ScriptErrorHandler::getErrorMessage() const
{
    const juce::ScopedLock sl (stateLock);
    // Takes stateLock a second time on this thread, which a juce::CriticalSection allows. Holding
    // it throughout keeps the level and the text that is looked up for it in step.
    const auto level = getCurrentErrorLevel();

    if (level < 0)
        return {};

    if (customMessages[level].isNotEmpty())
        return customMessages[level];

    return OverlayMessageBroadcaster::getOverlayTextMessage (level);
}

int ScriptErrorHandler::getNumActiveErrors() const
{
    const juce::ScopedLock sl (stateLock);
    return activeStates.countNumberOfSetBits();
}

int ScriptErrorHandler::getCurrentErrorLevel() const
{
    const juce::ScopedLock sl (stateLock);
    // The search starts at bit 0 and gives -1 for an empty set: with 12 and 3 active the result is
    // 3.
    return activeStates.findNextSetBit (0);
}

void ScriptErrorHandler::simulateErrorEvent (int state)
{
    if (auto* b = getBroadcaster())
        b->sendOverlayMessage (state, {});
}

void ScriptErrorHandler::sendErrorForHighestState()
{
    if (! errorCallback.isValid() || errorCallback.getEngine() == nullptr)
        return;

    juce::var args[2];

    {
        // Level and text are read under one lock, so a message that arrives in between cannot pair
        // the level of one state with the text of another.
        const juce::ScopedLock sl (stateLock);
        currentLevel = getCurrentErrorLevel();
        currentMessage = getErrorMessage();
        args[0] = currentLevel;
        args[1] = currentMessage;
    }

    // The call may run the script at once, which may call this handler again.
    errorCallback.call (args, 2);
}

void ScriptErrorHandler::overlayMessageSent (int state, const juce::String& message)
{
    // Negative states (and absurdly large ones) are no overlay states: the bit set stays small.
    if (state < 0 || state > 255)
        return;

    {
        const juce::ScopedLock sl (stateLock);
        activeStates.setBit (state);
    }

    // The text is stored before the call below, so the function already gets the new one. An empty
    // message replaces an older text too, which brings the fixed text back.
    if (state == OverlayMessageBroadcaster::CriticalCustomErrorMessage
        || state == OverlayMessageBroadcaster::CustomErrorMessage
        || state == OverlayMessageBroadcaster::CustomInformation)
        storeCustomMessage (state, message);

    sendErrorForHighestState();
}

} // namespace kobu::ScriptingObjects
