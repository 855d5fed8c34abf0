#pragma once

#include "multipage/factory/ui/ImmediateAction.h"

namespace kobu::multipage::factory
{

/** One file operation chosen by "ActionType": "CheckIfExists", "DeleteFile", "CopyFile",
    "MoveFile", "LoadAsString", "LoadAsObject", "WriteString" or "WriteObject", on the "$"
    expanded "Source" and "Target". With "SimulateFileAction" it only logs what it would do.

    Every path must be absolute after expansion; a path that names an unknown "$" value is
    refused rather than shortened. "DeleteFile" never removes a file-system root, the home
    folder, an application-data folder (the dialog's product folder included) or a folder that
    holds one of them.
*/
class FileAction : public ImmediateAction
{
public:
    static juce::Identifier getStaticId()               { return "FileAction"; }

    FileAction (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "FileAction"; }

    juce::Result onAction() override;

    /** The action types in their order. */
    static juce::StringArray getActionTypes();

    /** The dialog's product folder in the application data (Company / ProjectName). */
    juce::File getProjectAppDataFolder() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileAction)
};

} // namespace kobu::multipage::factory
