#pragma once

#include "multipage/factory/ui/Constants.h"

namespace kobu::multipage::factory
{

/** Lists the files ("Directory" false) or sub-folders ("Directory" true) of the folder
    "Source" that match "Wildcard", sorted by path with case ignored and without hidden entries,
    as the element's value: full paths, or names with "RelativePath". A "Source" that is not
    absolute, or names an unknown "$" value, lists nothing.
*/
class DirectoryScanner : public Constants
{
public:
    static juce::Identifier getStaticId()               { return "DirectoryScanner"; }

    DirectoryScanner (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "Directory Scanner"; }
    void loadConstants() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DirectoryScanner)
};

} // namespace kobu::multipage::factory
