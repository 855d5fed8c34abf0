#pragma once

#include "multipage/factory/ui/Constants.h"

namespace kobu::multipage::factory
{

/** Writes the dialog properties "Company", "ProjectName" and "Version" as "company",
    "product" and "version".
*/
class ProjectInfo : public Constants
{
public:
    static juce::Identifier getStaticId()               { return "ProjectInfo"; }

    ProjectInfo (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "Project Info"; }
    void loadConstants() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectInfo)
};

} // namespace kobu::multipage::factory
