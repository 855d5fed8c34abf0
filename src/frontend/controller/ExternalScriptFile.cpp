#include "frontend/controller/ExternalScriptFile.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace kobu
{

ExternalScriptFile::ExternalScriptFile (const juce::String& path, const juce::String& text, juce::int64 modified,
                                        ResourceType type)
    : modificationTime (modified),
      resourceType (type),
      content (text),
      filePath (path),
      document (std::make_unique<juce::CodeDocument>())
{
    document->replaceAllContent (content);
    document->setSavePoint();
    document->clearUndoHistory();
}

ExternalScriptFile::Ptr ExternalScriptFile::fromFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return new ExternalScriptFile (file.getFullPathName(), {}, 0);

    return new ExternalScriptFile (file.getFullPathName(), file.loadFileAsString(),
                                   file.getLastModificationTime().toMilliseconds());
}

ExternalScriptFile::~ExternalScriptFile()
{
    masterReference.clear();
}

bool ExternalScriptFile::writeBackToFile()
{
    if (resourceType != ResourceType::FileOnDisk)
        return false;

    const juce::File file (filePath);

    if (! file.existsAsFile())
        return false;

    if (! file.replaceWithText (document->getAllContent().replace ("\r\n", "\n"), false, false, "\n"))
        return false;

    modificationTime = file.getLastModificationTime().toMilliseconds();
    document->setSavePoint();
    return true;
}

void ExternalScriptFile::setRuntimeErrors (const RuntimeErrorList& newErrors)
{
    runtimeErrors = newErrors;
    runtimeErrorBroadcaster.sendMessage (juce::sendNotificationAsync, &runtimeErrors);
}

} // namespace kobu
