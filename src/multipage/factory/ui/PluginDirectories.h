#pragma once

#include "multipage/factory/ui/Constants.h"

namespace kobu::multipage::factory
{

/** Writes the plug-in folders of the system: "vst3Directory" and "lv2Directory" (the user's
    ~/.vst3 and ~/.lv2, made when missing; with "UseGlobalAppData" the system-wide
    /usr/lib/vst3 and /usr/lib/lv2, named but never made), plus "vstDirectory" (~/.vst) and
    "auDirectory" and "aaxDirectory", which have no folder on this system and stay empty.
*/
class PluginDirectories : public Constants
{
public:
    static juce::Identifier getStaticId()               { return "PluginDirectories"; }

    PluginDirectories (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "Plugin Directories"; }
    void loadConstants() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginDirectories)
};

} // namespace kobu::multipage::factory
