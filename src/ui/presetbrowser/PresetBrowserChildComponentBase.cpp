/*
 * Resolves the weak browser reference anew at each call, so a child that outlives its browser gets
 * null from both getters instead of a dangling pointer, and callers must check.
 */
#include "ui/presetbrowser/PresetBrowserChildComponentBase.h"

#include "ui/presetbrowser/PresetBrowser.h"

namespace kobu
{

PresetBrowserChildComponentBase::PresetBrowserChildComponentBase (PresetBrowser* b)
    : browser (b)
{
}

PresetBrowser* PresetBrowserChildComponentBase::getPresetBrowser() const noexcept
{
    return dynamic_cast<PresetBrowser*> (browser.getComponent());
}

PresetBrowserLookAndFeelMethods* PresetBrowserChildComponentBase::getPresetBrowserLookAndFeel() const
{
    if (auto* b = getPresetBrowser())
        return &b->getPresetBrowserLookAndFeel();

    return nullptr;
}

} // namespace kobu
