#include "frontend/controller/SharedScriptServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

SharedScriptServices::SharedScriptServices() = default;

SharedScriptServices::~SharedScriptServices()
{
    // Buffers may outlive the instance; they must not reach its providers any more.
    multiSampleRegistry->clear();
}

void SharedScriptServices::setScriptPreprocessor (KobuJavascriptPreprocessor* p) noexcept
{
    scriptPreprocessor = p;
}

juce::ApplicationCommandManager* SharedScriptServices::getCommandManager()
{
    // Made on first use: building it opens the window system, which an engine without an
    // interface never needs.
    JUCE_ASSERT_MESSAGE_THREAD

    if (commandManager == nullptr)
        commandManager = std::make_unique<juce::ApplicationCommandManager>();

    return commandManager.get();
}

void SharedScriptServices::clearSharedScriptObjects()
{
    undoManager.clearUndoHistory();
    globalsObject->clear();
}

} // namespace kobu
