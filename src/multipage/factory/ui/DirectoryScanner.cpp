#include "multipage/factory/ui/DirectoryScanner.h"

#include "multipage/factory/ui/TaskPaths.h"
#include "multipage/ui/Dialog.h"

#include <algorithm>

namespace kobu::multipage::factory
{

DirectoryScanner::DirectoryScanner (Dialog& d, int width, const juce::var& info)
    : Constants (d, width, info)
{
}

void DirectoryScanner::loadConstants()
{
    juce::String path;
    juce::Array<juce::var> list;

    if (expandStatePath (infoObject["Source"].toString(), &rootDialog.getState(), path).wasOk())
    {
        const auto folder = TaskPaths::getAbsoluteFile (path);

        if (folder != juce::File())
        {
            auto wildcard = infoObject["Wildcard"].toString();

            if (wildcard.isEmpty())
                wildcard = "*";

            auto entries = folder.findChildFiles ((bool) infoObject["Directory"] ? juce::File::findDirectories : juce::File::findFiles,
                                                  false, wildcard);

            std::sort (entries.begin(), entries.end(), [] (const juce::File& a, const juce::File& b)
            {
                return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
            });
            const auto namesOnly = (bool) infoObject["RelativePath"];

            for (auto& f : entries)
                if (! f.isHidden())
                    list.add (namesOnly ? f.getFileName() : f.getFullPathName());
        }
    }

    writeState (juce::var (list));
}

} // namespace kobu::multipage::factory
