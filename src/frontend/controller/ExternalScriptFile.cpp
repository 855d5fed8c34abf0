/*
 * Keeps the text a script was loaded with beside an editable document, and writes only the
 * document back to disk. The loaded text never changes afterwards; a successful write moves the
 * document's save point and the stored modification time together. Runtime errors are replaced as
 * a whole and then announced to listeners.
 */
#include "frontend/controller/ExternalScriptFile.h"
#include "update/FileReplacement.h"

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
    // Without the new save point and the cleared history, loading would count as an edit and the
    // first undo would take the text away.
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

    // A script kept behind a symbolic link stays behind it: the file the link leads to changes.
    if (FileReplacement::writeText (file, document->getAllContent().replace ("\r\n", "\n"), FileReplacement::productOptions()).failed())
        return false;

    // Reached only after a successful write, so a failed one leaves the old time and save point in
    // place.
    modificationTime = file.getLastModificationTime().toMilliseconds();
    document->setSavePoint();
    return true;
}

void ExternalScriptFile::setRuntimeErrors (const RuntimeErrorList& newErrors)
{
    runtimeErrors = newErrors;
    // Sends the member's address, because the argument may be gone when an asynchronous listener
    // runs.
    runtimeErrorBroadcaster.sendMessage (juce::sendNotificationAsync, &runtimeErrors);
}

} // namespace kobu
