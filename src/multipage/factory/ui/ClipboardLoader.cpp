#include "multipage/factory/ui/ClipboardLoader.h"

#include "multipage/ui/Dialog.h"

namespace kobu::multipage::factory
{

ClipboardLoader::ClipboardLoader (Dialog& d, int width, const juce::var& info)
    : ImmediateAction (d, width, info)
{
}

juce::Result ClipboardLoader::onAction()
{
    const auto target = infoObject["Target"].toString();

    if (target.isEmpty())
        return juce::Result::ok();

    rootDialog.getState().setGlobalProperty (juce::Identifier (target), juce::SystemClipboard::getTextFromClipboard());

    if (auto* element = rootDialog.findPageBaseForID (target))
        element->postInit();

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
