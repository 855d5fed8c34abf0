#pragma once

#include "multipage/State.h"

#include <juce_core/juce_core.h>

namespace kobu::multipage::factory
{

/** The checks through which the installer's actions and tasks turn texts into files.

    A path from a description is "$" expanded first; one that names a value the state does not
    hold is refused (it would otherwise lose a folder level and point somewhere else), and only
    a path that starts with "~" or "/" counts: a relative one is no file at all.

    Names that come from outside (archive entries, server answers) are resolved below a folder
    with resolveInside(), which refuses every name that would end up outside it. Deletions
    go through isProtectedFolder() first.
*/
class TaskPaths
{
public:
    /** The file of a description key: empty for an empty, relative or missing text; a failure
        when the text names an unknown "$" value.
    */
    static juce::Result getFileFromJob (const State& state, const juce::var& infoObject,
                                        const juce::Identifier& key, juce::File& result);

    /** The file of an expanded path text (empty unless it begins with "~" or "/"). */
    static juce::File getAbsoluteFile (const juce::String& expandedPath);

    /** The file at the relative name below root, or an empty file when the name is empty,
        absolute, climbs out of root or is otherwise not inside it. Backslashes count as
        separators.
    */
    static juce::File resolveInside (const juce::File& root, const juce::String& relativeName);

    /** True for folders that no action may delete: a file-system root, the user's home folder,
        the application-data folders, the folders in alsoProtected (a dialog's own product
        folder) and every folder that holds one of them.
    */
    static bool isProtectedFolder (const juce::File& f, const juce::Array<juce::File>& alsoProtected = {});

private:
    TaskPaths() = delete;
};

} // namespace kobu::multipage::factory
