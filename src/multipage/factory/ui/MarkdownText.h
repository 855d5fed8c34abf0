#pragma once

#include "markdown/ui/SimpleMarkdownDisplay.h"
#include "multipage/ui/DialogPageBase.h"

namespace kobu::multipage::factory
{

/** A markdown block ("Text") in the dialog's markdown style, with "$" references replaced by
    values of the dialog state; a text "${id}" shows the text asset of that id, and an image
    link "/id" the image asset of that id (AssetImageProvider).
*/
class MarkdownText : public Dialog::PageBase
{
public:
    static juce::Identifier getStaticId()               { return "MarkdownText"; }

    MarkdownText (Dialog& rootDialog, int width, const juce::var& infoObject);

    void postInit() override;
    void resized() override;
    juce::Result checkGlobalState (juce::var) override  { return juce::Result::ok(); }

    juce::NamedValueSet getDefaultProperties() const override
    {
        return { { "Text", "### funkyNode" } };
    }

    /** The text as shown: references expanded, assets looked up. */
    juce::String getDisplayedText() const               { return shownText; }

    SimpleMarkdownDisplay display;

private:
    juce::String shownText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownText)
};

} // namespace kobu::multipage::factory
