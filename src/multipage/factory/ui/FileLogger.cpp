#include "multipage/factory/ui/FileLogger.h"

#include "multipage/factory/ui/TaskPaths.h"
#include "multipage/ui/Dialog.h"

namespace kobu::multipage::factory
{

FileLogger::FileLogger (Dialog& d, int width, const juce::var& info)
    : Constants (d, width, info)
{
}

void FileLogger::loadConstants()
{
    auto& state = rootDialog.getState();
    juce::String path;

    if (expandStatePath (infoObject["Filename"].toString(), &state, path).failed())
        return;

    const auto file = TaskPaths::getAbsoluteFile (path);

    if (file == juce::File() || file.isDirectory() || state.logFile != juce::File() || state.isSandboxed())
        return;

    const auto added = "Added file logger " + file.getFullPathName();
    state.eventBroadcaster.sendMessage (juce::sendNotificationSync, MessageType::Navigation, added);

    // The log's listener only hears later lines: this one is written with the header.
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("Logfile " + juce::Time::getCurrentTime().toISO8601 (true) + "\n\n" + added + "\n", false, false, "\n");
    state.setLogFile (file);
}

} // namespace kobu::multipage::factory
