#pragma once

#include "multipage/factory/ui/Constants.h"

namespace kobu::multipage::factory
{

/** Writes which system the dialog runs on: "WINDOWS", "MAC_OS", "LINUX" (one of them true),
    their "NOT_" negations, "OS" (1 Windows, 2 macOS, 3 Linux), "OS_String" and the name of the
    sample-folder link file, "LINK_FILENAME".
*/
class OperatingSystem : public Constants
{
public:
    static juce::Identifier getStaticId()               { return "OperatingSystem"; }

    OperatingSystem (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "Operating System"; }
    void loadConstants() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OperatingSystem)
};

} // namespace kobu::multipage::factory
