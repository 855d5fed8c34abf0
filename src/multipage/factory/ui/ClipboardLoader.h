#pragma once

#include "multipage/factory/ui/ImmediateAction.h"

namespace kobu::multipage::factory
{

/** Copies the text of the system clipboard into the global property "Target" and rebuilds the
    element whose "ID" is that name, so that it shows the text.
*/
class ClipboardLoader : public ImmediateAction
{
public:
    static juce::Identifier getStaticId()               { return "ClipboardLoader"; }

    ClipboardLoader (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "loadClipboard(" + infoObject["Target"].toString() + ")"; }
    bool usesStateAsCondition() const override          { return false; }
    juce::Result onAction() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipboardLoader)
};

} // namespace kobu::multipage::factory
