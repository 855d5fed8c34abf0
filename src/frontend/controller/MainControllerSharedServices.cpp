#include "frontend/controller/MainController.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

namespace sharedServiceHelpers
{
    static std::atomic<MainController*> currentMainController { nullptr };
}

//==============================================================================
MainController* MainController::getCurrentMainController() noexcept
{
    return sharedServiceHelpers::currentMainController.load();
}

void MainController::setAsCurrentMainController() noexcept
{
    sharedServiceHelpers::currentMainController.store (this);
}

void MainController::clearCurrentMainController() noexcept
{
    // Whichever controller it names: with several instances, the one built last is named, and
    // a controller that goes leaves none.
    sharedServiceHelpers::currentMainController.store (nullptr);
}

juce::ApplicationCommandManager* MainController::getCommandManager()
{
    // Made on first use: building it opens the window system, which an engine without an
    // interface never needs.
    JUCE_ASSERT_MESSAGE_THREAD

    if (commandManager == nullptr)
        commandManager = std::make_unique<juce::ApplicationCommandManager>();

    return commandManager.get();
}

void MainController::resetSharedScriptServices()
{
    undoManager.clearUndoHistory();

    globalsObject->clear();

    // An object kept for a later release goes on the message thread.
    if (auto kept = takeDeferredRelease())
        lockFreeDispatcher.releaseOnMessageThread (juce::var (kept.get()));

    for (int i = 0; i < 128; ++i)
        keyboardState.setColourForKey (i, juce::Colours::transparentBlack);

    setScriptLookAndFeelObject (nullptr);
    clearExternalScriptFiles();
}

} // namespace kobu
