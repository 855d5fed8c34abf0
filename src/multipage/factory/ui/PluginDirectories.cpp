#include "multipage/factory/ui/PluginDirectories.h"

#include "multipage/State.h"

namespace kobu::multipage::factory
{

PluginDirectories::PluginDirectories (Dialog& d, int width, const juce::var& info)
    : Constants (d, width, info)
{
}

void PluginDirectories::loadConstants()
{
    const auto global = (bool) infoObject["UseGlobalAppData"];
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    const auto vst = global ? juce::File ("/usr/lib/vst") : home.getChildFile (".vst");
    const auto vst3 = global ? juce::File ("/usr/lib/vst3") : home.getChildFile (".vst3");
    const auto lv2 = global ? juce::File ("/usr/lib/lv2") : home.getChildFile (".lv2");

    // The user's folders are made; the system's belong to the package manager.
    if (! global && ! rootDialog.getState().isSandboxed())
        for (auto& f : { vst, vst3, lv2 })
            f.createDirectory();

    setConstant ("auDirectory", juce::String());
    setConstant ("vstDirectory", vst.getFullPathName());
    setConstant ("vst3Directory", vst3.getFullPathName());
    setConstant ("aaxDirectory", juce::String());
    setConstant ("lv2Directory", lv2.getFullPathName());
}

} // namespace kobu::multipage::factory
