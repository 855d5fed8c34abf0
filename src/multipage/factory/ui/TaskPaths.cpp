#include "multipage/factory/ui/TaskPaths.h"

namespace kobu::multipage::factory
{

juce::Result TaskPaths::getFileFromJob (const State& state, const juce::var& infoObject,
                                        const juce::Identifier& key, juce::File& result)
{
    result = juce::File();
    juce::String expanded;
    auto r = expandStatePath (infoObject[key].toString(), &state, expanded);

    if (r.wasOk())
        result = getAbsoluteFile (expanded);

    return r;
}

juce::File TaskPaths::getAbsoluteFile (const juce::String& expandedPath)
{
    const auto text = expandedPath.trim();

    if (text.startsWithChar ('~') || text.startsWithChar ('/'))
        return juce::File (text);

    return {};
}

juce::File TaskPaths::resolveInside (const juce::File& root, const juce::String& relativeName)
{
    const auto name = relativeName.replaceCharacter ('\\', '/');

    if (root == juce::File() || name.isEmpty() || name.startsWithChar ('/') || name.startsWithChar ('~')
        || name.containsChar (':') || name.containsChar (0))
        return {};

    juce::StringArray parts;
    parts.addTokens (name, "/", {});
    parts.removeEmptyStrings();

    // Every "." or ".." is refused, not only those that climb out: an archive has no reason
    // to hold them, and a name that stays inside after normalising is no name the user sees.
    for (auto& p : parts)
        if (p == "." || p == "..")
            return {};

    if (parts.isEmpty())
        return {};

    auto f = root.getChildFile (parts.joinIntoString ("/"));
    return f.isAChildOf (root) ? f : juce::File();
}

bool TaskPaths::isProtectedFolder (const juce::File& f, const juce::Array<juce::File>& alsoProtected)
{
    if (f == juce::File())
        return true;

    if (f.getParentDirectory() == f)
        return true;

    const auto holdsOrIs = [&f] (const juce::File& protectedFolder)
    {
        return protectedFolder != juce::File() && (f == protectedFolder || protectedFolder.isAChildOf (f));
    };

    for (auto& p : alsoProtected)
        if (holdsOrIs (p))
            return true;

    for (auto type : { juce::File::userHomeDirectory,
                       juce::File::userApplicationDataDirectory,
                       juce::File::commonApplicationDataDirectory,
                       juce::File::userDocumentsDirectory,
                       juce::File::userDesktopDirectory,
                       juce::File::globalApplicationsDirectory,
                       juce::File::tempDirectory })
    {
        if (holdsOrIs (juce::File::getSpecialLocation (type)))
            return true;
    }

    return false;
}

} // namespace kobu::multipage::factory
