#include "multipage/factory/ui/ProjectInfo.h"

#include "multipage/ui/Dialog.h"

namespace kobu::multipage::factory
{

ProjectInfo::ProjectInfo (Dialog& d, int width, const juce::var& info)
    : Constants (d, width, info)
{
}

void ProjectInfo::loadConstants()
{
    const auto props = rootDialog.getProperties();
    setConstant ("company", props["Company"]);
    setConstant ("product", props["ProjectName"]);
    setConstant ("version", props["Version"]);
}

} // namespace kobu::multipage::factory
