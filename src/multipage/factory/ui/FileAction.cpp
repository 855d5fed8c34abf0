#include "multipage/factory/ui/FileAction.h"

#include "multipage/factory/ui/AppDataFileWriter.h"
#include "multipage/factory/ui/TaskPaths.h"
#include "multipage/ui/Dialog.h"
#include "update/FileReplacement.h"

namespace kobu::multipage::factory
{

FileAction::FileAction (Dialog& d, int width, const juce::var& info)
    : ImmediateAction (d, width, info)
{
}

juce::StringArray FileAction::getActionTypes()
{
    return { "CheckIfExists", "DeleteFile", "CopyFile", "MoveFile",
             "LoadAsString", "LoadAsObject", "WriteString", "WriteObject" };
}

juce::File FileAction::getProjectAppDataFolder() const
{
    return AppDataFileWriter::getProjectAppDataFolder (rootDialog.getProperties());
}

juce::Result FileAction::onAction()
{
    enum Type { CheckIfExists, DeleteFile, CopyFile, MoveFile, LoadAsString, LoadAsObject, WriteString, WriteObject };

    const auto typeText = infoObject["ActionType"].toString();
    const auto type = getActionTypes().indexOf (typeText);

    if (type < 0)
        return juce::Result::ok();

    auto& state = rootDialog.getState();
    // A sandboxed state changes nothing on disk: its actions only say what they would do.
    const auto simulate = (bool) infoObject["SimulateFileAction"] || state.isSandboxed();
    const auto sourceIsPath = type != WriteString && type != WriteObject;
    const auto targetIsPath = type == DeleteFile || type == CopyFile || type == MoveFile || type == WriteString || type == WriteObject;

    juce::String source, target;

    // A path whose "$" value is unknown would lose a folder level and point elsewhere.
    if (sourceIsPath)
    {
        if (auto r = expandStatePath (infoObject["Source"].toString(), &state, source); r.failed())
            return r;
    }
    else
    {
        source = expandStateVariables (infoObject["Source"].toString(), &state);
    }

    if (targetIsPath)
    {
        if (auto r = expandStatePath (infoObject["Target"].toString(), &state, target); r.failed())
            return r;
    }
    else
    {
        target = expandStateVariables (infoObject["Target"].toString(), &state);
    }

    const auto sourceFile = sourceIsPath ? TaskPaths::getAbsoluteFile (source) : juce::File();
    const auto targetFile = targetIsPath ? TaskPaths::getAbsoluteFile (target) : juce::File();

    juce::String extra;
    juce::var loaded;

    switch (type)
    {
        case CheckIfExists: extra = sourceFile.exists() ? "File exists" : "File doesn't exist"; break;
        case DeleteFile:    extra = "File to delete: " + targetFile.getFullPathName(); break;
        case LoadAsString:  extra = sourceFile.existsAsFile() ? sourceFile.loadFileAsString() : juce::String(); loaded = extra; break;
        case LoadAsObject:
            loaded = sourceFile.existsAsFile() ? juce::JSON::parse (sourceFile.loadFileAsString()) : juce::var();
            extra = juce::JSON::toString (loaded, true, 15);
            break;
        default: break;
    }

    juce::String line (simulate ? "SIMULATE " : "PERFORM ");
    line << "File Action: " << typeText;

    if (source.isNotEmpty())
        line << ", Source: " << source;

    if (target.isNotEmpty())
        line << ", Target: " << target;

    if (extra.isNotEmpty())
        line << " - " << extra;

    // The line reaches the log before the file is touched: at once on the message thread, later
    // from the job thread (a child of a coalesced task).
    state.log (MessageType::ActionEvent, line);

    if (simulate)
        return juce::Result::ok();

    const auto setProperty = [&] (const juce::var& v)
    {
        if (target.isNotEmpty())
            state.setGlobalProperty (juce::Identifier (target), v);
    };

    switch (type)
    {
        case CheckIfExists: setProperty (sourceFile.exists()); break;
        case LoadAsString:
        case LoadAsObject:  setProperty (loaded); break;

        case DeleteFile:
            if (targetFile == juce::File())
                break;

            if (targetFile.isDirectory() && TaskPaths::isProtectedFolder (targetFile, { getProjectAppDataFolder() }))
                return juce::Result::fail ("Refusing to delete the folder " + targetFile.getFullPathName());

            if (targetFile.isDirectory())
                targetFile.deleteRecursively (false);
            else
                targetFile.deleteFile();
            break;

        case CopyFile:
        case MoveFile:
            if (source.isNotEmpty() && target.isNotEmpty())
            {
                const auto ok = sourceFile != juce::File() && targetFile != juce::File()
                                && (type == CopyFile ? sourceFile.copyFileTo (targetFile) : sourceFile.moveFileTo (targetFile));

                if (! ok)
                    return juce::Result::fail ("Couldn't copy file");
            }
            break;

        case WriteString:
        case WriteObject:
            if (source.isNotEmpty())
            {
                const auto text = type == WriteString ? source : juce::JSON::toString (juce::var (source), false, 15);

                if (targetFile == juce::File()
                    || FileReplacement::writeText (targetFile, text.replace ("\r\n", "\n"), FileReplacement::productOptions()).failed())
                    return juce::Result::fail ("Couldn't write file");
            }
            break;

        default: break;
    }

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
